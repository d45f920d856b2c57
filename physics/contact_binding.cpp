// The script class b2Contact: a contact handed to a world's contact
// handler. It reaches its contact only during the handler call that made
// it (physics/contact_events.h); otherwise, and for an object a script made
// itself, every member answers null and every setter does nothing. No
// member raises an error of its own; a receiver that is no b2Contact (the
// class value b2Contact too) is refused with "Disposed object exception".
#include <type_traits>

#include "physics/box2d_module.h"
#include "physics/contact_events.h"
#include "physics/physics_binding.h"

namespace {

using namespace physics_binding;

// Each member reaches the contact through what its object holds; the kit's
// instance builders refuse every receiver that is no b2Contact (the class
// b2Contact itself too) and hand over null for an object holding nothing.
template <nolvek_value (*F)(kit::call&, b2Contact*)>
nolvek_value on_contact(kit::call& c, contact_ref* ref) {
  return F(c, liveContact(ref));
}
template <nolvek_value (*Get)(b2Contact*)>
nolvek_value get_on_contact(nolvek_vm*, contact_ref* ref) {
  return Get(liveContact(ref));
}
template <void (*Set)(b2Contact*, nolvek_value)>
void set_on_contact(nolvek_vm*, contact_ref* ref, nolvek_value v) {
  Set(liveContact(ref), v);
}
template <nolvek_value (*F)(kit::call&, b2Contact*)>
constexpr nolvek_method_def contact_method(const char* name) {
  return kit::instance_method<contact_key, on_contact<F>>(name);
}
template <nolvek_value (*Get)(b2Contact*), auto Set = nullptr>
constexpr nolvek_prop_def contact_property(const char* name) {
  if constexpr (std::is_same_v<decltype(Set), std::nullptr_t>)
    return kit::instance_property<contact_key, get_on_contact<Get>>(name);
  else
    return kit::instance_property<contact_key, get_on_contact<Get>, set_on_contact<Set>>(name);
}

template <b2Fixture* (*Fixture)(b2Contact&)>
nolvek_value body_of_fixture(kit::call&, b2Contact* contact) {
  b2Fixture* fixture = contact ? Fixture(*contact) : nullptr;
  return fixture ? bodyObject(fixture->GetBody()) : nolvek::make_null();
}

nolvek_value contact_next(kit::call& c, b2Contact* contact) {
  b2Contact* next = contact ? contact->GetNext() : nullptr;
  return next ? newContactObject(c.vm(), next) : nolvek::make_null();
}

nolvek_value get_enabled(b2Contact* c) { return c ? nolvek::make_bool(c->IsEnabled()) : nolvek::make_null(); }
void set_enabled(b2Contact* c, nolvek_value v) {
  if (c) c->SetEnabled(nolvek::value_is_true(v));
}
nolvek_value get_touching(b2Contact* c) { return c ? nolvek::make_bool(c->IsTouching()) : nolvek::make_null(); }

template <b2Fixture* (*Fixture)(b2Contact&), float (b2Fixture::*Get)() const>
nolvek_value fixture_number(b2Contact* c) {
  b2Fixture* f = c ? Fixture(*c) : nullptr;
  return f ? float_result((f->*Get)()) : nolvek::make_null();
}

void density(b2Fixture& f, float v) { b2compat::set_density(f, v); }
void friction(b2Fixture& f, float v) { b2compat::set_friction(f, v); }
void restitution(b2Fixture& f, float v) { b2compat::set_restitution(f, v); }

template <b2Fixture* (*Fixture)(b2Contact&), void (*Set)(b2Fixture&, float)>
void set_fixture_number(b2Contact* c, nolvek_value v) {
  if (b2Fixture* f = c ? Fixture(*c) : nullptr) Set(*f, narrow(nolvek::value_to_float(v, 0)));
}

b2Fixture* A(b2Contact& c) { return c.GetFixtureA(); }
b2Fixture* B(b2Contact& c) { return c.GetFixtureB(); }

template <b2Fixture* (*Fixture)(b2Contact&), float (b2Fixture::*Get)() const, void (*Set)(b2Fixture&, float)>
constexpr nolvek_prop_def fixture_property(const char* name) {
  return contact_property<fixture_number<Fixture, Get>, set_fixture_number<Fixture, Set>>(name);
}

nolvek_method_def contact_methods[] = {
    contact_method<contact_next>("getNext"),
    contact_method<body_of_fixture<A>>("getBodyA"),
    contact_method<body_of_fixture<B>>("getBodyB"),
    kit::end_methods(),
};

nolvek_prop_def contact_properties[] = {
    contact_property<get_enabled, set_enabled>("enabled"),
    contact_property<get_touching>("isTouching"),
    fixture_property<A, &b2Fixture::GetDensity, density>("densityA"),
    fixture_property<A, &b2Fixture::GetFriction, friction>("frictionA"),
    fixture_property<A, &b2Fixture::GetRestitution, restitution>("restitutionA"),
    fixture_property<B, &b2Fixture::GetDensity, density>("densityB"),
    fixture_property<B, &b2Fixture::GetFriction, friction>("frictionB"),
    fixture_property<B, &b2Fixture::GetRestitution, restitution>("restitutionB"),
    kit::end_properties(),
};

}  // namespace

const nolvek_class_def b2contact_class{.name = "b2Contact",
                                      .methods = contact_methods,
                                      .properties = contact_properties,
                                      .finalizer = finalizeContact,
                                      .key = &physics_binding::contact_key};
