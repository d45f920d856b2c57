// The script class b2World: making the physics world, its bodies, stepping
// and the body drawing walk. The joint members and debug drawing are the
// joint side's (box2d_module.h, worldExtensions); the contact events are
// physics/contact_events.
#include <memory>

#include "graphics/graphics_module.h"
#include "physics/box2d_module.h"
#include "physics/contact_events.h"
#include "physics/physics_binding.h"
#include "physics/physics_counters.h"
#include "physics/physics_names.h"

namespace {

using namespace physics_binding;
namespace names = physics_names;

// Iterations beyond this are refused: the solver's loops run that often per
// step, and a script must not be able to stall the program for hours.
constexpr int max_iterations = 1000;

// `this` as the VM holds it now: a call that ran scripts or allocated may
// have moved the object.
nolvek_value self_now(nolvek_vm* vm) { return nolvek::args(vm).get(0); }

PhysicsWorld* world_arg(nolvek_vm* vm) {
  nolvek_value self = 0;
  nolvek::args(vm).read_value(self);
  return world_of(vm, self);
}

nolvek_value world_construct(nolvek_vm* vm) {
  nolvek_value self = 0;
  double gx = 0, gy = 9.8;
  bool doSleep = false, listen = true;
  nolvek::args(vm).read_value(self).skip().optional().read_float(gx).read_float(gy).read_bool(doSleep).read_bool(listen);
  Box2dModule* group = group_of(vm);
  if (!group || !group->isInstance(self, Box2dModule::world_slot)) return fail(vm, names::kDisposed);
  // A second constructor call keeps the world the object has.
  if (nolvek::native_data(self)) return self;
  if (!finite_or_fail(vm, {gx, gy})) return nolvek::make_undefined();
  auto world = std::make_unique<PhysicsWorld>(b2Vec2(narrow(gx), narrow(gy)), doSleep);
  world->scale = float(display_width()) / 10.0f;
  world->owner = std::make_unique<WorldEx>(world.get(), vm);
  world->owner->object = self;
  if (listen) world->setContactListener(std::make_unique<ScriptContactListener>(*world->owner));
  nolvek::put_native_data(self, world.get());
  if (nolvek::native_data(self) != world.get()) return fail(vm, names::kDisposed);
  world.release();
  b2world_instances.up();
  return self;
}

// Told where the world's object moved, so events reach it there.
void world_moved(void* data, nolvek_value moved) {
  auto* world = static_cast<PhysicsWorld*>(data);
  if (world && world->owner) world->owner->object = moved;
}

void world_finalize(nolvek_vm*, nolvek_value self) {
  auto* world = nolvek::native_data_ptr<PhysicsWorld>(self);
  nolvek::put_native_data(self, nullptr);
  if (!world) return;
  // Its bodies go first (their objects are left disposed), then the world.
  world->owner->object = 0;
  delete world;
  b2world_instances.down();
}

nolvek_value world_step(nolvek_vm* vm) {
  nolvek_value self = 0;
  double dt = 0;
  int velocity = 3, position = 8;
  nolvek::args(vm).read_value(self).skip().read_float(dt).optional().read_int(velocity).read_int(position);
  PhysicsWorld* world = world_of(vm, self);
  if (!world || !finite_or_fail(vm, {dt})) return nolvek::make_undefined();
  if (velocity < 0 || velocity > max_iterations || position < 0 || position > max_iterations)
    return fail(vm, names::kIterationsRange);
  // A step asked for from one of the world's own events would re-enter it.
  if (!world->step(narrow(dt), velocity, position)) return fail(vm, names::kWorldLocked);
  return self_now(vm);
}

nolvek_value world_do_draw(nolvek_vm* vm) {
  nolvek_value self = 0, canvas = 0;
  nolvek::args(vm).read_value(self).skip().optional().read_value(canvas);
  PhysicsWorld* world = world_of(vm, self);
  if (!world) return nolvek::make_undefined();
  GraphicsModule* graphics = GraphicsModule::of(vm);
  if (!graphics || !graphics->isCanvas(canvas)) return fail(vm, names::kCanvasExpected);
  // The walk goes over the bodies as they were when it began, each taken
  // again from its object, so a handler that destroys bodies only makes
  // the walk skip them.
  nolvek::pinned canvas_hold(vm);
  canvas_hold.set(canvas);
  uint32_t count = uint32_t(world->GetBodyCount());
  nolvek::pinned list(vm);
  list.set(nolvek::new_array(vm, count));
  uint32_t n = 0;
  for (b2Body* body = world->GetBodyList(); body && n < count; body = body->GetNext())
    nolvek::put_elem(vm, list.get(), n++, bodyObject(body));
  for (uint32_t i = 0; i < n; ++i) {
    nolvek_value object = nolvek::fetch_elem(vm, list.get(), i);
    if (!nolvek::native_data(object)) continue;
    nolvek_value fn = nolvek::fetch_prop_by_name(vm, object, names::kOnDraw);
    if (!fn || !nolvek::value_is_function(fn)) continue;
    nolvek_value argv[2] = {object, canvas_hold.get()};
    nolvek::call_function(vm, object, fn, argv, 2);
  }
  return self_now(vm);
}

nolvek_value world_clear_forces(nolvek_vm* vm) {
  PhysicsWorld* world = world_arg(vm);
  if (!world) return nolvek::make_undefined();
  world->ClearForces();
  return self_now(vm);
}

b2Shape* shape_of(nolvek_value shape) { return nolvek::native_data_ptr<b2Shape>(shape); }

nolvek_value world_create_body(nolvek_vm* vm) {
  nolvek_value self = 0, shape = 0, type = 0;
  double density = 1, friction = 0.3, restitution = 0.2, x = 0, y = 0;
  nolvek::args(vm)
      .read_value(self)
      .skip()
      .optional()
      .read_value(shape)
      .read_value(type)
      .read_float(density)
      .read_float(friction)
      .read_float(restitution)
      .read_float(x)
      .read_float(y);
  PhysicsWorld* world = world_of(vm, self);
  if (!world) return nolvek::make_undefined();
  Box2dModule* group = group_of(vm);
  int kind = b2_dynamicBody;
  if (type) {
    if (!nolvek::value_is_symbol(type)) return fail(vm, names::kSymbolExpected);
    if (world->stepping()) return fail(vm, names::kWorldLocked);
    kind = graphics_binding::symbol_choice(vm, type, names::kBodyTypes, names::kSymbolExpected,
                                           names::kUnknownBodyType);
    if (kind < 0) return nolvek::make_undefined();
  } else if (world->stepping()) {
    return fail(vm, names::kWorldLocked);
  }
  if (!group->isShape(shape)) return fail(vm, names::kShapeExpected);
  b2Shape* form = shape_of(shape);
  if (!form) return fail(vm, names::kDisposed);
  if (!finite_or_fail(vm, {density, friction, restitution, x, y})) return nolvek::make_undefined();
  if (!b2compat::mass_is_sound(*form, narrow(density))) return fail(vm, names::kShapeEmpty);

  // The object first: should making it fail, no body is left without one.
  nolvek_value object = group->newInstance(Box2dModule::body_slot, nullptr);
  b2BodyDef def;
  def.type = b2BodyType(kind);
  def.position.Set(narrow(x), narrow(y));
  b2Body* body = world->CreateBody(&def);
  new BodyEx(body, vm, object);
  nolvek::put_native_data(object, body);
  if (kind == b2_staticBody && density != 0) write_console(vm, names::kStaticDensity);
  b2FixtureDef fixture;
  fixture.shape = form;
  fixture.density = narrow(density);
  fixture.friction = narrow(friction);
  fixture.restitution = narrow(restitution);
  body->CreateFixture(&fixture);
  b2compat::keep_positive_mass(*body);
  b2body_instances.up();
  return object;
}

nolvek_value world_destroy_body(nolvek_vm* vm) {
  nolvek_value self = 0, body_object = 0;
  nolvek::args(vm).read_value(self).skip().optional().read_value(body_object);
  PhysicsWorld* world = world_of(vm, self);
  if (!world) return nolvek::make_undefined();
  if (world->stepping()) return fail(vm, names::kWorldLocked);
  if (!group_of(vm)->isBody(body_object)) return fail(vm, names::kBodyExpected);
  auto* body = nolvek::native_data_ptr<b2Body>(body_object);
  if (!body) return nolvek::make_undefined();
  // Unlinking a body through another world's lists would corrupt both.
  if (body->GetWorld() != world) return fail(vm, names::kOtherWorld);
  world->destroyBody(body, true);
  return nolvek::make_undefined();
}

template <world_extension E>
nolvek_value extension(nolvek_vm* vm) {
  if (nolvek_method_fn fn = worldExtensions[size_t(E)]) return fn(vm);
  return fail(vm, names::kNotAvailable);
}

nolvek_value world_set_warm_starting(nolvek_vm* vm) {
  nolvek_value self = 0;
  bool on = false;
  nolvek::args(vm).read_value(self).skip().read_bool(on);
  PhysicsWorld* world = world_of(vm, self);
  if (!world) return nolvek::make_undefined();
  world->SetWarmStarting(on);
  return self;
}

nolvek_value world_set_continuous_physics(nolvek_vm* vm) {
  nolvek_value self = 0;
  bool on = false;
  nolvek::args(vm).read_value(self).skip().read_bool(on);
  PhysicsWorld* world = world_of(vm, self);
  if (!world) return nolvek::make_undefined();
  world->SetContinuousPhysics(on);
  return self;
}

template <int32 (b2World::*Count)() const>
nolvek_value world_count(nolvek_vm* vm) {
  PhysicsWorld* world = world_arg(vm);
  if (!world) return nolvek::make_undefined();
  return nolvek::make_int(int((world->*Count)()));
}

nolvek_value world_set_gravity(nolvek_vm* vm) {
  nolvek_value self = 0;
  double x = 0, y = 0;
  nolvek::args(vm).read_value(self).skip().read_float(x).read_float(y);
  PhysicsWorld* world = world_of(vm, self);
  if (!world || !finite_or_fail(vm, {x, y})) return nolvek::make_undefined();
  world->SetGravity(b2Vec2(narrow(x), narrow(y)));
  return self;
}

nolvek_value world_get_gravity(nolvek_vm* vm) {
  PhysicsWorld* world = world_arg(vm);
  if (!world) return nolvek::make_undefined();
  return two_results(vm, world->GetGravity());
}

nolvek_value get_scale(nolvek_vm* vm, nolvek_value self) {
  PhysicsWorld* world = world_of(vm, self);
  return world ? float_result(world->scale) : nolvek::make_undefined();
}

void set_scale(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  if (PhysicsWorld* world = world_of(vm, self)) world->scale = narrow(nolvek::value_to_float(v, 0));
}

nolvek_value get_auto_clear_forces(nolvek_vm* vm, nolvek_value self) {
  PhysicsWorld* world = world_of(vm, self);
  return world ? nolvek::make_bool(world->GetAutoClearForces()) : nolvek::make_undefined();
}

void set_auto_clear_forces(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  if (PhysicsWorld* world = world_of(vm, self)) world->SetAutoClearForces(nolvek::value_is_true(v));
}

nolvek_method_def world_methods[] = {
    nolvek::method("this", guarded<world_construct>),
    nolvek::method("step", guarded<world_step>),
    nolvek::method("doDraw", guarded<world_do_draw>),
    nolvek::method("doDebugDraw", extension<world_extension::doDebugDraw>),
    nolvek::method("clearForces", guarded<world_clear_forces>),
    nolvek::method("createBody", guarded<world_create_body>),
    nolvek::method("destroyBody", guarded<world_destroy_body>),
    nolvek::method("createRevoluteJoint", extension<world_extension::createRevoluteJoint>),
    nolvek::method("createDistanceJoint", extension<world_extension::createDistanceJoint>),
    nolvek::method("createFrictionJoint", extension<world_extension::createFrictionJoint>),
    nolvek::method("createGearJoint", extension<world_extension::createGearJoint>),
    nolvek::method("createPrismaticJoint", extension<world_extension::createPrismaticJoint>),
    nolvek::method("createLineJoint", extension<world_extension::createLineJoint>),
    nolvek::method("createMouseJoint", extension<world_extension::createMouseJoint>),
    nolvek::method("createPulleyJoint", extension<world_extension::createPulleyJoint>),
    nolvek::method("createWeldJoint", extension<world_extension::createWeldJoint>),
    nolvek::method("destroyJoint", extension<world_extension::destroyJoint>),
    nolvek::method("setWarmStarting", guarded<world_set_warm_starting>),
    nolvek::method("setContinuousPhysics", guarded<world_set_continuous_physics>),
    nolvek::method("getProxyCount", guarded<world_count<&b2World::GetProxyCount>>),
    nolvek::method("getBodyCount", guarded<world_count<&b2World::GetBodyCount>>),
    nolvek::method("getJointCount", guarded<world_count<&b2World::GetJointCount>>),
    nolvek::method("getContactCount", guarded<world_count<&b2World::GetContactCount>>),
    nolvek::method("setGravity", guarded<world_set_gravity>),
    nolvek::method("getGravity", guarded<world_get_gravity>),
    nolvek::end_methods(),
};

nolvek_prop_def world_properties[] = {
    nolvek::property("scale", get_scale, set_scale),
    nolvek::property("autoClearForces", get_auto_clear_forces, set_auto_clear_forces),
    nolvek::end_properties(),
};

}  // namespace

const nolvek_class_def b2world_class = {"b2World", world_methods, world_properties, nullptr, nullptr, nullptr,
                                        world_finalize, nullptr, world_moved, nullptr, 0};
