// The script class b2Body: one rigid body of a world. Objects come only from
// b2World.createBody; each member takes its body from the kit (any other
// receiver, or an object whose body is gone, is refused with "Disposed
// object exception"), reads its numbers and makes one library call. Numbers that change the
// body must be finite (the library asserts on the others); changes that the
// library refuses while the world steps are skipped or refused here first.
#include <array>

#include "physics/box2d_module.h"
#include "physics/physics_binding.h"
#include "physics/physics_names.h"

namespace {

using namespace physics_binding;
namespace names = physics_names;

// A member's call: its first N numbers, then its body. A reading error
// comes before the body's refusal (even on a destroyed body), which comes
// before the finite check the changing members ask for.
template <size_t N>
struct body_call {
  std::array<double, N> a{};
  b2Body* body = nullptr;

  body_call(kit::call& c, bool finite) {
    for (size_t i = 0; i < N; ++i) a[i] = c.number(uint32_t(i));
    body = &kit::receiver<b2Body>(c.self(), body_key);
    if (finite)
      for (double v : a) require_finite({v});
  }
  b2Vec2 vec(size_t i) const { return b2Vec2(narrow(a[i]), narrow(a[i + 1])); }
};

PhysicsWorld& world_of_body(const b2Body& body) {
  return *static_cast<PhysicsWorld*>(const_cast<b2World*>(body.GetWorld()));
}

// ---- members by shape ----
// Each is an instance member of the kit (constructor<>: the class checked,
// the native object not yet) that takes its body through body_call.

template <b2Vec2 (*Query)(const b2Body&)>
nolvek_value vector_query(kit::call& c) {
  body_call<0> b(c, false);
  return two_results(c.vm(), Query(*b.body));
}

template <b2Vec2 (*Query)(const b2Body&, b2Vec2)>
nolvek_value vector_of_point(kit::call& c) {
  body_call<2> b(c, false);
  return two_results(c.vm(), Query(*b.body, b.vec(0)));
}

template <float (*Query)(const b2Body&)>
nolvek_value number_query(kit::call& c) {
  body_call<0> b(c, false);
  return float_result(Query(*b.body));
}

template <void (*Change)(b2Body&, float)>
nolvek_value change_number(kit::call& c) {
  body_call<1> b(c, true);
  Change(*b.body, narrow(b.a[0]));
  return c.self();
}

template <void (*Change)(b2Body&, b2Vec2)>
nolvek_value change_vector(kit::call& c) {
  body_call<2> b(c, true);
  Change(*b.body, b.vec(0));
  return c.self();
}

template <void (*Change)(b2Body&, b2Vec2, b2Vec2)>
nolvek_value change_at_point(kit::call& c) {
  body_call<4> b(c, true);
  Change(*b.body, b.vec(0), b.vec(2));
  return c.self();
}

// The library leaves a body where it is while its world steps (and 2.4
// asserts): the older library's silence is kept.
void place(b2Body& body, b2Vec2 position, float angle) {
  if (world_of_body(body).stepping()) return;
  body.SetTransform(position, angle);
}

nolvek_value set_transform(kit::call& c) {
  body_call<3> b(c, true);
  place(*b.body, b.vec(0), narrow(b.a[2]));
  return c.self();
}

// ---- the library calls ----

b2Vec2 position(const b2Body& b) { return b.GetPosition(); }
b2Vec2 local_center(const b2Body& b) { return b.GetLocalCenter(); }
b2Vec2 world_center(const b2Body& b) { return b.GetWorldCenter(); }
b2Vec2 linear_velocity(const b2Body& b) { return b.GetLinearVelocity(); }
b2Vec2 local_point(const b2Body& b, b2Vec2 p) { return b.GetLocalPoint(p); }
b2Vec2 local_vector(const b2Body& b, b2Vec2 v) { return b.GetLocalVector(v); }
b2Vec2 world_point(const b2Body& b, b2Vec2 p) { return b.GetWorldPoint(p); }
b2Vec2 world_vector(const b2Body& b, b2Vec2 v) { return b.GetWorldVector(v); }
b2Vec2 velocity_at_local(const b2Body& b, b2Vec2 p) { return b.GetLinearVelocityFromLocalPoint(p); }
b2Vec2 velocity_at_world(const b2Body& b, b2Vec2 p) { return b.GetLinearVelocityFromWorldPoint(p); }
float angle(const b2Body& b) { return b.GetAngle(); }
float mass(const b2Body& b) { return b.GetMass(); }
float inertia(const b2Body& b) { return b.GetInertia(); }
float linear_damping(const b2Body& b) { return b.GetLinearDamping(); }
float angular_damping(const b2Body& b) { return b.GetAngularDamping(); }

void apply_torque(b2Body& b, float t) { b2compat::apply_torque(b, t); }
void apply_angular_impulse(b2Body& b, float i) { b2compat::apply_angular_impulse(b, i); }
void apply_force(b2Body& b, b2Vec2 f, b2Vec2 p) { b2compat::apply_force(b, f, p); }
void apply_linear_impulse(b2Body& b, b2Vec2 i, b2Vec2 p) { b2compat::apply_linear_impulse(b, i, p); }
void set_position(b2Body& b, b2Vec2 p) { place(b, p, b.GetAngle()); }
void set_angle(b2Body& b, float a) { place(b, b.GetPosition(), a); }
void set_linear_velocity(b2Body& b, b2Vec2 v) { b.SetLinearVelocity(v); }
void set_linear_damping(b2Body& b, float d) { b.SetLinearDamping(d); }
void set_angular_damping(b2Body& b, float d) { b.SetAngularDamping(d); }

// ---- properties ----

template <bool (*Get)(const b2Body&)>
nolvek_value flag_getter(nolvek_vm*, b2Body& body) {
  return nolvek::make_bool(Get(body));
}

template <void (*Set)(b2Body&, bool)>
void flag_setter(nolvek_vm*, b2Body& body, nolvek_value v) {
  Set(body, nolvek::value_is_true(v));
}

bool is_fixed_rotation(const b2Body& b) { return b.IsFixedRotation(); }
bool is_bullet(const b2Body& b) { return b.IsBullet(); }
bool is_awake(const b2Body& b) { return b.IsAwake(); }
bool is_active(const b2Body& b) { return b2compat::is_active(b); }
bool is_sleeping_allowed(const b2Body& b) { return b.IsSleepingAllowed(); }

void set_fixed_rotation(b2Body& b, bool on) {
  b.SetFixedRotation(on);
  b2compat::keep_positive_mass(b);
}
void set_bullet(b2Body& b, bool on) { b.SetBullet(on); }
void set_awake(b2Body& b, bool on) { b.SetAwake(on); }
void set_sleeping_allowed(b2Body& b, bool on) { b.SetSleepingAllowed(on); }
// Switching a body off ends its contacts: never while the world steps or a
// teardown walks contacts.
void set_active(b2Body& b, bool on) {
  if (!world_of_body(b).reportingChange([&] { b2compat::set_active(b, on); })) kit::refuse(names::kWorldLocked);
}

nolvek_value get_body_type(nolvek_vm*, b2Body& body) { return kit::symbol(names::kBodyTypes, int(body.GetType())); }

void set_body_type(nolvek_vm*, b2Body& body, nolvek_value v) {
  int kind = kit::choice(v, names::kBodyTypes, kit::message::symbol_expected, names::kUnknownBodyType);
  // A new type ends the body's contacts, like switching it off; a handler
  // may ask for the body's own end meanwhile.
  bool changed = world_of_body(body).reportingChange([&] {
    body.SetType(b2BodyType(kind));
    b2compat::keep_positive_mass(body);
  });
  if (!changed) kit::refuse(names::kWorldLocked);
}

nolvek_method_def body_methods[] = {
    kit::constructor<body_key, change_at_point<apply_force>>("applyForce"),
    kit::constructor<body_key, change_number<apply_torque>>("applyTorque"),
    kit::constructor<body_key, vector_query<position>>("getPosition"),
    kit::constructor<body_key, change_vector<set_position>>("setPosition"),
    kit::constructor<body_key, number_query<angle>>("getAngle"),
    kit::constructor<body_key, change_number<set_angle>>("setAngle"),
    kit::constructor<body_key, set_transform>("setTransform"),
    kit::constructor<body_key, vector_query<local_center>>("getLocalCenter"),
    kit::constructor<body_key, vector_of_point<local_point>>("getLocalPoint"),
    kit::constructor<body_key, vector_of_point<local_vector>>("getLocalVector"),
    kit::constructor<body_key, number_query<mass>>("getMass"),
    kit::constructor<body_key, number_query<inertia>>("getInertia"),
    kit::constructor<body_key, vector_query<world_center>>("getWorldCenter"),
    kit::constructor<body_key, vector_of_point<world_point>>("getWorldPoint"),
    kit::constructor<body_key, vector_of_point<world_vector>>("getWorldVector"),
    kit::constructor<body_key, change_at_point<apply_linear_impulse>>("applyLinearImpulse"),
    kit::constructor<body_key, change_number<apply_angular_impulse>>("applyAngularImpulse"),
    kit::constructor<body_key, change_vector<set_linear_velocity>>("setLinearVelocity"),
    kit::constructor<body_key, vector_query<linear_velocity>>("getLinearVelocity"),
    kit::constructor<body_key, change_number<set_linear_damping>>("setLinearDamping"),
    kit::constructor<body_key, number_query<linear_damping>>("getLinearDamping"),
    kit::constructor<body_key, change_number<set_angular_damping>>("setAngularDamping"),
    kit::constructor<body_key, number_query<angular_damping>>("getAngularDamping"),
    kit::constructor<body_key, vector_of_point<velocity_at_local>>("getLinearVelocityFromLocalPoint"),
    kit::constructor<body_key, vector_of_point<velocity_at_world>>("getLinearVelocityFromWorldPoint"),
    kit::end_methods(),
};

nolvek_prop_def body_properties[] = {
    kit::property<body_key, get_body_type, set_body_type>("bodyType"),
    kit::property<body_key, flag_getter<is_fixed_rotation>, flag_setter<set_fixed_rotation>>("fixedRotation"),
    kit::property<body_key, flag_getter<is_bullet>, flag_setter<set_bullet>>("bullet"),
    kit::property<body_key, flag_getter<is_awake>, flag_setter<set_awake>>("awake"),
    kit::property<body_key, flag_getter<is_active>, flag_setter<set_active>>("active"),
    kit::property<body_key, flag_getter<is_sleeping_allowed>, flag_setter<set_sleeping_allowed>>("sleepingAllowed"),
    kit::end_properties(),
};

}  // namespace

const nolvek_class_def b2body_class{.name = "b2Body",
                                   .methods = body_methods,
                                   .properties = body_properties,
                                   .key = &physics_binding::body_key};
