// The script class b2Contact: a contact handed to a world's contact
// handler. It reaches its contact only during the handler call that made
// it (physics/contact_events.h); otherwise, and for an object a script made
// itself, every member answers null and every setter does nothing. No
// member raises an error of its own.
#include "physics/box2d_module.h"
#include "physics/contact_events.h"
#include "physics/physics_binding.h"

namespace {

using namespace physics_binding;

b2Contact* contact_arg(nolvek_vm* vm) {
  nolvek_value self = 0;
  nolvek::args(vm).read_value(self);
  return liveContact(self);
}

template <b2Fixture* (*Fixture)(b2Contact&)>
nolvek_value body_of_fixture(nolvek_vm* vm) {
  b2Contact* contact = contact_arg(vm);
  b2Fixture* fixture = contact ? Fixture(*contact) : nullptr;
  return fixture ? bodyObject(fixture->GetBody()) : nolvek::make_null();
}

nolvek_value contact_next(nolvek_vm* vm) {
  b2Contact* contact = contact_arg(vm);
  b2Contact* next = contact ? contact->GetNext() : nullptr;
  return next ? newContactObject(vm, next) : nolvek::make_null();
}

nolvek_value get_enabled(nolvek_vm*, nolvek_value self) {
  b2Contact* c = liveContact(self);
  return c ? nolvek::make_bool(c->IsEnabled()) : nolvek::make_null();
}

void set_enabled(nolvek_vm*, nolvek_value self, nolvek_value v) {
  if (b2Contact* c = liveContact(self)) c->SetEnabled(nolvek::value_is_true(v));
}

nolvek_value get_touching(nolvek_vm*, nolvek_value self) {
  b2Contact* c = liveContact(self);
  return c ? nolvek::make_bool(c->IsTouching()) : nolvek::make_null();
}

// Fixture A or B of a live contact, or null.
template <b2Fixture* (*Fixture)(b2Contact&)>
b2Fixture* fixture_of(nolvek_value self) {
  b2Contact* c = liveContact(self);
  return c ? Fixture(*c) : nullptr;
}

template <b2Fixture* (*Fixture)(b2Contact&), float (b2Fixture::*Get)() const>
nolvek_value fixture_number(nolvek_vm*, nolvek_value self) {
  b2Fixture* f = fixture_of<Fixture>(self);
  return f ? float_result((f->*Get)()) : nolvek::make_null();
}

void density(b2Fixture& f, float v) { b2compat::set_density(f, v); }
void friction(b2Fixture& f, float v) { b2compat::set_friction(f, v); }
void restitution(b2Fixture& f, float v) { b2compat::set_restitution(f, v); }

template <b2Fixture* (*Fixture)(b2Contact&), void (*Set)(b2Fixture&, float)>
void set_fixture_number(nolvek_vm*, nolvek_value self, nolvek_value v) {
  if (b2Fixture* f = fixture_of<Fixture>(self)) Set(*f, narrow(nolvek::value_to_float(v, 0)));
}

b2Fixture* A(b2Contact& c) { return c.GetFixtureA(); }
b2Fixture* B(b2Contact& c) { return c.GetFixtureB(); }

nolvek_method_def contact_methods[] = {
    nolvek::method("getNext", guarded<contact_next>),
    nolvek::method("getBodyA", guarded<body_of_fixture<A>>),
    nolvek::method("getBodyB", guarded<body_of_fixture<B>>),
    nolvek::end_methods(),
};

nolvek_prop_def contact_properties[] = {
    nolvek::property("enabled", get_enabled, set_enabled),
    nolvek::property("isTouching", get_touching),
    nolvek::property("densityA", fixture_number<A, &b2Fixture::GetDensity>, set_fixture_number<A, density>),
    nolvek::property("frictionA", fixture_number<A, &b2Fixture::GetFriction>, set_fixture_number<A, friction>),
    nolvek::property("restitutionA", fixture_number<A, &b2Fixture::GetRestitution>,
                     set_fixture_number<A, restitution>),
    nolvek::property("densityB", fixture_number<B, &b2Fixture::GetDensity>, set_fixture_number<B, density>),
    nolvek::property("frictionB", fixture_number<B, &b2Fixture::GetFriction>, set_fixture_number<B, friction>),
    nolvek::property("restitutionB", fixture_number<B, &b2Fixture::GetRestitution>,
                     set_fixture_number<B, restitution>),
    nolvek::end_properties(),
};

}  // namespace

const nolvek_class_def b2contact_class = {"b2Contact", contact_methods, contact_properties, nullptr, nullptr, nullptr,
                                          finalizeContact, nullptr, nullptr, nullptr, 0};
