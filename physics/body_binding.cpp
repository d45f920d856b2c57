// The script class b2Body: one rigid body of a world. Objects come only from
// b2World.createBody; each member reads its numbers, checks that the object
// still holds its body, and makes one library call. Numbers that change the
// body must be finite (the library asserts on the others); changes that the
// library refuses while the world steps are skipped or refused here first.
#include "physics/box2d_module.h"
#include "physics/physics_binding.h"
#include "physics/physics_names.h"

namespace {

using namespace physics_binding;
namespace names = physics_names;

// `this`, N numbers and the body they are for.
template <size_t N>
struct body_call {
  nolvek_value self = 0;
  double a[N ? N : 1] = {};
  b2Body* body = nullptr;

  // Reads the call; false after an error (reader, disposed or a number
  // that is not finite when `finite` is asked for).
  bool read(nolvek_vm* vm, bool finite) {
    nolvek::args in(vm);
    in.read_value(self).skip();
    for (size_t i = 0; i < N; ++i) in.read_float(a[i]);
    body = body_of(vm, self);
    if (!body) return false;
    for (size_t i = 0; finite && i < N; ++i)
      if (!finite_or_fail(vm, {a[i]})) return false;
    return true;
  }
  b2Vec2 vec(size_t i) const { return b2Vec2(narrow(a[i]), narrow(a[i + 1])); }
};

PhysicsWorld& world_of_body(const b2Body& body) {
  return *static_cast<PhysicsWorld*>(const_cast<b2World*>(body.GetWorld()));
}

// ---- members by shape ----

template <b2Vec2 (*Query)(const b2Body&)>
nolvek_value vector_query(nolvek_vm* vm) {
  body_call<0> c;
  if (!c.read(vm, false)) return nolvek::make_undefined();
  return two_results(vm, Query(*c.body));
}

template <b2Vec2 (*Query)(const b2Body&, b2Vec2)>
nolvek_value vector_of_point(nolvek_vm* vm) {
  body_call<2> c;
  if (!c.read(vm, false)) return nolvek::make_undefined();
  return two_results(vm, Query(*c.body, c.vec(0)));
}

template <float (*Query)(const b2Body&)>
nolvek_value number_query(nolvek_vm* vm) {
  body_call<0> c;
  if (!c.read(vm, false)) return nolvek::make_undefined();
  return float_result(Query(*c.body));
}

template <void (*Change)(b2Body&, float)>
nolvek_value change_number(nolvek_vm* vm) {
  body_call<1> c;
  if (!c.read(vm, true)) return nolvek::make_undefined();
  Change(*c.body, narrow(c.a[0]));
  return c.self;
}

template <void (*Change)(b2Body&, b2Vec2)>
nolvek_value change_vector(nolvek_vm* vm) {
  body_call<2> c;
  if (!c.read(vm, true)) return nolvek::make_undefined();
  Change(*c.body, c.vec(0));
  return c.self;
}

template <void (*Change)(b2Body&, b2Vec2, b2Vec2)>
nolvek_value change_at_point(nolvek_vm* vm) {
  body_call<4> c;
  if (!c.read(vm, true)) return nolvek::make_undefined();
  Change(*c.body, c.vec(0), c.vec(2));
  return c.self;
}

// The library leaves a body where it is while its world steps (and 2.4
// asserts): the older library's silence is kept.
void place(b2Body& body, b2Vec2 position, float angle) {
  if (world_of_body(body).stepping()) return;
  body.SetTransform(position, angle);
}

nolvek_value set_transform(nolvek_vm* vm) {
  body_call<3> c;
  if (!c.read(vm, true)) return nolvek::make_undefined();
  place(*c.body, c.vec(0), narrow(c.a[2]));
  return c.self;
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
nolvek_value flag_getter(nolvek_vm* vm, nolvek_value self) {
  b2Body* body = body_of(vm, self);
  return body ? nolvek::make_bool(Get(*body)) : nolvek::make_undefined();
}

template <void (*Set)(nolvek_vm*, b2Body&, bool)>
void flag_setter(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  if (b2Body* body = body_of(vm, self)) Set(vm, *body, nolvek::value_is_true(v));
}

bool is_fixed_rotation(const b2Body& b) { return b.IsFixedRotation(); }
bool is_bullet(const b2Body& b) { return b.IsBullet(); }
bool is_awake(const b2Body& b) { return b.IsAwake(); }
bool is_active(const b2Body& b) { return b2compat::is_active(b); }
bool is_sleeping_allowed(const b2Body& b) { return b.IsSleepingAllowed(); }

void set_fixed_rotation(nolvek_vm*, b2Body& b, bool on) {
  b.SetFixedRotation(on);
  b2compat::keep_positive_mass(b);
}
void set_bullet(nolvek_vm*, b2Body& b, bool on) { b.SetBullet(on); }
void set_awake(nolvek_vm*, b2Body& b, bool on) { b.SetAwake(on); }
void set_sleeping_allowed(nolvek_vm*, b2Body& b, bool on) { b.SetSleepingAllowed(on); }
// Switching a body off ends its contacts: never while the world steps or a
// teardown walks contacts.
void set_active(nolvek_vm* vm, b2Body& b, bool on) {
  if (world_of_body(b).locked()) {
    fail(vm, names::kWorldLocked);
    return;
  }
  b2compat::set_active(b, on);
}

nolvek_value get_body_type(nolvek_vm* vm, nolvek_value self) {
  b2Body* body = body_of(vm, self);
  return body ? graphics_binding::symbol_of(names::kBodyTypes, int(body->GetType())) : nolvek::make_undefined();
}

void set_body_type(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  if (!nolvek::value_is_symbol(v)) {
    fail(vm, names::kSymbolExpected);
    return;
  }
  b2Body* body = body_of(vm, self);
  if (!body) return;
  int kind = graphics_binding::symbol_choice(vm, v, names::kBodyTypes, names::kSymbolExpected, names::kUnknownBodyType);
  if (kind < 0) return;
  // A new type ends the body's contacts, like switching it off.
  if (world_of_body(*body).locked()) {
    fail(vm, names::kWorldLocked);
    return;
  }
  body->SetType(b2BodyType(kind));
  b2compat::keep_positive_mass(*body);
}

nolvek_method_def body_methods[] = {
    nolvek::method("applyForce", guarded<change_at_point<apply_force>>),
    nolvek::method("applyTorque", guarded<change_number<apply_torque>>),
    nolvek::method("getPosition", guarded<vector_query<position>>),
    nolvek::method("setPosition", guarded<change_vector<set_position>>),
    nolvek::method("getAngle", guarded<number_query<angle>>),
    nolvek::method("setAngle", guarded<change_number<set_angle>>),
    nolvek::method("setTransform", guarded<set_transform>),
    nolvek::method("getLocalCenter", guarded<vector_query<local_center>>),
    nolvek::method("getLocalPoint", guarded<vector_of_point<local_point>>),
    nolvek::method("getLocalVector", guarded<vector_of_point<local_vector>>),
    nolvek::method("getMass", guarded<number_query<mass>>),
    nolvek::method("getInertia", guarded<number_query<inertia>>),
    nolvek::method("getWorldCenter", guarded<vector_query<world_center>>),
    nolvek::method("getWorldPoint", guarded<vector_of_point<world_point>>),
    nolvek::method("getWorldVector", guarded<vector_of_point<world_vector>>),
    nolvek::method("applyLinearImpulse", guarded<change_at_point<apply_linear_impulse>>),
    nolvek::method("applyAngularImpulse", guarded<change_number<apply_angular_impulse>>),
    nolvek::method("setLinearVelocity", guarded<change_vector<set_linear_velocity>>),
    nolvek::method("getLinearVelocity", guarded<vector_query<linear_velocity>>),
    nolvek::method("setLinearDamping", guarded<change_number<set_linear_damping>>),
    nolvek::method("getLinearDamping", guarded<number_query<linear_damping>>),
    nolvek::method("setAngularDamping", guarded<change_number<set_angular_damping>>),
    nolvek::method("getAngularDamping", guarded<number_query<angular_damping>>),
    nolvek::method("getLinearVelocityFromLocalPoint", guarded<vector_of_point<velocity_at_local>>),
    nolvek::method("getLinearVelocityFromWorldPoint", guarded<vector_of_point<velocity_at_world>>),
    nolvek::end_methods(),
};

nolvek_prop_def body_properties[] = {
    nolvek::property("bodyType", get_body_type, set_body_type),
    nolvek::property("fixedRotation", flag_getter<is_fixed_rotation>, flag_setter<set_fixed_rotation>),
    nolvek::property("bullet", flag_getter<is_bullet>, flag_setter<set_bullet>),
    nolvek::property("awake", flag_getter<is_awake>, flag_setter<set_awake>),
    nolvek::property("active", flag_getter<is_active>, flag_setter<set_active>),
    nolvek::property("sleepingAllowed", flag_getter<is_sleeping_allowed>, flag_setter<set_sleeping_allowed>),
    nolvek::end_properties(),
};

}  // namespace

const nolvek_class_def b2body_class = {"b2Body", body_methods, body_properties, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, 0};
