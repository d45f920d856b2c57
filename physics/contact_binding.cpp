// The script class b2Contact: a contact handed to a world's contact
// handler. It reaches its contact only during the handler call that made
// it (physics/contact_events.h); otherwise, and for an object a script made
// itself, every member answers null and every setter does nothing. No
// member raises an error of its own; a receiver that is no b2Contact is
// refused with "Disposed object exception".
#include "physics/box2d_module.h"
#include "physics/contact_events.h"
#include "physics/physics_binding.h"

namespace {

using namespace physics_binding;

template <b2Fixture* (*Fixture)(b2Contact&)>
nolvek_value body_of_fixture(kit::call& c) {
  b2Contact* contact = liveContact(c.self());
  b2Fixture* fixture = contact ? Fixture(*contact) : nullptr;
  return fixture ? bodyObject(fixture->GetBody()) : nolvek::make_null();
}

nolvek_value contact_next(kit::call& c) {
  b2Contact* contact = liveContact(c.self());
  b2Contact* next = contact ? contact->GetNext() : nullptr;
  return next ? newContactObject(c.vm(), next) : nolvek::make_null();
}

nolvek_value get_enabled(nolvek_vm*, void* native) {
  b2Contact* c = liveContactOf(native);
  return c ? nolvek::make_bool(c->IsEnabled()) : nolvek::make_null();
}

void set_enabled(nolvek_vm*, void* native, nolvek_value v) {
  if (b2Contact* c = liveContactOf(native)) c->SetEnabled(nolvek::value_is_true(v));
}

nolvek_value get_touching(nolvek_vm*, void* native) {
  b2Contact* c = liveContactOf(native);
  return c ? nolvek::make_bool(c->IsTouching()) : nolvek::make_null();
}

// Fixture A or B of a live contact, or null.
template <b2Fixture* (*Fixture)(b2Contact&)>
b2Fixture* fixture_of(void* native) {
  b2Contact* c = liveContactOf(native);
  return c ? Fixture(*c) : nullptr;
}

template <b2Fixture* (*Fixture)(b2Contact&), float (b2Fixture::*Get)() const>
nolvek_value fixture_number(nolvek_vm*, void* native) {
  b2Fixture* f = fixture_of<Fixture>(native);
  return f ? float_result((f->*Get)()) : nolvek::make_null();
}

void density(b2Fixture& f, float v) { b2compat::set_density(f, v); }
void friction(b2Fixture& f, float v) { b2compat::set_friction(f, v); }
void restitution(b2Fixture& f, float v) { b2compat::set_restitution(f, v); }

template <b2Fixture* (*Fixture)(b2Contact&), void (*Set)(b2Fixture&, float)>
void set_fixture_number(nolvek_vm*, void* native, nolvek_value v) {
  if (b2Fixture* f = fixture_of<Fixture>(native)) Set(*f, narrow(nolvek::value_to_float(v, 0)));
}

b2Fixture* A(b2Contact& c) { return c.GetFixtureA(); }
b2Fixture* B(b2Contact& c) { return c.GetFixtureB(); }

template <b2Fixture* (*Fixture)(b2Contact&), float (b2Fixture::*Get)() const, void (*Set)(b2Fixture&, float)>
constexpr nolvek_prop_def fixture_property(const char* name) {
  return kit::instance_property<contact_key, fixture_number<Fixture, Get>, set_fixture_number<Fixture, Set>>(name);
}

// Members answer for objects whose contact has gone as well: the kit's
// instance builders check the class and leave the contact to liveContact
// (the properties answer on the class itself too).
nolvek_method_def contact_methods[] = {
    kit::constructor<contact_key, contact_next>("getNext"),
    kit::constructor<contact_key, body_of_fixture<A>>("getBodyA"),
    kit::constructor<contact_key, body_of_fixture<B>>("getBodyB"),
    kit::end_methods(),
};

nolvek_prop_def contact_properties[] = {
    kit::instance_property<contact_key, get_enabled, set_enabled>("enabled"),
    kit::instance_property<contact_key, get_touching>("isTouching"),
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
