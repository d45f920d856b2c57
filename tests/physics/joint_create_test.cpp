// Joints made from the older interface's options over Box2D 2.4.
#include <cmath>
#include <functional>

#include "../case_name.h"
#include "joint_test_world.h"
#include "physics/joint_members.h"

namespace {

using Creation = joint_test_world;

TEST_F(Creation, RevoluteTakesItsMotorAndLimitsFromTheOptions) {
  b2Body* ground = box(b2_staticBody, {0, 0});
  b2Body* wheel = ball(b2_dynamicBody, {0, 2});
  revolute_options o;
  o.enableMotor = true;
  o.motorSpeed = 2;
  o.maxMotorTorque = 50;
  o.lowerAngle = -0.25f;
  o.upperAngle = 0.5f;
  // The options carry an angle range but leave enableLimit alone: the range must reach the joint
  // while the limit itself stays off.
  b2JointEx* ex = keep(create_revolute_joint(world.get(), ground, wheel, {0, 2}, o, false));
  ASSERT_TRUE(ex && ex->joint());
  auto* j = ex->as<b2RevoluteJoint>();
  EXPECT_TRUE(j->IsMotorEnabled());
  EXPECT_FLOAT_EQ(j->GetMotorSpeed(), 2);
  EXPECT_FLOAT_EQ(j->GetMaxMotorTorque(), 50);
  EXPECT_FLOAT_EQ(j->GetLowerLimit(), -0.25f);
  EXPECT_FLOAT_EQ(j->GetUpperLimit(), 0.5f);
  EXPECT_FALSE(j->IsLimitEnabled());
  EXPECT_FALSE(j->GetCollideConnected());
  EXPECT_EQ(world->GetJointCount(), 1);
}

TEST_F(Creation, DistanceIsTheAnchorsDistanceUnlessALengthIsGiven) {
  b2Body* a = box(b2_dynamicBody, {0, 0});
  b2Body* b = box(b2_dynamicBody, {3, 4});
  b2JointEx* measured = keep(create_distance_joint(world.get(), a, b, {0, 0}, {3, 4}, {}, false));
  distance_options o;
  o.hasLength = true;
  o.length = 2;
  b2JointEx* given = keep(create_distance_joint(world.get(), a, b, {0, 0}, {3, 4}, o, true));
  // The anchors (0, 0) and (3, 4) are sqrt(9 + 16) = 5 apart; the second joint has the same
  // anchors, but its given length of 2 wins.
  EXPECT_FLOAT_EQ(joint_get(*measured, joint_number::length), 5);
  EXPECT_FLOAT_EQ(joint_get(*given, joint_number::length), 2);
  EXPECT_TRUE(given->joint()->GetCollideConnected());
  // Without a spring the joint is rigid: Box2D 2.4 needs its range closed.
  auto* d = given->as<b2DistanceJoint>();
  EXPECT_FLOAT_EQ(d->GetMinLength(), 2);
  EXPECT_FLOAT_EQ(d->GetMaxLength(), 2);
}

TEST_F(Creation, ASpringOpensTheDistanceRangeAndKeepsItsFrequency) {
  b2Body* a = box(b2_staticBody, {0, 0});
  b2Body* b = box(b2_dynamicBody, {0, -3});
  distance_options o;
  o.frequencyHz = 2;
  o.dampingRatio = 0.5f;
  b2JointEx* ex = keep(create_distance_joint(world.get(), a, b, {0, 0}, {0, -3}, o, false));
  auto* d = ex->as<b2DistanceJoint>();
  EXPECT_LT(d->GetMinLength(), d->GetMaxLength());
  // Angular frequency is 2 * pi * 2 Hz, about 12.57. Box2D 2.4 takes stiffness m * omega^2 and
  // damping 2 * m * ratio * omega; the other body is static, so m is the mass of b alone.
  float omega = 2 * b2_pi * 2;
  EXPECT_NEAR(d->GetStiffness(), b->GetMass() * omega * omega, 1e-3);
  EXPECT_NEAR(d->GetDamping(), 2 * b->GetMass() * 0.5f * omega, 1e-3);
  // Box2D 2.4 joints hold stiffness and damping, not a frequency, so these two numbers must come
  // back from the joint's record.
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::frequencyHz), 2);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::dampingRatio), 0.5f);
  // The body hangs below its rest length on the spring, which a rigid joint would not allow.
  step(60);
  // At rest the spring stretches by gravity / omega^2, whatever the mass; under a gravity of 10
  // that is 10 / 157.9, about 0.063, just over the 0.05 asked for here.
  EXPECT_GT(d->GetCurrentLength(), 3.05f);
}

TEST_F(Creation, PrismaticKeepsTheGivenReferenceAngle) {
  b2Body* a = box(b2_staticBody, {0, 0});
  b2BodyDef def;
  def.type = b2_dynamicBody;
  // Box2D's own Initialize would measure the reference angle from the bodies, 1.2 here, so reading
  // 0.5 back proves that the argument was used.
  def.angle = 1.2f;
  b2Body* b = world->CreateBody(&def);
  translation_options o;
  o.enableLimit = true;
  o.lowerTranslation = -1;
  o.upperTranslation = 2;
  b2JointEx* ex = keep(create_prismatic_joint(world.get(), a, b, {0, 0}, {1, 0}, 0.5f, o, false));
  auto* p = ex->as<b2PrismaticJoint>();
  EXPECT_FLOAT_EQ(p->GetReferenceAngle(), 0.5f);
  EXPECT_TRUE(p->IsLimitEnabled());
  EXPECT_FLOAT_EQ(p->GetLowerLimit(), -1);
  EXPECT_FLOAT_EQ(p->GetUpperLimit(), 2);
}

TEST_F(Creation, MouseDefaultsAreTheOlderInterfaces) {
  b2Body* ground = box(b2_staticBody, {0, 0});
  b2Body* b = box(b2_dynamicBody, {0, 3});
  // Empty options: the values checked below are all defaults, 5 Hz, ratio 0.7, no force and a
  // target at the origin.
  b2JointEx* ex = keep(create_mouse_joint(world.get(), ground, b, {}, false));
  ASSERT_TRUE(ex->joint());
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::frequencyHz), 5);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::dampingRatio), 0.7f);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::maxForce), 0);
  EXPECT_EQ(mouse_target(*ex), b2Vec2(0, 0));
  // The defaults must also reach Box2D: omega is about 31.4, and again only the dynamic body's
  // mass counts, the ground being static.
  float omega = 2 * b2_pi * 5;
  EXPECT_NEAR(ex->as<b2MouseJoint>()->GetStiffness(), b->GetMass() * omega * omega, 1e-2);
}

TEST_F(Creation, PulleyBodiesDoNotCollideUnlessAsked) {
  b2Body* a = box(b2_dynamicBody, {-2, 0});
  b2Body* b = box(b2_dynamicBody, {2, 0});
  b2JointEx* ex = keep(create_pulley_joint(world.get(), a, b, {-2, 5}, {2, 5}, {-2, 0}, {2, 1}, 1.5f, false));
  ASSERT_TRUE(ex->joint());
  // b2PulleyJointDef starts with collideConnected true, so the false passed in has to overwrite
  // it.
  EXPECT_FALSE(ex->joint()->GetCollideConnected());
  EXPECT_EQ(pulley_ground_anchor(*ex, 0), b2Vec2(-2, 5));
  EXPECT_EQ(pulley_ground_anchor(*ex, 1), b2Vec2(2, 5));
  // Each length runs from ground anchor to body anchor: from (-2, 5) to (-2, 0) is 5, from (2, 5)
  // to (2, 1) is 4.
  EXPECT_FLOAT_EQ(pulley_length(*ex, 0), 5);
  EXPECT_FLOAT_EQ(pulley_length(*ex, 1), 4);
  EXPECT_FLOAT_EQ(pulley_ratio(*ex), 1.5f);
  // The lengths follow the bodies.
  a->SetTransform({-2, -1}, 0);
  // The body moved down by 1, so 5 becomes 6. Box2D also stores the length at creation, which
  // would still read 5.
  EXPECT_FLOAT_EQ(pulley_length(*ex, 0), 6);
}

TEST_F(Creation, LineJointDrivesItsBodyAlongTheAxis) {
  world->SetGravity({0, 0});
  b2Body* ground = box(b2_staticBody, {0, 0});
  b2Body* cart = box(b2_dynamicBody, {0, 2});
  translation_options o;
  o.enableMotor = true;
  o.motorSpeed = 2;
  o.maxMotorForce = 1000;
  // The axis is 3 long, yet the cart must reach a speed of 2: the axis gives a direction only and
  // may not scale the motor.
  b2JointEx* ex = keep(create_line_joint(world.get(), ground, cart, {0, 2}, {3, 0}, o, false));
  ASSERT_TRUE(ex->joint());
  // A wheel joint's own motor turns the body, which is why the checks below look at speed along
  // the axis.
  EXPECT_EQ(ex->joint()->GetType(), e_wheelJoint);
  // Against static ground only the cart moves: a force that allows it
  // brings the cart to the motor's speed in a single step.
  step(1);
  EXPECT_NEAR(cart->GetLinearVelocity().x, 2, 1e-3);
  step(29);
  EXPECT_NEAR(cart->GetLinearVelocity().x, 2, 0.05);
  EXPECT_NEAR(cart->GetPosition().y, 2, 0.01);
  // At the motor's speed hardly any force is needed, so the reading may sit at zero, give or take
  // rounding.
  EXPECT_GT(joint_get(*ex, joint_number::motorForce), -1e-3);
  // Off, the motor leaves the body coasting; pushing against it, the
  // bounded motor cannot hold the speed.
  joint_set(*ex, joint_flag::enableMotor, false);
  cart->SetLinearVelocity({-1, 0});
  step(10);
  EXPECT_NEAR(cart->GetLinearVelocity().x, -1, 0.01);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::motorForce), 0);
  joint_set(*ex, joint_flag::enableMotor, true);
  // Setting motorForce sets the upper bound, while reading it below gives the force applied in the
  // last step. Going from -1 to 2 in one step takes more than 1, so the motor pushes at its bound
  // and the cart still moves backwards.
  ASSERT_EQ(joint_set(*ex, joint_number::motorForce, 1), joint_refusal::none);
  step(1);
  EXPECT_NEAR(joint_get(*ex, joint_number::motorForce), 1, 1e-3);
  EXPECT_LT(cart->GetLinearVelocity().x, 0);
}

// Between two free bodies the motor pushes both, in opposite directions:
// the relative speed reaches the motor's, the total momentum stays zero.
TEST_F(Creation, LineJointMotorPushesBothOfTwoFreeBodies) {
  world->SetGravity({0, 0});
  b2Body* a = box(b2_dynamicBody, {0, 0});
  b2Body* b = box(b2_dynamicBody, {2, 0}, 0.5f * std::sqrt(2.0f));  // twice the mass
  translation_options o;
  o.enableMotor = true;
  o.motorSpeed = 3;
  o.maxMotorForce = 1000;
  // Both centres lie on the axis: the pushes turn neither body.
  ASSERT_TRUE(keep(create_line_joint(world.get(), a, b, {2, 0}, {1, 0}, o, false))->joint());
  step(30);
  // With b twice as heavy, zero momentum means a moves twice as fast the other way: a relative
  // speed of 3 splits into -2 for a and 1 for b.
  EXPECT_NEAR(b->GetLinearVelocity().x - a->GetLinearVelocity().x, 3, 0.05);
  EXPECT_NEAR(a->GetLinearVelocity().x, -2, 0.05);
  EXPECT_NEAR(a->GetMass() * a->GetLinearVelocity().x + b->GetMass() * b->GetLinearVelocity().x, 0, 0.01);
}

TEST_F(Creation, ALockedWorldMakesARecordWithoutAJoint) {
  struct listener : b2ContactListener {
    joint_test_world* t = nullptr;
    b2Body *a = nullptr, *b = nullptr;
    b2JointEx* made = nullptr;
    void BeginContact(b2Contact*) override {
      // Runs inside b2World::Step, while the world is locked and can create no joint. Only the
      // first contact makes a record, as a bounce may begin another.
      if (!made) made = t->keep(create_weld_joint(t->world.get(), a, b, {0, 0}, false));
    }
  } l;
  l.t = this;
  l.a = box(b2_staticBody, {0, 0}, 2);
  l.b = ball(b2_dynamicBody, {0, 2.6f});
  world->SetContactListener(&l);
  step(60);
  // The listener is a local and the world belongs to the fixture, so it is unhooked before its
  // scope ends.
  world->SetContactListener(nullptr);
  // Proves that the callback ran; without it the next line would read through null.
  ASSERT_NE(l.made, nullptr);
  EXPECT_EQ(l.made->joint(), nullptr);
  EXPECT_EQ(world->GetJointCount(), 0);
}

// Everything Box2D would assert on is refused before it is reached.
struct refusal_case {
  const char* source;
  joint_refusal expected;
  // Builds whatever the case needs in the fixture's world and returns the one creation expected to
  // be refused.
  std::function<joint_made(joint_test_world&, b2Body* ground, b2Body* a, b2Body* b)> make;
};

void PrintTo(const refusal_case& c, std::ostream* os) { qvtest::print_source(c.source, os); }

// A hinge at the first body's centre with default options. The result is not yet kept, so callers
// pass it to keep().
joint_made revolute(joint_test_world& t, b2Body* a, b2Body* b) {
  return create_revolute_joint(t.world.get(), a, b, a->GetPosition(), {}, false);
}

const refusal_case refusal_cases[] = {
    {"both bodies the same", joint_refusal::same_body,
     [](auto& t, auto*, auto* a, auto*) { return create_weld_joint(t.world.get(), a, a, {0, 0}, false); }},
    {"a body that is gone", joint_refusal::disposed,
     [](auto& t, auto*, auto* a, auto*) { return create_weld_joint(t.world.get(), a, nullptr, {0, 0}, false); }},
    {"a body of another world", joint_refusal::not_body,
     [](auto& t, auto*, auto* a, auto*) {
       // Static, so the foreign body outlives this lambda.
       static b2World other({0, 0});
       return create_weld_joint(t.world.get(), a, t.box(b2_dynamicBody, {0, 0}, 0.5f, &other), {0, 0}, false);
     }},
    {"revolute lower angle above upper", joint_refusal::limit_order,
     [](auto& t, auto*, auto* a, auto* b) {
       revolute_options o;
       // The upper angle stays at its default, below 1, and enableLimit is not set: the order
       // counts even while the limit is off.
       o.lowerAngle = 1;
       return create_revolute_joint(t.world.get(), a, b, {0, 0}, o, false);
     }},
    {"prismatic lower translation above upper", joint_refusal::limit_order,
     [](auto& t, auto*, auto* a, auto* b) {
       translation_options o;
       o.lowerTranslation = 3;
       o.upperTranslation = 2;
       return create_prismatic_joint(t.world.get(), a, b, {0, 0}, {1, 0}, 0, o, false);
     }},
    {"line limits not a number", joint_refusal::bad_value,
     [](auto& t, auto*, auto* a, auto* b) {
       translation_options o;
       // Comparisons with NaN are false, so a check of the order alone would let this through; the
       // answer is bad_value, not limit_order.
       o.upperTranslation = NAN;
       return create_line_joint(t.world.get(), a, b, {0, 0}, {1, 0}, o, false);
     }},
    {"friction negative force", joint_refusal::bad_value,
     [](auto& t, auto*, auto* a, auto* b) {
       friction_options o;
       o.maxForce = -1;
       return create_friction_joint(t.world.get(), a, b, {0, 0}, o, false);
     }},
    {"mouse negative force", joint_refusal::bad_value,
     [](auto& t, auto* g, auto*, auto* b) {
       mouse_options o;
       o.maxForce = -5;
       return create_mouse_joint(t.world.get(), g, b, o, false);
     }},
    {"mouse target infinite", joint_refusal::bad_value,
     [](auto& t, auto* g, auto*, auto* b) {
       mouse_options o;
       o.target = {INFINITY, 0};
       return create_mouse_joint(t.world.get(), g, b, o, false);
     }},
    {"pulley ratio zero", joint_refusal::bad_value,
     [](auto& t, auto*, auto* a, auto* b) {
       // Box2D's pulley requires a ratio above zero.
       return create_pulley_joint(t.world.get(), a, b, {0, 5}, {1, 5}, {0, 0}, {1, 0}, 0, false);
     }},
    {"gear over a weld joint", joint_refusal::gear_kind,
     [](auto& t, auto* g, auto* a, auto* b) {
       // A gear couples revolute or prismatic joints only. The hinge is a proper one, so the weld
       // alone causes the refusal.
       b2JointEx* weld = t.keep(create_weld_joint(t.world.get(), g, a, {0, 0}, false));
       b2JointEx* hinge = t.keep(revolute(t, g, b));
       return create_gear_joint(t.world.get(), a, b, weld, hinge, 1, false);
     }},
    {"gear over one joint twice", joint_refusal::gear_same_joint,
     [](auto& t, auto* g, auto* a, auto* b) {
       b2JointEx* hinge = t.keep(revolute(t, g, a));
       return create_gear_joint(t.world.get(), a, b, hinge, hinge, 1, false);
     }},
    {"gear over a destroyed joint", joint_refusal::disposed,
     [](auto& t, auto* g, auto* a, auto* b) {
       b2JointEx* gone = t.keep(revolute(t, g, a));
       // The record stays after its Box2D joint is gone, so the pointer is still good to pass and
       // the creator must notice the missing joint.
       destroy_joint(gone);
       b2JointEx* hinge = t.keep(revolute(t, g, b));
       return create_gear_joint(t.world.get(), a, b, gone, hinge, 1, false);
     }},
    {"gear over a static second body", joint_refusal::gear_static,
     [](auto& t, auto* g, auto* a, auto* b) {
       // A gear drives body B of each joint, which must be dynamic. Swapping the arguments makes
       // the ground body B here.
       b2JointEx* backwards = t.keep(revolute(t, a, g));
       b2JointEx* hinge = t.keep(revolute(t, g, b));
       return create_gear_joint(t.world.get(), a, b, backwards, hinge, 1, false);
     }},
    {"gear ratio not a number", joint_refusal::bad_value,
     [](auto& t, auto* g, auto* a, auto* b) {
       b2JointEx* h1 = t.keep(revolute(t, g, a));
       b2JointEx* h2 = t.keep(revolute(t, g, b));
       return create_gear_joint(t.world.get(), a, b, h1, h2, NAN, false);
     }},
};

// joint_test_world is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
struct Refusals : joint_test_world, ::testing::WithParamInterface<refusal_case> {};

TEST_P(Refusals, AreAnsweredWithTheWorldUnchanged) {
  b2Body* ground = box(b2_staticBody, {0, 0});
  b2Body* a = ball(b2_dynamicBody, {-1, 2});
  b2Body* b = ball(b2_dynamicBody, {1, 2});
  const refusal_case& c = GetParam();
  joint_made made = c.make(*this, ground, a, b);
  int32 before = world->GetJointCount();
  keep(made);
  EXPECT_EQ(made.refusal, c.expected);
  EXPECT_EQ(made.joint, nullptr);
  EXPECT_NE(joint_refusal_text(made.refusal), nullptr);
  EXPECT_EQ(world->GetJointCount(), before);
  // Stepping afterwards shows that the world still runs after the refusal.
  step(2);
}

INSTANTIATE_TEST_SUITE_P(Joints, Refusals, ::testing::ValuesIn(refusal_cases), qvtest::by_source{});

}  // namespace
