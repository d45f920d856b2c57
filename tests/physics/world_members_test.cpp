// b2World through scripts: what each member answers and the messages of its
// refusals, in the order the members test their arguments.
#include <gtest/gtest.h>

#include "tests/physics/physics_vm.h"

namespace qvtest {
namespace {

// A world with the default arguments, a static ground at y 10 and a ball.
constexpr const char16_t* kSetUp = uR"(
var w = new b2World();
var ground = w.createBody(b2PolygonShape.fromRect(5, 0.5), #static, 0, 0.3, 0.2, 0, 10);
var ball = w.createBody(new b2CircleShape(0.5), #dynamic, 1, 0.3, 0.2, 3, 4);
var circle = new b2CircleShape(1);
var nan = Math.sqrt(-1);
)";

const script_case kWorldCases[] = {
    // The constructor and its defaults.
    {"default_gravity_is_single_precision", u"var (x, y) = w.getGravity(); = x + \" \" + y + \" \" + (y == 9.8) + \" \" + (y == 9.800000190734863);",
     "0.000000 9.800000 false true"},
    {"gravity_single_value_is_y", u"= w.getGravity();", "9.800000"},
    {"gravity_from_arguments", u"var (x, y) = new b2World(1, -2).getGravity(); = x + \" \" + y;", "1.000000 -2.000000"},
    {"gravity_not_finite", u"new b2World(nan, 1);", "Finite number expected"},
    {"gravity_string", u"new b2World(\"a\");", "parameter 0, expecting float"},
    {"sleep_flag_not_boolean", u"new b2World(0, 1, 1);", "parameter 2, expecting boolean"},
    {"scale_is_display_width_over_ten", u"= w.scale;", "24.000000"},
    {"scale_set", u"w.scale = 48; = w.scale;", "48.000000"},
    {"scale_string_sets_zero", u"w.scale = \"x\"; = w.scale;", "0.000000"},
    {"auto_clear_forces_default", u"= w.autoClearForces;", "true"},
    {"auto_clear_forces_one_is_off", u"w.autoClearForces = 1; = w.autoClearForces;", "false"},
    {"constructor_called_again_keeps_world", u"w.this(1, 1); = w.getBodyCount() + \" \" + w.getGravity();", "2 9.800000"},
    // Counts.
    {"counts", u"= w.getBodyCount() + \" \" + w.getProxyCount() + \" \" + w.getJointCount() + \" \" + w.getContactCount();",
     "2 2 0 0"},
    {"inactive_body_has_no_proxy", u"ball.active = false; = w.getProxyCount();", "1"},
    // createBody.
    {"create_body_returns_body", u"var b = w.createBody(circle); = b.bodyType + \" \" + b.getMass() + \" \" + w.getBodyCount();",
     "dynamic 3.141593 3"},
    {"create_body_position", u"var (x, y) = w.createBody(circle, #kinematic, 1, 0.3, 0.2, -1, 2.5).getPosition(); = x + \" \" + y;",
     "-1.000000 2.500000"},
    {"create_body_type_string", u"w.createBody(circle, \"dynamic\");", "Symbol expected"},
    {"create_body_type_unknown", u"w.createBody(circle, #floating);", "Unknown bodyType"},
    {"create_body_type_before_shape", u"w.createBody(7, #floating);", "Unknown bodyType"},
    {"create_body_not_a_shape", u"w.createBody(ball);", "Instance of Shape expected"},
    {"create_body_no_shape", u"w.createBody();", "Instance of Shape expected"},
    {"create_body_density_string", u"w.createBody(circle, #dynamic, \"heavy\");", "parameter 2, expecting float"},
    {"create_body_position_not_finite", u"w.createBody(circle, #dynamic, 1, 0.3, 0.2, nan, 0);", "Finite number expected"},
    {"create_body_position_overflows_float", u"w.createBody(circle, #dynamic, 1, 0.3, 0.2, 1e39, 0);",
     "Finite number expected"},
    {"create_body_refusal_leaves_world", u"try { w.createBody(circle, #nothing); } catch (e) {} = w.getBodyCount();", "2"},
    {"static_body_with_density_warns", u"w.createBody(circle, #static); = \"|\" + w.getBodyCount();",
     "Static body expected zero density!|3"},
    {"static_body_without_density_is_quiet", u"w.createBody(circle, #static, 0); = \"|\";", "|"},
    {"dynamic_body_without_density_weighs_one", u"= w.createBody(circle, #dynamic, 0).getMass();", "1.000000"},
    // destroyBody.
    {"destroy_body", u"= w.destroyBody(ball); = \" \" + w.getBodyCount();", "undefined 1"},
    {"destroy_body_twice", u"w.destroyBody(ball); w.destroyBody(ball); = w.getBodyCount();", "1"},
    {"destroy_body_not_a_body", u"w.destroyBody(circle);", "Instance of Body expected"},
    {"destroy_body_missing", u"w.destroyBody();", "Instance of Body expected"},
    {"destroy_body_of_another_world", u"var other = new b2World(); other.destroyBody(ball);",
     "Body belongs to another world"},
    {"another_world_keeps_its_body", u"try { new b2World().destroyBody(ball); } catch (e) {} = w.getBodyCount() + \" \" + ball.getMass();",
     "2 0.785398"},
    // step and the others.
    {"step_moves_the_ball", u"w.step(0.5); var (x, y) = ball.getPosition(); = y > 4;", "true"},
    {"step_returns_world", u"= w.step(1.0 / 60) === w;", "true"},
    {"step_missing_time", u"w.step();", "parameter 0, expecting float"},
    {"step_time_not_finite", u"w.step(nan);", "Finite number expected"},
    {"step_iterations_string", u"w.step(0.1, \"a\");", "parameter 1, expecting integer"},
    {"step_iterations_out_of_range", u"w.step(0.1, 3, 1000000);", "Iteration count out of range"},
    {"step_negative_iterations", u"w.step(0.1, -1);", "Iteration count out of range"},
    {"step_iterations_at_their_bounds", u"= (w.step(0.1, 0, 1000) === w) + \" \" + (w.step(0.1, 1000, 0) === w);",
     "true true"},
    {"step_velocity_iterations_past_the_bound", u"w.step(0.1, 1001, 8);", "Iteration count out of range"},
    {"step_position_iterations_past_the_bound", u"w.step(0.1, 3, 1001);", "Iteration count out of range"},
    {"step_negative_position_iterations", u"w.step(0.1, 3, -1);", "Iteration count out of range"},
    {"step_zero_time_moves_nothing", u"w.step(0); var (x, y) = ball.getPosition(); = y;", "4.000000"},
    {"overflowing_body_switched_off", u"var other = w.createBody(circle, #dynamic, 1, 0.3, 0.2, 0, 8.5); other.bullet = true; ball.applyForce(3e38, 3e38, 0, 0); w.step(1.0 / 60); w.step(1.0 / 60); var (x, y) = other.getPosition(); = ball.active + \" \" + other.active + \" \" + (y < 9);",
     "false true true"},
    {"set_gravity", u"w.setGravity(0, -3); var (x, y) = w.getGravity(); = x + \" \" + y;", "0.000000 -3.000000"},
    {"set_gravity_not_finite", u"w.setGravity(0, nan);", "Finite number expected"},
    {"clear_forces", u"ball.applyForce(100, 0, 3, 4); w.clearForces(); w.step(0.1); var (vx, vy) = ball.getLinearVelocity(); = vx;",
     "0.000000"},
    {"forces_cleared_after_step", u"ball.applyForce(10, 0, 3, 4); w.step(0.1); w.step(0.1); var (vx, vy) = ball.getLinearVelocity(); = vx > 1.2 && vx < 1.3;",
     "true"},
    {"forces_kept_without_auto_clear", u"w.autoClearForces = false; ball.applyForce(10, 0, 3, 4); w.step(0.1); w.step(0.1); var (vx, vy) = ball.getLinearVelocity(); = vx > 2.5;",
     "true"},
    {"warm_starting_string", u"w.setWarmStarting(\"a\");", "parameter 0, expecting boolean"},
    {"flags_return_world", u"= (w.setWarmStarting(false) === w) + \" \" + (w.setContinuousPhysics(false) === w);",
     "true true"},
    {"do_draw_not_a_canvas", u"w.doDraw(circle);", "Instance of Canvas expected"},
};

// Holds no state of its own: the world a row works on lives in the VM made inside the test body,
// and the fixture only carries the row to GetParam.
class WorldMembers : public testing::TestWithParam<script_case> {};

// Runs once for each row. A row that passes two bad arguments fixes the order of the checks:
// createBody(7, #floating) must answer "Unknown bodyType", so the type is tested before the shape.
// Reordering the checks in the binding changes which message comes out, and such a row then fails
// even though the call is still refused.
TEST_P(WorldMembers, AnswerOrRefuse) {
  // A new VM for each row, because rows destroy the ball, change the scale, gravity or flags and
  // declare their own globals. With a shared VM the counts and positions expected by later rows
  // would depend on which rows ran before.
  physics_vm vm;
  // The set-up must print nothing. Its ground passes density 0 for that reason: a static body made
  // with the default density writes "Static body expected zero density!", as one of the rows
  // shows. ASSERT ends the row here if the set-up fails, since its answer would then mean nothing.
  ASSERT_EQ(vm.run(kSetUp), "");
  // The whole text is compared, so warnings and printed values count along with their order: the
  // static body row expects the density warning, then "|", then the count 3. A refusal row expects
  // the bare message, with no prefix or stack trace around it.
  EXPECT_EQ(vm.attempt(GetParam().code), GetParam().expected);
}

// Adding a row to the table is enough to add a test. googletest wants the names returned by
// case_name_of to be unique and made of letters, digits and underscores, so a repeated row name or
// one with spaces or dashes stops the run at registration.
INSTANTIATE_TEST_SUITE_P(Cases, WorldMembers, testing::ValuesIn(kWorldCases), case_name_of);

}  // namespace
}  // namespace qvtest
