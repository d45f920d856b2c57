#include "physics/box2d_compat.h"

namespace b2compat {

namespace {

// Each contact of the fixture's body that involves the fixture.
template <class F>
void for_fixture_contacts(b2Fixture& fixture, F each) {
  for (b2ContactEdge* edge = fixture.GetBody()->GetContactList(); edge; edge = edge->next) {
    b2Contact* c = edge->contact;
    if (c->GetFixtureA() == &fixture || c->GetFixtureB() == &fixture) each(*c);
  }
}

}  // namespace

void set_friction(b2Fixture& fixture, float friction) {
  fixture.SetFriction(friction);
  for_fixture_contacts(fixture, [](b2Contact& c) { c.ResetFriction(); });
}

void set_restitution(b2Fixture& fixture, float restitution) {
  fixture.SetRestitution(restitution);
  for_fixture_contacts(fixture, [](b2Contact& c) { c.ResetRestitution(); });
}

bool set_density(b2Fixture& fixture, float density) {
  if (!std::isfinite(density) || density < 0 || !mass_is_sound(*fixture.GetShape(), density)) return false;
  fixture.SetDensity(density);
  return true;
}

namespace {

// The polygon's area as the library's mass computation sums it.
float polygon_area(const b2PolygonShape& polygon) {
  float area = 0;
  b2Vec2 s = polygon.m_vertices[0];
  for (int32 i = 0; i < polygon.m_count; ++i) {
    b2Vec2 e1 = polygon.m_vertices[i] - s;
    b2Vec2 e2 = i + 1 < polygon.m_count ? polygon.m_vertices[i + 1] - s : polygon.m_vertices[0] - s;
    area += 0.5f * b2Cross(e1, e2);
  }
  return area;
}

}  // namespace

bool mass_is_sound(const b2Shape& shape, float density) {
  if (density == 0) return true;  // the library computes no mass then
  if (!std::isfinite(density)) return false;
  if (shape.GetType() == b2Shape::e_polygon && !(polygon_area(static_cast<const b2PolygonShape&>(shape)) > b2_epsilon))
    return false;
  b2MassData mass;
  shape.ComputeMass(&mass, density);
  if (!std::isfinite(mass.mass) || !std::isfinite(mass.I)) return false;
  if (!(mass.mass > 0) || !(mass.I > 0)) return true;  // the library skips the inertia then
  // The body's own sums, in the library's order.
  b2Vec2 center = mass.mass * mass.center;
  center *= 1.0f / mass.mass;
  float inertia = mass.I - mass.mass * b2Dot(center, center);
  return inertia > 0;
}

void keep_positive_mass(b2Body& body) {
  if (body.GetType() != b2_dynamicBody || body.GetMass() > 0 || body.GetWorld()->IsLocked()) return;
  b2MassData mass;
  mass.mass = 1;
  mass.center = body.GetLocalCenter();
  mass.I = 0;
  body.SetMassData(&mass);
}

}  // namespace b2compat
