// The joints' members as the older interface gave them, over Box2D 2.4.
#include "../case_name.h"
#include "joint_test_world.h"
#include "physics/box2d_compat.h"
#include "physics/joint_members.h"

namespace {

struct Members : joint_test_world {
  b2Body* ground = box(b2_staticBody, {0, 0});
  b2Body* a = ball(b2_dynamicBody, {-1, 2});
  b2Body* b = ball(b2_dynamicBody, {1, 2});

  b2JointEx* make(joint_kind kind) {
    switch (kind) {
      case joint_kind::revolute: return keep(create_revolute_joint(world.get(), ground, a, {-1, 2}, {}, false));
      case joint_kind::prismatic:
        return keep(create_prismatic_joint(world.get(), ground, a, {-1, 2}, {1, 0}, 0, {}, false));
      case joint_kind::line: return keep(create_line_joint(world.get(), ground, a, {-1, 2}, {0, 1}, {}, false));
      default: return nullptr;
    }
  }
};

// The three joints with limits and a motor share their members.
struct limit_case {
  const char* source;
  joint_kind kind;
};
void PrintTo(const limit_case& c, std::ostream* os) { qvtest::print_source(c.source, os); }

struct Limited : Members, ::testing::WithParamInterface<limit_case> {};

TEST_P(Limited, SettingOneLimitKeepsTheOther) {
  b2JointEx* ex = make(GetParam().kind);
  ASSERT_EQ(set_joint_limits(*ex, -0.5f, 0.5f), joint_refusal::none);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::lowerLimit), -0.5f);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::upperLimit), 0.5f);
  EXPECT_EQ(joint_set(*ex, joint_number::upperLimit, 1), joint_refusal::none);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::lowerLimit), -0.5f);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::upperLimit), 1);
  EXPECT_EQ(joint_set(*ex, joint_number::lowerLimit, -2), joint_refusal::none);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::lowerLimit), -2);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::upperLimit), 1);
}

TEST_P(Limited, LimitsInTheWrongOrderAreRefusedAndKept) {
  b2JointEx* ex = make(GetParam().kind);
  ASSERT_EQ(set_joint_limits(*ex, -0.5f, 0.5f), joint_refusal::none);
  EXPECT_EQ(set_joint_limits(*ex, 1, -1), joint_refusal::limit_order);
  EXPECT_EQ(joint_set(*ex, joint_number::lowerLimit, 0.75f), joint_refusal::limit_order);
  EXPECT_EQ(joint_set(*ex, joint_number::upperLimit, -0.75f), joint_refusal::limit_order);
  EXPECT_EQ(joint_set(*ex, joint_number::upperLimit, NAN), joint_refusal::bad_value);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::lowerLimit), -0.5f);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::upperLimit), 0.5f);
}

TEST_P(Limited, FlagsAndMotorSpeedReadBack) {
  b2JointEx* ex = make(GetParam().kind);
  for (joint_flag flag : {joint_flag::enableLimit, joint_flag::enableMotor}) {
    EXPECT_FALSE(joint_get(*ex, flag));
    joint_set(*ex, flag, true);
    EXPECT_TRUE(joint_get(*ex, flag));
    joint_set(*ex, flag, false);
    EXPECT_FALSE(joint_get(*ex, flag));
  }
  EXPECT_EQ(joint_set(*ex, joint_number::motorSpeed, 1.25f), joint_refusal::none);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::motorSpeed), 1.25f);
}

TEST_P(Limited, TheMotorReadsWhatItAppliesNotItsMaximum) {
  b2JointEx* ex = make(GetParam().kind);
  EXPECT_EQ(joint_set(*ex, joint_number::motorForce, 2.5f), joint_refusal::none);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::motorForce), 0);  // before the first step
  EXPECT_EQ(joint_set(*ex, joint_number::motorForce, -1), joint_refusal::bad_value);
  joint_set(*ex, joint_flag::enableMotor, true);
  joint_set(*ex, joint_number::motorSpeed, 3);
  step(1);
  // Held back by gravity or the body's inertia, the motor works at its maximum.
  float applied = joint_get(*ex, joint_number::motorForce);
  EXPECT_GT(std::abs(applied), 0.0f);
  EXPECT_LE(std::abs(applied), 2.5f + 1e-3f);
  // A step of no time applies nothing, whatever the impulse left over.
  step(1, 0);
  EXPECT_EQ(joint_get(*ex, joint_number::motorForce), 0);
}

// A motor's maximum may be nothing at all or a fraction; only a value below
// zero is refused.
TEST_P(Limited, TheMotorsMaximumStartsAtZero) {
  b2JointEx* ex = make(GetParam().kind);
  for (float v : {0.0f, 0.5f}) EXPECT_EQ(joint_set(*ex, joint_number::motorForce, v), joint_refusal::none) << v;
  EXPECT_EQ(joint_set(*ex, joint_number::motorForce, -1e-6f), joint_refusal::bad_value);
}

INSTANTIATE_TEST_SUITE_P(Joints, Limited,
                         ::testing::Values(limit_case{"revolute", joint_kind::revolute},
                                           limit_case{"prismatic", joint_kind::prismatic},
                                           limit_case{"line", joint_kind::line}),
                         qvtest::by_source{});

TEST_F(Members, GearRatioAndFrictionLimitsReadBackAsSet) {
  b2JointEx* h1 = make(joint_kind::revolute);
  b2JointEx* h2 = keep(create_revolute_joint(world.get(), ground, b, {1, 2}, {}, false));
  b2JointEx* gear = keep(create_gear_joint(world.get(), a, b, h1, h2, 1, false));
  EXPECT_EQ(joint_set(*gear, joint_number::ratio, 2), joint_refusal::none);
  EXPECT_FLOAT_EQ(joint_get(*gear, joint_number::ratio), 2);
  EXPECT_EQ(joint_set(*gear, joint_number::ratio, INFINITY), joint_refusal::bad_value);
  EXPECT_FLOAT_EQ(joint_get(*gear, joint_number::ratio), 2);

  b2JointEx* friction = keep(create_friction_joint(world.get(), a, b, {0, 2}, {}, false));
  EXPECT_EQ(joint_set(*friction, joint_number::maxTorque, 3), joint_refusal::none);
  EXPECT_EQ(joint_set(*friction, joint_number::maxForce, 4), joint_refusal::none);
  EXPECT_FLOAT_EQ(joint_get(*friction, joint_number::maxTorque), 3);
  EXPECT_FLOAT_EQ(joint_get(*friction, joint_number::maxForce), 4);
  EXPECT_EQ(joint_set(*friction, joint_number::maxTorque, -3), joint_refusal::bad_value);
  EXPECT_EQ(joint_set(*friction, joint_number::maxForce, NAN), joint_refusal::bad_value);
  EXPECT_FLOAT_EQ(joint_get(*friction, joint_number::maxTorque), 3);
  EXPECT_FLOAT_EQ(joint_get(*friction, joint_number::maxForce), 4);
}

// Forces and torques are accepted from zero up, a fraction included, and
// read back; the least value below zero is refused and changes nothing.
TEST_F(Members, ForcesAndTorquesStartAtZero) {
  b2JointEx* friction = keep(create_friction_joint(world.get(), a, b, {0, 2}, {}, false));
  b2JointEx* mouse = keep(create_mouse_joint(world.get(), ground, a, {}, false));
  struct member {
    b2JointEx* ex;
    joint_number number;
  };
  for (member m : {member{friction, joint_number::maxForce}, member{friction, joint_number::maxTorque},
                   member{mouse, joint_number::maxForce}}) {
    for (float v : {0.5f, 0.0f}) {
      EXPECT_EQ(joint_set(*m.ex, m.number, v), joint_refusal::none) << v;
      EXPECT_FLOAT_EQ(joint_get(*m.ex, m.number), v);
    }
    EXPECT_EQ(joint_set(*m.ex, m.number, -1e-6f), joint_refusal::bad_value);
    EXPECT_FLOAT_EQ(joint_get(*m.ex, m.number), 0);
  }
}

// A dynamic body without density weighs 1 and cannot turn (no rotational
// inertia): the line motor still drives it along the axis.
TEST_F(Members, TheLineMotorDrivesABodyThatCannotTurn) {
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(5, 5);
  b2Body* cart = world->CreateBody(&def);
  b2CircleShape shape;
  shape.m_radius = 0.5f;
  cart->CreateFixture(&shape, 0.0f);
  b2compat::keep_positive_mass(*cart);
  ASSERT_FLOAT_EQ(cart->GetMass(), 1);
  ASSERT_FLOAT_EQ(cart->GetInertia(), 0);
  translation_options o;
  o.enableMotor = true;
  o.motorSpeed = 2;
  o.maxMotorForce = 100;
  ASSERT_TRUE(keep(create_line_joint(world.get(), ground, cart, {5, 5}, {1, 0}, o, false)));
  step(10);
  EXPECT_NEAR(cart->GetLinearVelocity().x, 2, 0.05);
}

// A saturated line motor applies its whole limit each step, also when the
// limit is exactly one unit of impulse.
TEST_F(Members, ASaturatedLineMotorAppliesItsWholeLimit) {
  translation_options o;
  o.enableMotor = true;
  o.motorSpeed = 100;
  o.maxMotorForce = 64;
  ASSERT_TRUE(keep(create_line_joint(world.get(), ground, a, {-1, 2}, {1, 0}, o, false)));
  step(1, 1.0f / 64);  // an impulse of 64 * 1/64 = 1
  EXPECT_NEAR(a->GetLinearVelocity().x, 1 / a->GetMass(), 1e-3);
}

TEST_F(Members, MouseTargetAndSpringReadBack) {
  b2JointEx* mouse = keep(create_mouse_joint(world.get(), ground, a, {}, false));
  EXPECT_EQ(set_mouse_target(*mouse, {10, 20}), joint_refusal::none);
  EXPECT_EQ(mouse_target(*mouse), b2Vec2(10, 20));
  EXPECT_EQ(set_mouse_target(*mouse, {NAN, 1}), joint_refusal::bad_value);
  EXPECT_EQ(mouse_target(*mouse), b2Vec2(10, 20));
  EXPECT_EQ(joint_set(*mouse, joint_number::frequencyHz, 2), joint_refusal::none);
  EXPECT_EQ(joint_set(*mouse, joint_number::dampingRatio, 0.25f), joint_refusal::none);
  EXPECT_EQ(joint_set(*mouse, joint_number::maxForce, 100), joint_refusal::none);
  EXPECT_FLOAT_EQ(joint_get(*mouse, joint_number::frequencyHz), 2);
  EXPECT_FLOAT_EQ(joint_get(*mouse, joint_number::dampingRatio), 0.25f);
  EXPECT_FLOAT_EQ(joint_get(*mouse, joint_number::maxForce), 100);
  float omega = 2 * b2_pi * 2;
  EXPECT_NEAR(mouse->as<b2MouseJoint>()->GetDamping(), 2 * a->GetMass() * 0.25f * omega, 1e-3);
  // The body is pulled toward the target.
  step(30);
  EXPECT_GT(a->GetPosition().x, -1);
}

// A spring is given in frequency and damping ratio, so its stiffness and
// damping follow the bodies' masses: a body made heavier after the joint is
// made is pulled by a spring that is stiffer from the next step on.
TEST_F(Members, SpringsFollowAMassChangedAfterTheJointIsMade) {
  b2JointEx* mouse = keep(create_mouse_joint(world.get(), ground, a, {}, false));
  b2JointEx* spring = keep(create_distance_joint(world.get(), a, b, {-1, 2}, {1, 2}, {}, false));
  joint_set(*mouse, joint_number::frequencyHz, 2);
  joint_set(*spring, joint_number::frequencyHz, 4);
  float mouse_stiffness = mouse->as<b2MouseJoint>()->GetStiffness();
  float spring_stiffness = spring->as<b2DistanceJoint>()->GetStiffness();
  b2MassData heavier;
  a->GetMassData(&heavier);
  heavier.mass *= 4;
  a->SetMassData(&heavier);
  step(1);
  EXPECT_NEAR(mouse->as<b2MouseJoint>()->GetStiffness(), 4 * mouse_stiffness, 1e-3 * mouse_stiffness);
  EXPECT_GT(spring->as<b2DistanceJoint>()->GetStiffness(), spring_stiffness);
}

TEST_F(Members, ADistanceJointTurnsRigidWhenItsSpringIsOff) {
  b2JointEx* ex = keep(create_distance_joint(world.get(), a, b, {-1, 2}, {1, 2}, {}, false));
  auto* d = ex->as<b2DistanceJoint>();
  joint_set(*ex, joint_number::frequencyHz, 4);
  // With a spring nothing stops the length, shorter (down to the least the
  // library allows) or longer.
  EXPECT_FLOAT_EQ(d->GetMinLength(), b2_linearSlop);
  EXPECT_EQ(d->GetMaxLength(), b2_maxFloat);
  EXPECT_GT(d->GetStiffness(), 0);
  joint_set(*ex, joint_number::frequencyHz, 0);
  EXPECT_FLOAT_EQ(d->GetMinLength(), 2);
  EXPECT_FLOAT_EQ(d->GetMaxLength(), 2);
  EXPECT_EQ(d->GetStiffness(), 0);
  // A new length stays exact, longer or shorter.
  joint_set(*ex, joint_number::length, 3.5f);
  EXPECT_FLOAT_EQ(d->GetMinLength(), 3.5f);
  EXPECT_FLOAT_EQ(d->GetMaxLength(), 3.5f);
  joint_set(*ex, joint_number::length, 1);
  EXPECT_FLOAT_EQ(d->GetMinLength(), 1);
  EXPECT_FLOAT_EQ(d->GetMaxLength(), 1);
  EXPECT_FLOAT_EQ(joint_get(*ex, joint_number::length), 1);
}

}  // namespace
