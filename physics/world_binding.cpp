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

// An instance of the class, world or not: its arguments are read first, and
// a second call keeps the world the object has.
nolvek_value world_construct(kit::call& c) {
  double gx = c.number(0, 0), gy = c.number(1, 9.8);
  bool doSleep = c.boolean(2, false), listen = c.boolean(3, true);
  nolvek_value self = c.self();
  if (nolvek::native_data(self)) return self;
  require_finite({gx, gy});
  auto world = std::make_unique<PhysicsWorld>(b2Vec2(narrow(gx), narrow(gy)), doSleep);
  world->scale = float(display_width()) / 10.0f;
  world->owner = std::make_unique<WorldEx>(world.get(), c.vm());
  world->owner->object = self;
  if (listen) world->setContactListener(std::make_unique<ScriptContactListener>(*world->owner));
  nolvek::put_native_data(self, world.get());
  if (nolvek::native_data(self) != world.get()) kit::refuse(kit::message::disposed);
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

// Members that run scripts or allocate answer `this` as the call holds it
// now (c.self()): the object may have moved.
nolvek_value world_step(kit::call& c, PhysicsWorld& world) {
  double dt = c.number(0);
  int velocity = c.integer(1, 3), position = c.integer(2, 8);
  require_finite({dt});
  if (velocity < 0 || velocity > max_iterations || position < 0 || position > max_iterations)
    kit::refuse(names::kIterationsRange);
  // A step asked for from one of the world's own events would re-enter it.
  if (!world.step(narrow(dt), velocity, position)) kit::refuse(names::kWorldLocked);
  return c.self();
}

nolvek_value world_do_draw(kit::call& c, PhysicsWorld& world) {
  nolvek_vm* vm = c.vm();
  nolvek_value canvas = c.value(0);
  GraphicsModule* graphics = GraphicsModule::of(vm);
  if (!graphics || !graphics->isCanvas(canvas)) kit::refuse(names::kCanvasExpected);
  // The walk goes over the bodies as they were when it began, each taken
  // again from its object, so a handler that destroys bodies only makes
  // the walk skip them.
  nolvek::pinned canvas_hold(vm);
  canvas_hold.set(canvas);
  uint32_t count = uint32_t(world.GetBodyCount());
  nolvek::pinned list(vm);
  list.set(nolvek::new_array(vm, count));
  uint32_t n = 0;
  for (b2Body* body = world.GetBodyList(); body && n < count; body = body->GetNext())
    nolvek::put_elem(vm, list.get(), n++, bodyObject(body));
  for (uint32_t i = 0; i < n; ++i) {
    nolvek_value object = nolvek::fetch_elem(vm, list.get(), i);
    if (!nolvek::native_data(object)) continue;
    nolvek_value fn = nolvek::fetch_prop_by_name(vm, object, names::kOnDraw);
    if (!fn || !nolvek::value_is_function(fn)) continue;
    nolvek_value argv[2] = {object, canvas_hold.get()};
    nolvek::call_function(vm, object, fn, argv, 2);
  }
  return c.self();
}

nolvek_value world_clear_forces(kit::call& c, PhysicsWorld& world) {
  world.ClearForces();
  return c.self();
}

nolvek_value world_create_body(kit::call& c, PhysicsWorld& world) {
  nolvek_value shape = c.value(0), type = c.value(1);
  double density = c.number(2, 1), friction = c.number(3, 0.3), restitution = c.number(4, 0.2);
  double x = c.number(5, 0), y = c.number(6, 0);
  int kind = b2_dynamicBody;
  if (type) {
    if (!nolvek::value_is_symbol(type)) kit::refuse(kit::message::symbol_expected);
    if (world.stepping()) kit::refuse(names::kWorldLocked);
    kind = kit::choice(type, names::kBodyTypes, kit::message::symbol_expected, names::kUnknownBodyType);
  } else if (world.stepping()) {
    kit::refuse(names::kWorldLocked);
  }
  b2Shape& form = kit::argument<b2Shape>(shape, shape_key, names::kShapeExpected);
  require_finite({density, friction, restitution, x, y});
  if (!b2compat::mass_is_sound(form, narrow(density))) kit::refuse(names::kShapeEmpty);

  // The warning and the object first, the link right after the body:
  // should any of them fail, no body is left without its object or its
  // fixture.
  nolvek_vm* vm = c.vm();
  if (kind == b2_staticBody && density != 0) write_console(vm, names::kStaticDensity);
  nolvek_value object = Box2dModule::of(vm)->newInstance(Box2dModule::body_slot, nullptr);
  b2BodyDef def;
  def.type = b2BodyType(kind);
  def.position.Set(narrow(x), narrow(y));
  b2Body* body = world.CreateBody(&def);
  try {
    new BodyEx(body, vm, object);
  } catch (...) {
    world.DestroyBody(body);
    throw;
  }
  nolvek::put_native_data(object, body);
  b2FixtureDef fixture;
  fixture.shape = &form;
  fixture.density = narrow(density);
  fixture.friction = narrow(friction);
  fixture.restitution = narrow(restitution);
  body->CreateFixture(&fixture);
  b2compat::keep_positive_mass(*body);
  b2body_instances.up();
  return object;
}

nolvek_value world_destroy_body(kit::call& c, PhysicsWorld& world) {
  nolvek_value body_object = c.value(0);
  if (world.stepping()) kit::refuse(names::kWorldLocked);
  auto* body = kit::argument_or_null<b2Body>(body_object, body_key, names::kBodyExpected);
  if (!body) return nolvek::make_undefined();
  // Unlinking a body through another world's lists would corrupt both.
  if (body->GetWorld() != &world) kit::refuse(names::kOtherWorld);
  world.destroyBody(body, true);
  return nolvek::make_undefined();
}

// The joint side's members, entered through their own wrapped natives.
template <world_extension E>
nolvek_value extension(kit::call& c, PhysicsWorld&) {
  if (nolvek_method_fn fn = worldExtensions[size_t(E)]) return fn(c.vm());
  kit::refuse(names::kNotAvailable);
}

template <void (b2World::*Set)(bool)>
nolvek_value world_switch(kit::call& c, PhysicsWorld& world) {
  (world.*Set)(c.boolean(0));
  return c.self();
}

template <int32 (b2World::*Count)() const>
nolvek_value world_count(kit::call&, PhysicsWorld& world) {
  return nolvek::make_int(int((world.*Count)()));
}

nolvek_value world_set_gravity(kit::call& c, PhysicsWorld& world) {
  double x = c.number(0), y = c.number(1);
  require_finite({x, y});
  world.SetGravity(b2Vec2(narrow(x), narrow(y)));
  return c.self();
}

nolvek_value world_get_gravity(kit::call& c, PhysicsWorld& world) { return two_results(c.vm(), world.GetGravity()); }

nolvek_value get_scale(nolvek_vm*, PhysicsWorld& world) { return float_result(world.scale); }

void set_scale(nolvek_vm*, PhysicsWorld& world, nolvek_value v) { world.scale = narrow(nolvek::value_to_float(v, 0)); }

nolvek_value get_auto_clear_forces(nolvek_vm*, PhysicsWorld& world) {
  return nolvek::make_bool(world.GetAutoClearForces());
}

void set_auto_clear_forces(nolvek_vm*, PhysicsWorld& world, nolvek_value v) {
  world.SetAutoClearForces(nolvek::value_is_true(v));
}

nolvek_method_def world_methods[] = {
    kit::constructor<world_key, world_construct>("this"),
    kit::method<world_key, world_step>("step"),
    kit::method<world_key, world_do_draw>("doDraw"),
    kit::method<world_key, extension<world_extension::doDebugDraw>>("doDebugDraw"),
    kit::method<world_key, world_clear_forces>("clearForces"),
    kit::method<world_key, world_create_body>("createBody"),
    kit::method<world_key, world_destroy_body>("destroyBody"),
    kit::method<world_key, extension<world_extension::createRevoluteJoint>>("createRevoluteJoint"),
    kit::method<world_key, extension<world_extension::createDistanceJoint>>("createDistanceJoint"),
    kit::method<world_key, extension<world_extension::createFrictionJoint>>("createFrictionJoint"),
    kit::method<world_key, extension<world_extension::createGearJoint>>("createGearJoint"),
    kit::method<world_key, extension<world_extension::createPrismaticJoint>>("createPrismaticJoint"),
    kit::method<world_key, extension<world_extension::createLineJoint>>("createLineJoint"),
    kit::method<world_key, extension<world_extension::createMouseJoint>>("createMouseJoint"),
    kit::method<world_key, extension<world_extension::createPulleyJoint>>("createPulleyJoint"),
    kit::method<world_key, extension<world_extension::createWeldJoint>>("createWeldJoint"),
    kit::method<world_key, extension<world_extension::destroyJoint>>("destroyJoint"),
    kit::method<world_key, world_switch<&b2World::SetWarmStarting>>("setWarmStarting"),
    kit::method<world_key, world_switch<&b2World::SetContinuousPhysics>>("setContinuousPhysics"),
    kit::method<world_key, world_count<&b2World::GetProxyCount>>("getProxyCount"),
    kit::method<world_key, world_count<&b2World::GetBodyCount>>("getBodyCount"),
    kit::method<world_key, world_count<&b2World::GetJointCount>>("getJointCount"),
    kit::method<world_key, world_count<&b2World::GetContactCount>>("getContactCount"),
    kit::method<world_key, world_set_gravity>("setGravity"),
    kit::method<world_key, world_get_gravity>("getGravity"),
    kit::end_methods(),
};

nolvek_prop_def world_properties[] = {
    kit::property<world_key, get_scale, set_scale>("scale"),
    kit::property<world_key, get_auto_clear_forces, set_auto_clear_forces>("autoClearForces"),
    kit::end_properties(),
};

}  // namespace

const nolvek_class_def b2world_class{.name = "b2World",
                                    .methods = world_methods,
                                    .properties = world_properties,
                                    .finalizer = world_finalize,
                                    .move_notification = world_moved,
                                    .key = &physics_binding::world_key};
