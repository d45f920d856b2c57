#pragma once
// The one door to Box2D. Scripts were written against the library's older
// interface; Debian ships 2.4, whose names, defaults and arguments drifted.
// Every file of the physics module includes Box2D through this header, and
// every call whose meaning differs between the two goes through one of the
// helpers below, so the drift is handled in one place:
//
// - a world takes its gravity only; sleeping is switched afterwards (2.4
//   allows it by default, scripts expect the flag they passed);
// - forces and impulses always wake the body (2.4 asks; the older library
//   always did);
// - "active" is 2.4's "enabled";
// - a dynamic body without mass weighs 1, as it did (2.4 leaves it at 0);
// - user data is a pointer-sized integer (bodies and joints carry their
//   link objects there);
// - friction and restitution are mixed once per contact in 2.4: changing a
//   fixture re-mixes the contacts it already has, so the change reaches
//   every later solve as it did before;
// - 2.4 asserts (and Debian's build keeps the assertions) where the older
//   library let a call through: densities and shapes whose mass data it
//   would abort on are refused here; the lock checks live with the world
//   (physics_world.h).
#include <box2d/box2d.h>

#include <cmath>

namespace b2compat {

// The world as the older constructor made it: gravity and the sleep flag.
inline void set_sleeping(b2World& world, bool doSleep) { world.SetAllowSleeping(doSleep); }

inline void apply_force(b2Body& body, b2Vec2 force, b2Vec2 point) { body.ApplyForce(force, point, true); }
inline void apply_torque(b2Body& body, float torque) { body.ApplyTorque(torque, true); }
inline void apply_linear_impulse(b2Body& body, b2Vec2 impulse, b2Vec2 point) {
  body.ApplyLinearImpulse(impulse, point, true);
}
inline void apply_angular_impulse(b2Body& body, float impulse) { body.ApplyAngularImpulse(impulse, true); }

inline bool is_active(const b2Body& body) { return body.IsEnabled(); }
// The caller has checked that the world may change (SetEnabled asserts on
// a locked world and ends the body's contacts).
inline void set_active(b2Body& body, bool on) { body.SetEnabled(on); }

// The link object kept in a body's or a joint's user data, or null.
template <class T>
T* body_link(const b2Body& body) {
  return reinterpret_cast<T*>(const_cast<b2Body&>(body).GetUserData().pointer);
}
inline void set_body_link(b2Body& body, void* link) { body.GetUserData().pointer = reinterpret_cast<uintptr_t>(link); }
template <class T>
T* joint_link(const b2Joint& joint) {
  return reinterpret_cast<T*>(const_cast<b2Joint&>(joint).GetUserData().pointer);
}
inline void set_joint_link(b2Joint& joint, void* link) {
  joint.GetUserData().pointer = reinterpret_cast<uintptr_t>(link);
}

// Fixture settings that every later contact of the fixture sees.
void set_friction(b2Fixture& fixture, float friction);
void set_restitution(b2Fixture& fixture, float restitution);
// False, with nothing changed, for a density 2.4 would assert on.
bool set_density(b2Fixture& fixture, float density);

// Whether a body whose one fixture has this shape and density gets mass
// data the library accepts: a polygon with density needs an area, and the
// inertia about the centre of mass must stay positive in float (a tiny box
// far from the body origin cancels to zero). The library asserts on both.
bool mass_is_sound(const b2Shape& shape, float density);

// A dynamic body whose fixtures give it no mass gets the unit mass the
// older library gave it (2.4 leaves it at zero, and such a body ignores
// gravity). Call after anything that recomputes the mass; skipped while
// the world is locked, where the library refuses to set mass data.
void keep_positive_mass(b2Body& body);

}  // namespace b2compat
