// Every joint creator of b2World passes each script argument to the joint it
// makes: each position gets a value no other position has (anchors, axes,
// angles, ratios, every key of the options object and collideConnected
// last), and the Box2D joint is read back, so an argument read from the
// next or the previous position shows. The same for the joint members
// that take values from scripts.
#include <gtest/gtest.h>

#include "physics/joint_ex.h"
#include "tests/physics/physics_vm.h"

namespace qvtest {
namespace {

// No gravity: nothing moves before the joints are read. The two bodies
// stand apart from the origin and from each other.
constexpr const char16_t* kSetUp = uR"(
var w = new b2World(0, 0);
var box = b2PolygonShape.fromRect(0.5, 0.5);
var ground = w.createBody(box, #static, 0, 0.3, 0.2, 0, 0);
var a = w.createBody(box, #dynamic, 1, 0.3, 0.2, 1, 2);
var b = w.createBody(box, #dynamic, 1, 0.3, 0.2, -3, 4);
)";

class JointArguments : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(vm.run(kSetUp), ""); }

  // The record of the joint the creator call makes (null after an error,
  // which fails the test).
  b2JointEx* made(const std::u16string& call) {
    std::string out = vm.run(u"var j = " + call + u";");
    EXPECT_EQ(out, "");
    auto* ex = nolvek::native_data_ptr<b2JointEx>(vm.get("j").bits);
    EXPECT_TRUE(ex && ex->joint());
    return ex && ex->joint() ? ex : nullptr;
  }
  b2Body* body(const char* name) { return nolvek::native_data_ptr<b2Body>(vm.get(name).bits); }

  physics_vm vm;
};

void expect_point(b2Vec2 v, float x, float y) {
  EXPECT_NEAR(v.x, x, 1e-5) << "x of (" << x << ", " << y << ")";
  EXPECT_NEAR(v.y, y, 1e-5) << "y of (" << x << ", " << y << ")";
}

// The limits of a revolute, prismatic or line joint, switched on.
template <class J>
void expect_limits(J* j, float lower, float upper) {
  EXPECT_FLOAT_EQ(j->GetLowerLimit(), lower);
  EXPECT_FLOAT_EQ(j->GetUpperLimit(), upper);
  EXPECT_TRUE(j->IsLimitEnabled());
}

TEST_F(JointArguments, Revolute) {
  b2JointEx* ex = made(
      u"w.createRevoluteJoint(a, b, 1.5, 2.5, {lowerAngle: -0.25, upperAngle: 0.75, enableLimit: true,"
      u" maxMotorTorque: 3.5, motorSpeed: 1.25, enableMotor: true}, true)");
  ASSERT_TRUE(ex);
  auto* j = ex->as<b2RevoluteJoint>();
  EXPECT_EQ(j->GetBodyA(), body("a"));
  EXPECT_EQ(j->GetBodyB(), body("b"));
  expect_point(j->GetAnchorA(), 1.5f, 2.5f);
  expect_limits(j, -0.25f, 0.75f);
  EXPECT_FLOAT_EQ(j->GetMaxMotorTorque(), 3.5f);
  EXPECT_FLOAT_EQ(j->GetMotorSpeed(), 1.25f);
  EXPECT_TRUE(j->IsMotorEnabled());
  EXPECT_TRUE(j->GetCollideConnected());
}

TEST_F(JointArguments, Distance) {
  b2JointEx* ex = made(
      u"w.createDistanceJoint(a, b, 1.25, 2.75, -3.5, 4.25, {distanceLength: 2.5, frequencyHz: 3.5,"
      u" dampingRatio: 0.25}, true)");
  ASSERT_TRUE(ex);
  auto* j = ex->as<b2DistanceJoint>();
  expect_point(j->GetAnchorA(), 1.25f, 2.75f);
  expect_point(j->GetAnchorB(), -3.5f, 4.25f);
  EXPECT_FLOAT_EQ(j->GetLength(), 2.5f);
  EXPECT_FLOAT_EQ(ex->frequencyHz, 3.5f);
  EXPECT_FLOAT_EQ(ex->dampingRatio, 0.25f);
  EXPECT_TRUE(j->GetCollideConnected());
}

TEST_F(JointArguments, Friction) {
  b2JointEx* ex = made(u"w.createFrictionJoint(a, b, 0.75, 1.75, {maxForce: 2.5, maxTorque: 4.5}, true)");
  ASSERT_TRUE(ex);
  auto* j = ex->as<b2FrictionJoint>();
  expect_point(j->GetAnchorA(), 0.75f, 1.75f);
  EXPECT_FLOAT_EQ(j->GetMaxForce(), 2.5f);
  EXPECT_FLOAT_EQ(j->GetMaxTorque(), 4.5f);
  EXPECT_TRUE(j->GetCollideConnected());
}

TEST_F(JointArguments, Gear) {
  ASSERT_EQ(vm.run(u"var j1 = w.createRevoluteJoint(ground, a, 1, 2);"
                   u"var j2 = w.createPrismaticJoint(ground, b, -3, 4, 1, 0, 0);"),
            "");
  b2JointEx* ex = made(u"w.createGearJoint(a, b, j1, j2, 2.5, true)");
  ASSERT_TRUE(ex);
  auto* j = ex->as<b2GearJoint>();
  EXPECT_EQ(j->GetJoint1(), nolvek::native_data_ptr<b2JointEx>(vm.get("j1").bits)->joint());
  EXPECT_EQ(j->GetJoint2(), nolvek::native_data_ptr<b2JointEx>(vm.get("j2").bits)->joint());
  EXPECT_FLOAT_EQ(j->GetRatio(), 2.5f);
  EXPECT_TRUE(j->GetCollideConnected());
}

TEST_F(JointArguments, Prismatic) {
  b2JointEx* ex = made(
      u"w.createPrismaticJoint(a, b, 1.25, 2.25, 0.6, 0.8, 0.5, {lowerTranslation: -0.5, upperTranslation: 1.5,"
      u" enableLimit: true, maxMotorForce: 6.5, motorSpeed: -1.5, enableMotor: true}, true)");
  ASSERT_TRUE(ex);
  auto* j = ex->as<b2PrismaticJoint>();
  expect_point(j->GetAnchorA(), 1.25f, 2.25f);
  expect_point(j->GetLocalAxisA(), 0.6f, 0.8f);
  EXPECT_FLOAT_EQ(j->GetReferenceAngle(), 0.5f);
  expect_limits(j, -0.5f, 1.5f);
  EXPECT_FLOAT_EQ(j->GetMaxMotorForce(), 6.5f);
  EXPECT_FLOAT_EQ(j->GetMotorSpeed(), -1.5f);
  EXPECT_TRUE(j->IsMotorEnabled());
  EXPECT_TRUE(j->GetCollideConnected());
}

TEST_F(JointArguments, Line) {
  b2JointEx* ex = made(
      u"w.createLineJoint(a, b, 0.25, 1.25, 0.8, -0.6, {lowerTranslation: -1.5, upperTranslation: 0.5,"
      u" enableLimit: true, maxMotorForce: 7.5, motorSpeed: 2.5, enableMotor: true}, true)");
  ASSERT_TRUE(ex);
  auto* j = ex->as<b2WheelJoint>();
  expect_point(j->GetAnchorA(), 0.25f, 1.25f);
  expect_point(j->GetLocalAxisA(), 0.8f, -0.6f);
  expect_limits(j, -1.5f, 0.5f);
  EXPECT_FLOAT_EQ(ex->lineMaxMotorForce, 7.5f);
  EXPECT_FLOAT_EQ(ex->lineMotorSpeed, 2.5f);
  EXPECT_TRUE(ex->lineMotorOn);
  EXPECT_TRUE(j->GetCollideConnected());
}

TEST_F(JointArguments, Mouse) {
  b2JointEx* ex = made(
      u"w.createMouseJoint(ground, a, {maxForce: 8.5, frequencyHz: 2.5, dampingRatio: 0.375, targetX: 1.5,"
      u" targetY: 2.5}, true)");
  ASSERT_TRUE(ex);
  auto* j = ex->as<b2MouseJoint>();
  expect_point(j->GetTarget(), 1.5f, 2.5f);
  EXPECT_FLOAT_EQ(j->GetMaxForce(), 8.5f);
  EXPECT_FLOAT_EQ(ex->frequencyHz, 2.5f);
  EXPECT_FLOAT_EQ(ex->dampingRatio, 0.375f);
  EXPECT_TRUE(j->GetCollideConnected());
}

TEST_F(JointArguments, Pulley) {
  b2JointEx* ex = made(u"w.createPulleyJoint(a, b, 1, 6, -3, 7, 1.25, 2.5, -3.25, 4.5, 1.5, true)");
  ASSERT_TRUE(ex);
  auto* j = ex->as<b2PulleyJoint>();
  expect_point(j->GetGroundAnchorA(), 1, 6);
  expect_point(j->GetGroundAnchorB(), -3, 7);
  expect_point(j->GetAnchorA(), 1.25f, 2.5f);
  expect_point(j->GetAnchorB(), -3.25f, 4.5f);
  EXPECT_FLOAT_EQ(j->GetRatio(), 1.5f);
  EXPECT_TRUE(j->GetCollideConnected());
  // The members answer each side's own anchor.
  EXPECT_EQ(vm.run(u"var (ax, ay) = j.getGroundAnchorA(); var (bx, by) = j.getGroundAnchorB();"
                   u" = ax + \" \" + ay + \" \" + bx + \" \" + by + \" \" + j.getRatio();"),
            "1.000000 6.000000 -3.000000 7.000000 1.500000");
}

TEST_F(JointArguments, Weld) {
  b2JointEx* ex = made(u"w.createWeldJoint(a, b, 0.5, 3.5, true)");
  ASSERT_TRUE(ex);
  auto* j = ex->as<b2WeldJoint>();
  expect_point(j->GetAnchorA(), 0.5f, 3.5f);
  EXPECT_TRUE(j->GetCollideConnected());
}

TEST_F(JointArguments, MouseTargetIsXThenY) {
  b2JointEx* ex = made(u"w.createMouseJoint(ground, a)");
  ASSERT_TRUE(ex);
  ASSERT_EQ(vm.run(u"j.setTarget(3.5, -1.5); var (x, y) = j.getTarget(); = x + \" \" + y;"), "3.500000 -1.500000");
  expect_point(ex->as<b2MouseJoint>()->GetTarget(), 3.5f, -1.5f);
}

// A number property takes a number, and 0 for a value of another type.
TEST_F(JointArguments, ANumberPropertyGivenAStringTakesZero) {
  ASSERT_TRUE(made(u"w.createRevoluteJoint(a, b, 1.5, 2.5)"));
  EXPECT_EQ(vm.run(u"j.motorSpeed = 2.5; = j.motorSpeed + \" \"; j.motorSpeed = \"fast\"; = j.motorSpeed;"),
            "2.500000 0.000000");
  EXPECT_FLOAT_EQ(nolvek::native_data_ptr<b2JointEx>(vm.get("j").bits)->as<b2RevoluteJoint>()->GetMotorSpeed(), 0);
}

// Without the last argument the bodies do not collide.
TEST_F(JointArguments, CollideConnectedDefaultsToFalse) {
  b2JointEx* ex = made(u"w.createWeldJoint(a, b, 0.5, 3.5)");
  ASSERT_TRUE(ex);
  EXPECT_FALSE(ex->joint()->GetCollideConnected());
}

}  // namespace
}  // namespace qvtest
