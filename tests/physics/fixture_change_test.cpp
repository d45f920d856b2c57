// A fixture's new friction or restitution is mixed into the contacts it has
// already (the library mixes them only when a contact begins), whichever
// side of the contact, A or B, the fixture is on; a contact of other
// fixtures keeps its mix.
#include <algorithm>

#include "joint_test_world.h"
#include "physics/box2d_compat.h"

namespace {

struct FixtureChange : joint_test_world {
  b2Body* ground = box(b2_staticBody, {0, 0}, 5);
  b2Body* resting = ball(b2_dynamicBody, {-2, 5.5f});
  b2Body* other = ball(b2_dynamicBody, {2, 5.5f});

  // The contact between the ground and the body, once they touch.
  b2Contact* contact_of(b2Body* body) {
    for (int i = 0; i < 60; ++i) {
      for (b2ContactEdge* e = body->GetContactList(); e; e = e->next)
        if (e->other == ground && e->contact->IsTouching()) return e->contact;
      step();
    }
    return nullptr;
  }
};

TEST_F(FixtureChange, EitherSideReachesItsContacts) {
  b2Contact* c = contact_of(resting);
  b2Contact* untouched = contact_of(other);
  ASSERT_TRUE(c && untouched);
  float other_friction = untouched->GetFriction(), other_restitution = untouched->GetRestitution();
  for (b2Fixture* f : {c->GetFixtureA(), c->GetFixtureB()}) {
    b2Fixture* partner = f == c->GetFixtureA() ? c->GetFixtureB() : c->GetFixtureA();
    float friction = f == c->GetFixtureA() ? 0.64f : 0.25f, restitution = f == c->GetFixtureA() ? 0.75f : 0.875f;
    b2compat::set_friction(*f, friction);
    EXPECT_FLOAT_EQ(c->GetFriction(), b2MixFriction(friction, partner->GetFriction()));
    b2compat::set_restitution(*f, restitution);
    EXPECT_FLOAT_EQ(c->GetRestitution(), std::max(restitution, partner->GetRestitution()));
  }
  // The ground is in the other ball's contact too: it got the ground's new
  // numbers, while the other ball's fixture kept its own.
  b2Fixture* ground_fixture = ground->GetFixtureList();
  b2Fixture* other_fixture = other->GetFixtureList();
  EXPECT_FLOAT_EQ(untouched->GetFriction(), b2MixFriction(ground_fixture->GetFriction(), other_fixture->GetFriction()));
  EXPECT_FLOAT_EQ(untouched->GetRestitution(),
                  std::max(ground_fixture->GetRestitution(), other_fixture->GetRestitution()));
  EXPECT_NE(untouched->GetFriction(), other_friction);
  EXPECT_NE(untouched->GetRestitution(), other_restitution);
}

}  // namespace
