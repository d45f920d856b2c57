// b2Body through scripts: results as 32-bit floats, points as two results,
// the flag properties' conversions, the refusals, and every member of a
// destroyed body answering "Disposed object exception".
#include <gtest/gtest.h>

#include <string>

#include "core/codepage.h"
#include "tests/physics/physics_vm.h"

namespace qvtest {
namespace {

// A ball of radius 0.5 and density 1 at (3, 4), a box 2 by 4 at the origin.
constexpr const char16_t* kSetUp = uR"(
var w = new b2World(0, 0);
var ball = w.createBody(new b2CircleShape(0.5), #dynamic, 1, 0.3, 0.2, 3, 4);
var box = w.createBody(b2PolygonShape.fromRect(1, 2), #dynamic, 1, 0.3, 0.2, 0, 0);
var nan = Math.sqrt(-1);
)";

// The expected numbers follow from the set-up. The ball weighs pi * 0.5 * 0.5 * 1 = 0.785398, so
// an impulse of 0.785398 gives it a speed of about 1. fromRect takes half sizes, so the box weighs
// 2 * 4 * 1 = 8, and its inertia is 8 * (2 * 2 + 4 * 4) / 12, about 13.3333; the last printed
// digits are 32-bit rounding. Parameters in the refusals count from zero: setPosition(1) lacks its
// y, which is parameter 1, and applyForce with three numbers lacks parameter 3.
const script_case kBodyCases[] = {
    {"position_two_results", u"var (x, y) = ball.getPosition(); = x + \" \" + y + \" \" + typeof(x);",
     "3.000000 4.000000 float"},
    {"position_single_value_is_y", u"= ball.getPosition();", "4.000000"},
    {"angle_narrowed_to_float", u"ball.setAngle(0.1); var a = ball.getAngle(); = (a == 0.1) + \" \" + (a == 0.10000000149011612);",
     "false true"},
    {"set_angle_keeps_origin", u"ball.setAngle(1); var (x, y) = ball.getPosition(); = x + \" \" + y;", "3.000000 4.000000"},
    {"set_position_keeps_angle", u"ball.setAngle(0.5); ball.setPosition(-1, -2); var (x, y) = ball.getPosition(); = x + \" \" + y + \" \" + ball.getAngle();",
     "-1.000000 -2.000000 0.500000"},
    {"set_transform", u"ball.setTransform(1, 2, 0.25); var (x, y) = ball.getPosition(); = x + \" \" + y + \" \" + ball.getAngle();",
     "1.000000 2.000000 0.250000"},
    {"set_transform_not_finite", u"ball.setTransform(1, nan, 0);", "Finite number expected"},
    {"set_position_missing_y", u"ball.setPosition(1);", "parameter 1, expecting float"},
    {"apply_force_integers_chain", u"= ball.applyForce(1, 2, 3, 4) === ball;", "true"},
    {"apply_force_three_numbers", u"ball.applyForce(1, 2, 3);", "parameter 3, expecting float"},
    {"apply_force_string", u"ball.applyForce(1, \"2\", 3, 4);", "parameter 1, expecting float"},
    {"apply_force_not_finite", u"ball.applyForce(1, 2, nan, 4);", "Finite number expected"},
    // The point is (x, y) in that order: an impulse or force to the right
    // applied above the centre turns the ball clockwise.
    {"impulse_above_centre_turns_clockwise",
     u"ball.applyLinearImpulse(1, 0, 3, 5); w.step(1.0 / 60); = ball.getAngle() < 0;", "true"},
    {"force_above_centre_turns_clockwise", u"ball.applyForce(10, 0, 3, 5); w.step(1.0 / 60); = ball.getAngle() < 0;",
     "true"},
    {"apply_force_wakes", u"ball.awake = false; ball.applyForce(1, 0, 3, 4); = ball.awake;", "true"},
    {"apply_linear_impulse", u"ball.applyLinearImpulse(0.785398, 0, 3, 4); var (vx, vy) = ball.getLinearVelocity(); = vx > 0.99 && vx < 1.01;",
     "true"},
    {"apply_angular_impulse_and_torque", u"= (ball.applyAngularImpulse(1) === ball) + \" \" + (ball.applyTorque(2) === ball);",
     "true true"},
    {"mass_and_inertia", u"= ball.getMass() + \" \" + box.getMass() + \" \" + box.getInertia();",
     "0.785398 8.000000 13.333336"},
    {"local_and_world_center", u"var (a, b) = ball.getLocalCenter(); var (c, d) = ball.getWorldCenter(); = a + \" \" + b + \" \" + c + \" \" + d;",
     "0.000000 0.000000 3.000000 4.000000"},
    {"world_point_of_origin_is_position", u"var (x, y) = ball.getWorldPoint(0, 0); = x + \" \" + y;", "3.000000 4.000000"},
    {"local_point_round_trip", u"ball.setAngle(0.7); var (x, y) = ball.getWorldPoint(0.25, -1.5); var (a, b) = ball.getLocalPoint(x, y); = (Math.abs(a - 0.25) < 1e-5) + \" \" + (Math.abs(b + 1.5) < 1e-5);",
     "true true"},
    {"vectors_rotate_only", u"ball.setAngle(Math.PI / 2); var (x, y) = ball.getWorldVector(1, 0); var (a, b) = ball.getLocalVector(0, 1); = Math.round(x) + \" \" + Math.round(y) + \" \" + Math.round(a) + \" \" + Math.round(b);",
     "0.000000 1.000000 1.000000 0.000000"},
    {"linear_velocity", u"ball.setLinearVelocity(1.5, -2); var (x, y) = ball.getLinearVelocity(); = x + \" \" + y;", "1.500000 -2.000000"},
    {"velocity_from_points", u"ball.setLinearVelocity(1, 0); var (a, b) = ball.getLinearVelocityFromWorldPoint(3, 5); var (c, d) = ball.getLinearVelocityFromLocalPoint(0, 1); = a + \" \" + b + \" \" + c + \" \" + d;",
     "1.000000 0.000000 1.000000 0.000000"},
    {"damping", u"ball.setLinearDamping(0.5); ball.setAngularDamping(0.25); = ball.getLinearDamping() + \" \" + ball.getAngularDamping();",
     "0.500000 0.250000"},
    {"negative_damping_passes", u"ball.setLinearDamping(-1); = ball.getLinearDamping();", "-1.000000"},
    // Properties.
    {"body_type_read", u"= ball.bodyType + \" \" + w.createBody(new b2CircleShape(1), #static, 0).bodyType;", "dynamic static"},
    {"body_type_set", u"box.bodyType = #kinematic; = box.bodyType + \" \" + box.getMass();", "kinematic 0.000000"},
    {"body_type_back_to_dynamic_has_mass", u"box.bodyType = #static; box.bodyType = #dynamic; = box.getMass();", "8.000000"},
    {"body_type_string", u"ball.bodyType = \"dynamic\";", "Symbol expected"},
    {"body_type_unknown", u"ball.bodyType = #heavy;", "Unknown bodyType"},
    {"body_type_unknown_changes_nothing", u"try { ball.bodyType = #heavy; } catch (e) {} = ball.bodyType;", "dynamic"},
    {"awake_one_is_not_true", u"ball.awake = 1; = ball.awake;", "false"},
    {"awake_true", u"ball.awake = false; ball.awake = true; = ball.awake;", "true"},
    {"massless_body_weighs_one_after_fixed_rotation",
     u"var z = w.createBody(new b2CircleShape(0.5), #dynamic, 0); z.fixedRotation = true; = z.getMass() + \" \"; z.fixedRotation = false; = z.getMass();",
     "1.000000 1.000000"},
    {"fixed_rotation", u"ball.fixedRotation = true; = ball.fixedRotation + \" \" + ball.getInertia();", "true 0.000000"},
    {"bullet", u"ball.bullet = true; = ball.bullet; ball.bullet = \"yes\"; = \" \" + ball.bullet;", "true false"},
    {"active", u"ball.active = false; = ball.active + \" \" + w.getProxyCount(); ball.active = true; = \" \" + ball.active;",
     "false 1 true"},
    {"sleeping_allowed", u"ball.sleepingAllowed = false; = ball.sleepingAllowed;", "false"},
};

// The fixture holds no state; it only ties the table to the parameterized test. The plain test of
// the same name further down does not use it, and the two appear as separate suites, since the
// parameterized one carries the prefix Cases.
class BodyMembers : public testing::TestWithParam<script_case> {};

// Some rows hold more than one answer. A script that uses = twice has both texts joined, which is
// why the first one often ends in a space. A call with two results used as a single value gives
// the last one, so = ball.getPosition() answers y, 4.000000. For the flag properties just the
// value true switches them on: 1 and "yes" both read back as false.
TEST_P(BodyMembers, AnswerOrRefuse) {
  // A new VM for each row keeps the rows independent of their order: many of them move the ball,
  // change its type or switch its flags, and the next row again expects it at (3, 4), dynamic and
  // with angle 0.
  physics_vm vm;
  // The set-up must leave no text at all. A failure here ends the row at once, because the answers
  // below mean nothing without the world, the ball and the box.
  ASSERT_EQ(vm.run(kSetUp), "");
  // The same comparison serves both kinds of row: attempt gives the text the script wrote when it
  // succeeds and the message of the refusal when it fails. A row that expects a refusal therefore
  // fails as well if the script quietly goes through, since the text is then empty or something
  // else.
  EXPECT_EQ(vm.attempt(GetParam().code), GetParam().expected);
}

// case_name_of builds the test names from the rows, so a new row needs a name of its own, made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BodyMembers, testing::ValuesIn(kBodyCases), case_name_of);

// Every member of a destroyed body, getters and setters included.
const char16_t* const kDestroyedUses[] = {
    u"ball.applyForce(1, 2, 3, 4)", u"ball.applyTorque(1)", u"ball.getPosition()", u"ball.setPosition(1, 2)",
    u"ball.getAngle()", u"ball.setAngle(1)", u"ball.setTransform(1, 2, 3)", u"ball.getLocalCenter()",
    u"ball.getLocalPoint(1, 2)", u"ball.getLocalVector(1, 2)", u"ball.getMass()", u"ball.getInertia()",
    u"ball.getWorldCenter()", u"ball.getWorldPoint(1, 2)", u"ball.getWorldVector(1, 2)",
    u"ball.applyLinearImpulse(1, 2, 3, 4)", u"ball.applyAngularImpulse(1)", u"ball.setLinearVelocity(1, 2)",
    u"ball.getLinearVelocity()", u"ball.setLinearDamping(1)", u"ball.getLinearDamping()",
    u"ball.setAngularDamping(1)", u"ball.getAngularDamping()", u"ball.getLinearVelocityFromLocalPoint(1, 2)",
    u"ball.getLinearVelocityFromWorldPoint(1, 2)", u"ball.bodyType", u"ball.bodyType = #static",
    u"ball.fixedRotation", u"ball.fixedRotation = true", u"ball.bullet", u"ball.bullet = true", u"ball.awake",
    u"ball.awake = true", u"ball.active", u"ball.active = true", u"ball.sleepingAllowed",
    u"ball.sleepingAllowed = true",
};

// All the uses share one VM, and the body is destroyed just once. This works because a refused use
// changes nothing that the next one depends on: the variable ball still refers to the same script
// object, which no longer has a body behind it.
TEST(BodyMembers, EveryMemberOfADestroyedBodyIsRefused) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kSetUp), "");
  // Destroying the body must itself succeed without any text; otherwise the ball would still be
  // alive and the loop would test ordinary calls.
  ASSERT_EQ(vm.run(u"w.destroyBody(ball);"), "");
  // Each use is a complete statement with the right number and kind of arguments, so an argument
  // error cannot hide the refusal being tested. Reading a property as a bare statement is enough
  // to reach its getter. The use is printed on failure, because the loop would otherwise not tell
  // which member answered differently.
  for (const char16_t* use : kDestroyedUses)
    EXPECT_EQ(vm.attempt(std::u16string(use) + u";"), "Disposed object exception") << tool::utf8_of(tool::wstring(use));
  // A reading error still comes first.
  EXPECT_EQ(vm.attempt(u"ball.applyForce(1);"), "parameter 1, expecting float");
}

}  // namespace
}  // namespace qvtest
