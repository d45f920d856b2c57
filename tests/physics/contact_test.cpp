// Contacts through scripts: what a handler's b2Contact answers, what the
// world refuses while it steps, handlers' errors, and contact objects kept
// past their handler call holding no contact.
#include <gtest/gtest.h>

#include "tests/physics/physics_vm.h"

namespace qvtest {
namespace {

// A ball just above a static ground; land(handler) steps until the first
// "onBeginContact" has run the handler (or a second has passed) and then
// takes the handler away; log collects what handlers write.
constexpr const char16_t* kSetUp = uR"(
var w = new b2World();
var ground = w.createBody(b2PolygonShape.fromRect(5, 0.5), #static, 0, 0.3, 0.2, 0, 10);
var ball = w.createBody(new b2CircleShape(0.5), #dynamic, 1, 0.3, 0.2, 0, 8.8);
var log = "", kept = null, calls = 0;
function land(handler) {
  w.onBeginContact = function(world, c) { if (calls++ == 0) handler.call(this, world, c); };
  for (var i = 0; i < 60 && calls == 0; i++) w.step(1.0 / 60);
  w.onBeginContact = null;
}
function attempt(f) { try { f(); return "done"; } catch (e) { return e.message; } }
)";

const script_case kContactCases[] = {
    {"bodies_are_the_created_objects",
     u"land(function(world, c) { log = (c.getBodyA() === ground) + \" \" + (c.getBodyB() === ball) + \" \" + c.isTouching; }); = log;",
     "true true true"},
    {"handler_this_and_world_argument", u"land(function(world, c) { log = (this === w) + \" \" + (world === w); }); = log;",
     "true true"},
    {"every_call_makes_a_new_object", u"land(function(world, c) { log = c === c.getNext(); }); = log;", "false"},
    {"enabled_switched_off", u"land(function(world, c) { c.enabled = false; log = c.enabled; }); = log;", "false"},
    {"enabled_one_is_not_true", u"land(function(world, c) { c.enabled = 1; log = c.enabled; }); = log;", "false"},
    {"fixture_numbers", u"land(function(world, c) { log = c.densityA + \" \" + c.densityB + \" \" + c.frictionA + \" \" + c.restitutionB; }); = log;",
     "0.000000 1.000000 0.300000 0.200000"},
    {"restitution_set", u"land(function(world, c) { c.restitutionA = 0; log = c.restitutionA; }); = log;", "0.000000"},
    {"friction_string_sets_zero", u"land(function(world, c) { c.frictionB = \"high\"; log = c.frictionB; }); = log;", "0.000000"},
    {"density_set", u"land(function(world, c) { c.densityB = 2.5; log = c.densityB + \" \" + ball.getMass(); }); = log;",
     "2.500000 0.785398"},
    {"negative_density_refused_quietly", u"land(function(world, c) { c.densityB = -1; log = c.densityB; }); = log;", "1.000000"},
    {"is_touching_read_only", u"land(function(world, c) { log = attempt(function() { c.isTouching = false; }); }); = log;",
     "Attempt to set a read-only property isTouching"},
    {"next_walks_to_the_end", u"w.createBody(new b2CircleShape(0.5), #dynamic, 1, 0.3, 0.2, 3, 8.8); land(function(world, c) { var n = 0; for (var k = c; k; k = k.getNext()) n++; log = n >= 1 && n <= w.getContactCount(); }); = log;",
     "true"},
    {"kept_contact_holds_nothing", u"land(function(world, c) { kept = c; }); kept.enabled = true; = kept.getBodyA() + \" \" + kept.getNext() + \" \" + kept.isTouching + \" \" + kept.densityA + \" \" + kept.enabled;",
     "null null null null null"},
    {"kept_contact_setters_do_nothing", u"land(function(world, c) { kept = c; }); kept.frictionA = 5; w.step(0.01); land(function(world, c) {}); = \"ok\";",
     "ok"},
    // What the world refuses while it steps.
    {"create_body_refused", u"land(function(world, c) { log = attempt(function() { world.createBody(new b2CircleShape(1)); }); }); = log + \" \" + w.getBodyCount();",
     "World is locked during callbacks 2"},
    {"destroy_body_refused", u"land(function(world, c) { log = attempt(function() { world.destroyBody(ball); }); }); = log + \" \" + w.getBodyCount();",
     "World is locked during callbacks 2"},
    {"step_refused", u"land(function(world, c) { log = attempt(function() { world.step(0.1); }); }); = log;",
     "World is locked during callbacks"},
    {"active_refused", u"land(function(world, c) { log = attempt(function() { ball.active = false; }); }); = log + \" \" + ball.active;",
     "World is locked during callbacks true"},
    {"body_type_refused", u"land(function(world, c) { log = attempt(function() { ball.bodyType = #static; }); }); = log + \" \" + ball.bodyType;",
     "World is locked during callbacks dynamic"},
    {"set_position_ignored", u"land(function(world, c) { ball.setPosition(-3, -3); var (x, y) = ball.getPosition(); log = x; }); = log;",
     "0.000000"},
    {"velocity_and_flags_allowed", u"land(function(world, c) { ball.setLinearVelocity(0, -5); ball.bullet = true; log = ball.bullet; }); var (x, y) = ball.getLinearVelocity(); = log + \" \" + (y < 0);",
     "true true"},
    {"active_allowed_after_step", u"land(function(world, c) {}); ball.active = false; = ball.active;", "false"},
    {"clear_forces_allowed", u"land(function(world, c) { log = world.clearForces() === world; }); = log;", "true"},
    // Handlers' errors are reported and the step goes on.
    {"error_reported_and_steps_go_on", u"w.onBeginContact = function(world, c) { if (calls++ == 0) throw new Error(\"bad handler\"); }; for (var i = 0; i < 60; i++) w.step(1.0 / 60); = \"|\" + (calls > 1) + \" \" + (ball.getPosition() > 8.9);",
     "Error: bad handler\n\tat @1@35\tundefined\t1\n\tat\tundefined\t1\n\n|true true"},
    {"missing_handler_is_skipped", u"w.onBeginContact = 5; for (var i = 0; i < 60; i++) w.step(1.0 / 60); = \"quiet\";", "quiet"},
    {"world_without_listener", u"var q = new b2World(0, 9.8, false, false); q.onBeginContact = function() { calls++; }; q.createBody(new b2CircleShape(1), #static, 0); q.createBody(new b2CircleShape(1), #dynamic, 1, 0.3, 0.2, 0, -1.5); for (var i = 0; i < 60; i++) q.step(1.0 / 60); = calls;",
     "0"},
};

// As with the body tests, the fixture holds no state, and the plain tests named ContactCases below
// belong to a separate suite without the prefix Cases. A filter for one of the two names has to
// allow for that.
class ContactCases : public testing::TestWithParam<script_case> {};

TEST_P(ContactCases, AnswerOrRefuse) {
  // Each row needs a new VM, because calls, log, kept and the ball's position all carry over from
  // one script to the next.
  physics_vm vm;
  ASSERT_EQ(vm.run(kSetUp), "");
  // The text also holds the reports of handler errors, in the order they were written. In the row
  // error_reported_and_steps_go_on the report comes first and the script's own answer follows the
  // bar; calls > 1 there proves that the handler was called again after it threw. In
  // world_without_listener the circles overlap from the start, 1.5 apart with radii adding up to
  // 2, so 0 calls cannot come from a missed collision.
  EXPECT_EQ(vm.attempt(GetParam().code), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactCases, testing::ValuesIn(kContactCases), case_name_of);

// The handler gets the world and the contact, nothing more: one that asks
// for a third parameter is refused by the engine at each call, and reported.
TEST(ContactCases, TheHandlerGetsTwoArguments) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kSetUp), "");
  // run is used instead of a table row because the number of reports depends on how often the ball
  // touches the ground in the 60 steps. The test therefore looks for the message anywhere in the
  // text rather than comparing all of it.
  std::string out = vm.run(
      u"w.onBeginContact = function(world, c, extra) { calls++; }; for (var i = 0; i < 60; i++) w.step(1.0 / 60);"
      u" = \"|\" + calls;");
  EXPECT_NE(out.find("Wrong number of arguments"), std::string::npos) << out;
  // The script writes its bar after the last step, so the last bar in the text starts its own
  // answer, behind all the reports. A count of 0 shows that the refused handler's body never ran,
  // not even in part.
  EXPECT_EQ(out.substr(out.rfind('|')), "|0");
}

// A script may derive a class from b2Contact and create an object that never belonged to a
// collision. It behaves like a contact kept past its handler: its getters answer null, and its
// setters do nothing and raise no error.
TEST(ContactCases, ScriptClassContactHoldsNothing) {
  physics_vm vm;
  EXPECT_EQ(vm.run(uR"(
class Kept : b2Contact { function this() { } }
var k = new Kept();
k.enabled = true;
k.densityA = 2;
= k.getBodyB() + " " + k.getNext() + " " + k.enabled + " " + k.isTouching + " " + k.densityA;
)"),
            "null null null null null");
}

// The first 120 steps are two seconds, enough for the ball to come to rest. The script then lifts
// the ball's centre to y = 5, about 4 above its resting height. This happens between steps on
// purpose: the same setPosition inside a handler would be ignored. The new restitution is set on
// both fixtures, from within the begin handler, where changing fixture numbers is allowed.
TEST(ContactCases, FixtureChangeReachesContactsMadeBefore) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kSetUp), "");
  // Resting on the ground, then made bouncy through a contact: the next
  // landing bounces although the contact was mixed before the change.
  EXPECT_EQ(vm.run(uR"(
for (var i = 0; i < 120; i++) w.step(1.0 / 60);
w.onBeginContact = null;
ball.setPosition(0, 5);
var bounced = false;
w.onEndContact = function(world, c) { bounced = true; };
w.onBeginContact = function(world, c) { c.restitutionB = 1; c.restitutionA = 1; };
for (var i = 0; i < 120; i++) w.step(1.0 / 60);
= bounced;
)"),
            "true");
}

}  // namespace
}  // namespace qvtest
