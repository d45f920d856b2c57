// The world's joint members (the nine creators and destroyJoint) and its
// debug drawing.
//
// Each is a world member through the kit (any other receiver is refused
// with "Disposed object exception"). A creator reads its arguments first
// (reading errors), then the options object's keys (a key is taken when it holds a number, or true or false
// for the boolean ones; anything else leaves Box2D's default), then takes
// the world and tests the bodies and joints. Reading the options may run
// scripts (getters), so the bodies and the joints are read from the
// arguments only afterwards, and nothing native but the world (which no
// script can end while its object is the call's `this`) is held across it. While the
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
#include "physics/physics_names.h"

namespace {

using namespace physics_binding;
namespace names = physics_names;
using slot = Box2dModule::slot;

// The options argument at its script position, read afresh for every key:
// a getter run by an earlier key may have moved it.
struct options_at {
  kit::call& c;
  uint32_t position;

  nolvek_value fetch(const char* key) const {
    nolvek_value options = c.value(position);
    if (!options || !nolvek::value_is_object(options)) return nolvek::make_undefined();
    return nolvek::fetch_prop_by_name(c.vm(), options, key);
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
void options_of(kit::call& c, uint32_t position, std::pair<const char*, Fields&>... keys) {
  options_at options{c, position};
  (options.read(keys.first, keys.second), ...);
}

template <class T>
std::pair<const char*, T&> key(const char* name, T& field) {
  return {name, field};
}

// The two bodies, taken from the arguments (script positions 0 and 1)
// after the options were read; a body whose object holds none is left null
// for the creator to refuse.
struct joint_place {
  PhysicsWorld* world = nullptr;
  b2Body* a = nullptr;
  b2Body* b = nullptr;

  joint_place(kit::call& c, PhysicsWorld& w) : world(&w) {
    for (auto [position, body] : {std::pair{0u, &a}, std::pair{1u, &b}}) {
      *body = kit::argument_or_null<b2Body>(c.value(position), body_key, names::kBodyExpected);
    }
  }
};

// The joint object at the script position: refuses "Instance of Joint
// expected" for any other value. Its record is null for an object a script
// made itself, which holds no joint.
b2JointEx* joint_argument(kit::call& c, uint32_t position) {
  return kit::argument_or_null<b2JointEx>(c.value(position), joint_key, names::kJointExpected);
}

// The new joint object for a creator's answer. Should the object not be
// made (memory running out included), neither is the joint.
nolvek_value joint_object(nolvek_vm* vm, joint_made made, slot s) {
  report(made.refusal);
  if (!made.joint) return nolvek::make_undefined();
  auto unmake = [&] {
    destroy_joint(made.joint);
    made.joint->release();
  };
  nolvek_value object;
  try {
    object = Box2dModule::of(vm)->newInstance(s, made.joint);
  } catch (...) {
    unmake();
    throw;
  }
  if (!object || nolvek::value_is_undefined(object)) {
    unmake();
    return nolvek::make_undefined();
  }
  return object;
}

// The creators' shared tail: the place, then the joint.
template <class Make>
nolvek_value create(kit::call& c, PhysicsWorld& world, slot s, Make make) {
  joint_place place(c, world);
  return joint_object(c.vm(), make(place), s);
}

b2Vec2 point(double x, double y) { return {narrow(x), narrow(y)}; }

nolvek_value create_revolute(kit::call& c, PhysicsWorld& world) {
  double x = c.number(2), y = c.number(3);
  bool collide = c.boolean(5, false);
  revolute_options o;
  options_of(c, 4, key("lowerAngle", o.lowerAngle), key("upperAngle", o.upperAngle),
             key("enableLimit", o.enableLimit), key("maxMotorTorque", o.maxMotorTorque),
             key("motorSpeed", o.motorSpeed), key("enableMotor", o.enableMotor));
  return create(c, world, Box2dModule::revolute_joint_slot, [&](joint_place& p) {
    return create_revolute_joint(p.world, p.a, p.b, point(x, y), o, collide, p.world->locked());
  });
}

nolvek_value create_distance(kit::call& c, PhysicsWorld& world) {
  double ax = c.number(2), ay = c.number(3), bx = c.number(4), by = c.number(5);
  bool collide = c.boolean(7, false);
  distance_options o;
  std::optional<float> length;
  options_of(c, 6, key("distanceLength", length), key("frequencyHz", o.frequencyHz),
             key("dampingRatio", o.dampingRatio));
  if (length) {
    o.hasLength = true;
    o.length = *length;
  }
  return create(c, world, Box2dModule::distance_joint_slot, [&](joint_place& p) {
    return create_distance_joint(p.world, p.a, p.b, point(ax, ay), point(bx, by), o, collide, p.world->locked());
  });
}

nolvek_value create_friction(kit::call& c, PhysicsWorld& world) {
  double x = c.number(2), y = c.number(3);
  bool collide = c.boolean(5, false);
  friction_options o;
  options_of(c, 4, key("maxForce", o.maxForce), key("maxTorque", o.maxTorque));
  return create(c, world, Box2dModule::friction_joint_slot, [&](joint_place& p) {
    return create_friction_joint(p.world, p.a, p.b, point(x, y), o, collide, p.world->locked());
  });
}

nolvek_value create_gear(kit::call& c, PhysicsWorld& world) {
  double ratio = c.number(4);
  bool collide = c.boolean(5, false);
  return create(c, world, Box2dModule::gear_joint_slot, [&](joint_place& p) {
    b2JointEx* joint1 = joint_argument(c, 2);
    b2JointEx* joint2 = joint_argument(c, 3);
    return create_gear_joint(p.world, p.a, p.b, joint1, joint2, narrow(ratio), collide, p.world->locked());
  });
}

// The prismatic and line joints read the same keys.
void translation_options_of(kit::call& c, uint32_t position, translation_options& o) {
  options_of(c, position, key("lowerTranslation", o.lowerTranslation), key("upperTranslation", o.upperTranslation),
             key("enableLimit", o.enableLimit), key("maxMotorForce", o.maxMotorForce),
             key("motorSpeed", o.motorSpeed), key("enableMotor", o.enableMotor));
}

nolvek_value create_prismatic(kit::call& c, PhysicsWorld& world) {
  double x = c.number(2), y = c.number(3), axisX = c.number(4), axisY = c.number(5);
  double referenceAngle = c.number(6);
  bool collide = c.boolean(8, false);
  translation_options o;
  translation_options_of(c, 7, o);
  return create(c, world, Box2dModule::prismatic_joint_slot, [&](joint_place& p) {
    return create_prismatic_joint(p.world, p.a, p.b, point(x, y), point(axisX, axisY), narrow(referenceAngle), o,
                                  collide, p.world->locked());
  });
}

nolvek_value create_line(kit::call& c, PhysicsWorld& world) {
  double x = c.number(2), y = c.number(3), axisX = c.number(4), axisY = c.number(5);
  bool collide = c.boolean(7, false);
  translation_options o;
  translation_options_of(c, 6, o);
  return create(c, world, Box2dModule::line_joint_slot, [&](joint_place& p) {
    return create_line_joint(p.world, p.a, p.b, point(x, y), point(axisX, axisY), o, collide, p.world->locked());
  });
}

nolvek_value create_mouse(kit::call& c, PhysicsWorld& world) {
  bool collide = c.boolean(3, false);
  mouse_options o;
  options_of(c, 2, key("maxForce", o.maxForce), key("frequencyHz", o.frequencyHz),
             key("dampingRatio", o.dampingRatio), key("targetX", o.target.x), key("targetY", o.target.y));
  return create(c, world, Box2dModule::mouse_joint_slot, [&](joint_place& p) {
    return create_mouse_joint(p.world, p.a, p.b, o, collide, p.world->locked());
  });
}

nolvek_value create_pulley(kit::call& c, PhysicsWorld& world) {
  double v[9] = {};
  for (uint32_t i = 0; i < 9; ++i) v[i] = c.number(2 + i);
  bool collide = c.boolean(11, false);
  auto at = [&](int i) { return point(v[i], v[i + 1]); };
  return create(c, world, Box2dModule::pulley_joint_slot, [&](joint_place& p) {
    return create_pulley_joint(p.world, p.a, p.b, at(0), at(2), at(4), at(6), narrow(v[8]), collide,
                               p.world->locked());
  });
}

nolvek_value create_weld(kit::call& c, PhysicsWorld& world) {
  double x = c.number(2), y = c.number(3);
  bool collide = c.boolean(4, false);
  return create(c, world, Box2dModule::weld_joint_slot, [&](joint_place& p) {
    return create_weld_joint(p.world, p.a, p.b, point(x, y), collide, p.world->locked());
  });
}

nolvek_value destroy(kit::call& c, PhysicsWorld& world) {
  b2JointEx* ex = joint_argument(c, 0);
  if (!ex || !ex->joint()) return nolvek::make_undefined();
  // A joint of another world would be unlinked from the wrong lists.
  if (ex->world() != &world) kit::refuse(names::kJointExpected);
  if (!world.locked()) destroy_joint(ex);
  return nolvek::make_undefined();
}

nolvek_value do_debug_draw(kit::call& c, PhysicsWorld& world) {
  nolvek_value canvas = c.value(0);
  GraphicsModule* graphics = GraphicsModule::of(c.vm());
  if (!graphics || !graphics->isCanvas(canvas)) kit::refuse(names::kCanvasExpected);
  physics_debug_draw().draw_world(&world, canvasForScripts(nolvek::native_data(canvas)), world.scale,
                                  float(display_height()));
  return c.self();
}

}  // namespace

void installJointSide() {
  auto install = [](world_extension e, nolvek_method_fn fn) { worldExtensions[size_t(e)] = fn; };
  install(world_extension::doDebugDraw, kit::native<world_key, do_debug_draw>());
  install(world_extension::createRevoluteJoint, kit::native<world_key, create_revolute>());
  install(world_extension::createDistanceJoint, kit::native<world_key, create_distance>());
  install(world_extension::createFrictionJoint, kit::native<world_key, create_friction>());
  install(world_extension::createGearJoint, kit::native<world_key, create_gear>());
  install(world_extension::createPrismaticJoint, kit::native<world_key, create_prismatic>());
  install(world_extension::createLineJoint, kit::native<world_key, create_line>());
  install(world_extension::createMouseJoint, kit::native<world_key, create_mouse>());
  install(world_extension::createPulleyJoint, kit::native<world_key, create_pulley>());
  install(world_extension::createWeldJoint, kit::native<world_key, create_weld>());
  install(world_extension::destroyJoint, kit::native<world_key, destroy>());
  before_body_teardown = [](PhysicsWorld&, b2Body* body) { destroy_body_joints(body); };
  before_step = [](PhysicsWorld& world, float dt) { joints_before_step(&world, dt); };
}
