// The world's joint members (the nine creators and destroyJoint) and its
// debug drawing.
//
// A creator reads its arguments first (reading errors), then the options
// object's keys (a key is taken when it holds a number, or true or false
// for the boolean ones; anything else leaves Box2D's default), then takes
// the world and tests the bodies and joints. Reading the options may run
// scripts (getters), so `this`, the bodies and the joints are read from the
// arguments only afterwards, and nothing native is held across it. While the
// world steps, or a body's teardown reports its ended contacts, the creator
// answers a joint object that holds no joint.
#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>

#include "graphics/canvas_event.h"
#include "graphics/graphics_module.h"
#include "physics/box2d_module.h"
#include "physics/debug_draw.h"
#include "physics/joint_binding.h"
#include "physics/joint_create.h"
#include "physics/physics_binding.h"

namespace {

using namespace physics_binding;
using slot = Box2dModule::slot;

const char* const kBodyExpected = "Instance of Body expected";
const char* const kJointExpected = "Instance of Joint expected";

// The options argument at its position, read afresh for every key: a
// getter run by an earlier key may have moved it.
struct options_at {
  nolvek_vm* vm;
  uint32_t position;

  nolvek_value fetch(const char* key) const {
    nolvek::args in(vm);
    nolvek_value options = position < in.count() ? in.get(position) : 0;
    if (!options || !nolvek::value_is_object(options)) return nolvek::make_undefined();
    return nolvek::fetch_prop_by_name(vm, options, key);
  }
  void read(const char* key, float& out) const {
    nolvek_value v = fetch(key);
    if (!nolvek::value_is_undefined(v) && nolvek::value_is_number(v)) out = narrow(nolvek::value_to_float(v, 0));
  }
  void read(const char* key, std::optional<float>& out) const {
    nolvek_value v = fetch(key);
    if (!nolvek::value_is_undefined(v) && nolvek::value_is_number(v)) out = narrow(nolvek::value_to_float(v, 0));
  }
  void read(const char* key, bool& out) const {
    nolvek_value v = fetch(key);
    if (nolvek::value_is_true(v)) out = true;
    else if (nolvek::value_is_false(v)) out = false;
  }
};

// Reads the keys, in order, from an options argument that is an object;
// any other value, or none, leaves every default.
template <class... Fields>
void options_of(nolvek_vm* vm, uint32_t position, std::pair<const char*, Fields&>... keys) {
  options_at options{vm, position};
  (options.read(keys.first, keys.second), ...);
}

template <class T>
std::pair<const char*, T&> key(const char* name, T& field) {
  return {name, field};
}

// The world of `this` and the two bodies, taken from the arguments after
// the options were read: the bodies at argument positions 2 and 3.
struct joint_place {
  PhysicsWorld* world = nullptr;
  b2Body* a = nullptr;
  b2Body* b = nullptr;

  // False after raising the error.
  bool take(nolvek_vm* vm) {
    nolvek::args in(vm);
    world = world_of(vm, in.get(0));
    if (!world) return false;
    Box2dModule* group = group_of(vm);
    for (auto [position, body] : {std::pair{2u, &a}, std::pair{3u, &b}}) {
      nolvek_value v = position < in.count() ? in.get(position) : 0;
      if (!v || !group->isBody(v)) {
        fail(vm, kBodyExpected);
        return false;
      }
      *body = static_cast<b2Body*>(nolvek::native_data(v));
    }
    return true;
  }
};

// The joint object at the argument position: false after raising
// "Instance of Joint expected" for any other value. Its record is null for
// an object a script made itself, which holds no joint.
bool joint_argument(nolvek_vm* vm, uint32_t position, b2JointEx** record) {
  nolvek::args in(vm);
  nolvek_value v = position < in.count() ? in.get(position) : 0;
  if (!v || !group_of(vm)->isJoint(v)) {
    fail(vm, kJointExpected);
    return false;
  }
  *record = nolvek::native_data_ptr<b2JointEx>(v);
  return true;
}

// The new joint object for a creator's answer; null after raising.
nolvek_value joint_object(nolvek_vm* vm, joint_made made, slot s) {
  if (made.refusal == joint_refusal::raised) return nolvek::make_undefined();
  if (made.refusal != joint_refusal::none) return fail(vm, joint_refusal_text(made.refusal));
  nolvek_value object = group_of(vm)->newInstance(s, made.joint);
  if (!object || nolvek::value_is_undefined(object)) {
    destroy_joint(made.joint);
    made.joint->release();
    return nolvek::make_undefined();
  }
  return object;
}

// The creators' shared tail: the place, then the joint.
template <class Make>
nolvek_value create(nolvek_vm* vm, slot s, Make make) {
  joint_place place;
  if (!place.take(vm)) return nolvek::make_undefined();
  return joint_object(vm, make(place), s);
}

nolvek_value create_revolute(nolvek_vm* vm) {
  double x = 0, y = 0;
  bool collide = false;
  nolvek::args(vm).skip().skip().skip().skip().read_float(x).read_float(y).optional().skip().read_bool(
      collide);
  revolute_options o;
  options_of(vm, 6, key("lowerAngle", o.lowerAngle), key("upperAngle", o.upperAngle),
             key("enableLimit", o.enableLimit), key("maxMotorTorque", o.maxMotorTorque),
             key("motorSpeed", o.motorSpeed), key("enableMotor", o.enableMotor));
  return create(vm, Box2dModule::revolute_joint_slot, [&](joint_place& p) {
    return create_revolute_joint(p.world, p.a, p.b, {narrow(x), narrow(y)}, o, collide, p.world->locked());
  });
}

nolvek_value create_distance(nolvek_vm* vm) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  bool collide = false;
  nolvek::args(vm)
      .skip().skip().skip().skip()
      .read_float(ax).read_float(ay).read_float(bx).read_float(by)
      .optional().skip().read_bool(collide);
  distance_options o;
  std::optional<float> length;
  options_of(vm, 8, key("distanceLength", length), key("frequencyHz", o.frequencyHz),
             key("dampingRatio", o.dampingRatio));
  if (length) {
    o.hasLength = true;
    o.length = *length;
  }
  return create(vm, Box2dModule::distance_joint_slot, [&](joint_place& p) {
    return create_distance_joint(p.world, p.a, p.b, {narrow(ax), narrow(ay)}, {narrow(bx), narrow(by)}, o, collide,
                                 p.world->locked());
  });
}

nolvek_value create_friction(nolvek_vm* vm) {
  double x = 0, y = 0;
  bool collide = false;
  nolvek::args(vm).skip().skip().skip().skip().read_float(x).read_float(y).optional().skip().read_bool(
      collide);
  friction_options o;
  options_of(vm, 6, key("maxForce", o.maxForce), key("maxTorque", o.maxTorque));
  return create(vm, Box2dModule::friction_joint_slot, [&](joint_place& p) {
    return create_friction_joint(p.world, p.a, p.b, {narrow(x), narrow(y)}, o, collide, p.world->locked());
  });
}

nolvek_value create_gear(nolvek_vm* vm) {
  double ratio = 0;
  bool collide = false;
  nolvek::args(vm).skip().skip().skip().skip().skip().skip().read_float(ratio).optional().read_bool(collide);
  return create(vm, Box2dModule::gear_joint_slot, [&](joint_place& p) -> joint_made {
    b2JointEx *joint1 = nullptr, *joint2 = nullptr;
    if (!joint_argument(vm, 4, &joint1) || !joint_argument(vm, 5, &joint2)) return {nullptr, joint_refusal::raised};
    return create_gear_joint(p.world, p.a, p.b, joint1, joint2, narrow(ratio), collide, p.world->locked());
  });
}

// The prismatic and line joints read the same keys.
void translation_options_of(nolvek_vm* vm, uint32_t position, translation_options& o) {
  options_of(vm, position, key("lowerTranslation", o.lowerTranslation), key("upperTranslation", o.upperTranslation),
             key("enableLimit", o.enableLimit), key("maxMotorForce", o.maxMotorForce),
             key("motorSpeed", o.motorSpeed), key("enableMotor", o.enableMotor));
}

nolvek_value create_prismatic(nolvek_vm* vm) {
  double x = 0, y = 0, axisX = 0, axisY = 0, referenceAngle = 0;
  bool collide = false;
  nolvek::args(vm)
      .skip().skip().skip().skip()
      .read_float(x).read_float(y).read_float(axisX).read_float(axisY).read_float(referenceAngle)
      .optional().skip().read_bool(collide);
  translation_options o;
  translation_options_of(vm, 9, o);
  return create(vm, Box2dModule::prismatic_joint_slot, [&](joint_place& p) {
    return create_prismatic_joint(p.world, p.a, p.b, {narrow(x), narrow(y)}, {narrow(axisX), narrow(axisY)},
                                  narrow(referenceAngle), o, collide, p.world->locked());
  });
}

nolvek_value create_line(nolvek_vm* vm) {
  double x = 0, y = 0, axisX = 0, axisY = 0;
  bool collide = false;
  nolvek::args(vm)
      .skip().skip().skip().skip()
      .read_float(x).read_float(y).read_float(axisX).read_float(axisY)
      .optional().skip().read_bool(collide);
  translation_options o;
  translation_options_of(vm, 8, o);
  return create(vm, Box2dModule::line_joint_slot, [&](joint_place& p) {
    return create_line_joint(p.world, p.a, p.b, {narrow(x), narrow(y)}, {narrow(axisX), narrow(axisY)}, o, collide,
                             p.world->locked());
  });
}

nolvek_value create_mouse(nolvek_vm* vm) {
  bool collide = false;
  nolvek::args(vm).skip().skip().optional().skip().skip().skip().read_bool(collide);
  mouse_options o;
  options_of(vm, 4, key("maxForce", o.maxForce), key("frequencyHz", o.frequencyHz),
             key("dampingRatio", o.dampingRatio), key("targetX", o.target.x), key("targetY", o.target.y));
  return create(vm, Box2dModule::mouse_joint_slot, [&](joint_place& p) {
    return create_mouse_joint(p.world, p.a, p.b, o, collide, p.world->locked());
  });
}

nolvek_value create_pulley(nolvek_vm* vm) {
  double v[9] = {};
  bool collide = false;
  nolvek::args in(vm);
  in.skip().skip().skip().skip();
  for (double& d : v) in.read_float(d);
  in.optional().read_bool(collide);
  auto point = [&](int i) { return b2Vec2(narrow(v[i]), narrow(v[i + 1])); };
  return create(vm, Box2dModule::pulley_joint_slot, [&](joint_place& p) {
    return create_pulley_joint(p.world, p.a, p.b, point(0), point(2), point(4), point(6), narrow(v[8]), collide,
                               p.world->locked());
  });
}

nolvek_value create_weld(nolvek_vm* vm) {
  double x = 0, y = 0;
  bool collide = false;
  nolvek::args(vm).skip().skip().skip().skip().read_float(x).read_float(y).optional().read_bool(collide);
  return create(vm, Box2dModule::weld_joint_slot, [&](joint_place& p) {
    return create_weld_joint(p.world, p.a, p.b, {narrow(x), narrow(y)}, collide, p.world->locked());
  });
}

nolvek_value destroy(nolvek_vm* vm) {
  nolvek::args in(vm);
  PhysicsWorld* world = world_of(vm, in.get(0));
  if (!world) return nolvek::make_undefined();
  b2JointEx* ex = nullptr;
  if (!joint_argument(vm, 2, &ex)) return nolvek::make_undefined();
  if (!ex || !ex->joint()) return nolvek::make_undefined();
  // A joint of another world would be unlinked from the wrong lists.
  if (ex->world() != world) return fail(vm, kJointExpected);
  if (!world->locked()) destroy_joint(ex);
  return nolvek::make_undefined();
}

nolvek_value do_debug_draw(nolvek_vm* vm) {
  nolvek::args in(vm);
  nolvek_value self = in.get(0);
  nolvek_value canvas = in.count() > 2 ? in.get(2) : 0;
  GraphicsModule* graphics = GraphicsModule::of(vm);
  if (!canvas || !graphics || !graphics->isCanvas(canvas)) return fail(vm, "Instance of Canvas expected");
  PhysicsWorld* world = world_of(vm, self);
  if (!world) return nolvek::make_undefined();
  physics_debug_draw().draw_world(world, canvasForScripts(nolvek::native_data(canvas)), world->scale,
                                  float(display_height()));
  return self;
}

}  // namespace

void installJointSide() {
  auto install = [](world_extension e, nolvek_method_fn fn) { worldExtensions[size_t(e)] = fn; };
  install(world_extension::doDebugDraw, do_debug_draw);
  install(world_extension::createRevoluteJoint, guarded<create_revolute>);
  install(world_extension::createDistanceJoint, guarded<create_distance>);
  install(world_extension::createFrictionJoint, guarded<create_friction>);
  install(world_extension::createGearJoint, guarded<create_gear>);
  install(world_extension::createPrismaticJoint, guarded<create_prismatic>);
  install(world_extension::createLineJoint, guarded<create_line>);
  install(world_extension::createMouseJoint, guarded<create_mouse>);
  install(world_extension::createPulleyJoint, guarded<create_pulley>);
  install(world_extension::createWeldJoint, guarded<create_weld>);
  install(world_extension::destroyJoint, destroy);
  before_body_teardown = [](PhysicsWorld&, b2Body* body) { destroy_body_joints(body); };
  before_step = [](PhysicsWorld& world, float dt) { joints_before_step(&world, dt); };
}
