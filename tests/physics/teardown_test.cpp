// Destroying bodies and worlds in every order: ended contacts come before a
// body's object is disposed, destructions asked for from those reports
// wait for the teardown in progress, a collected world disposes of its
// bodies without calling scripts, and every native object goes once.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "graphics/sk_canvas.h"
#include "host/base/flags.h"
#include "physics/physics_counters.h"
#include "tests/graphics/canvas_test_util.h"
#include "tests/physics/physics_vm.h"

namespace qvtest {
namespace {

// A ball resting on a static ground (their contact touches).
constexpr const char16_t* kResting = uR"(
var w = new b2World();
var ground = w.createBody(b2PolygonShape.fromRect(5, 0.5), #static, 0, 0.3, 0.2, 0, 10);
var ball = w.createBody(new b2CircleShape(0.5), #dynamic, 1, 0.3, 0.2, 0, 8.9);
for (var i = 0; i < 60; i++) w.step(1.0 / 60);
function attempt(f) { try { return f(); } catch (e) { return e.message; } }
)";

TEST(Teardown, EndedContactIsReportedBeforeTheBodyIsDisposed) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kResting), "");
  EXPECT_EQ(vm.run(uR"(
w.onEndContact = function(world, c) {
  = "ended: " + (c.getBodyB() === ball) + " " + attempt(function() { return ball.getMass(); }) + "\n";
};
w.destroyBody(ball);
= "after: " + attempt(function() { return ball.getMass(); }) + " " + w.getBodyCount();
)"),
            "ended: true 0.785398\nafter: Disposed object exception 1");
}

TEST(Teardown, DestructionAskedForDuringATeardownWaitsForIt) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kResting), "");
  int bodies = b2body_instances.count();
  EXPECT_EQ(vm.run(uR"(
w.onEndContact = function(world, c) {
  world.destroyBody(ground);
  = "in handler: " + ground.bodyType + " " + world.getBodyCount() + "\n";
};
w.destroyBody(ball);
= "after: " + w.getBodyCount() + " " + attempt(function() { return ground.bodyType; });
)"),
            "in handler: static 2\nafter: 0 Disposed object exception");
  EXPECT_EQ(b2body_instances.count(), bodies - 2);
}

TEST(Teardown, HandlerDestroyingTheBodyBeingTornDownDestroysItOnce) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kResting), "");
  int bodies = b2body_instances.count();
  EXPECT_EQ(vm.run(uR"(
w.onEndContact = function(world, c) { world.destroyBody(ball); world.destroyBody(ball); };
w.destroyBody(ball);
w.destroyBody(ball);
= w.getBodyCount();
)"),
            "1");
  EXPECT_EQ(b2body_instances.count(), bodies - 1);
}

// Switching a body off or changing its type ends its contacts at once; a
// handler that asks for the body's end then gets it after the change.
struct ending_change {
  const char* name;
  const char16_t* change;
};
void PrintTo(const ending_change& c, std::ostream* os) { *os << c.name; }

const ending_change kEndingChanges[] = {
    {"switched_off", u"ball.active = false;"},
    {"made_static", u"ball.bodyType = #static;"},
    {"made_kinematic", u"ball.bodyType = #kinematic;"},
};

class ContactEndingChange : public testing::TestWithParam<ending_change> {};

TEST_P(ContactEndingChange, HandlerDestroyingTheBodyWaitsForTheChange) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kResting), "");
  ASSERT_EQ(vm.run(uR"(
w.onEndContact = function(world, c) {
  = "ended; ";
  world.destroyBody(c.getBodyB());
  = attempt(function() { world.step(0.1); }) + "; ";
};
)"),
            "");
  EXPECT_EQ(vm.run(std::u16string(GetParam().change) + u" = w.getBodyCount() + \" \" + attempt(function() { return ball.getMass(); });"),
            "ended; World is locked during callbacks; 1 Disposed object exception");
}

INSTANTIATE_TEST_SUITE_P(Changes, ContactEndingChange, testing::ValuesIn(kEndingChanges),
                         [](const testing::TestParamInfo<ending_change>& info) { return std::string(info.param.name); });

// A joint asked for from a teardown's report would hold the body going
// away: its object holds no joint.
TEST(Teardown, NoJointIsMadeWhileATeardownReports) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kResting), "");
  EXPECT_EQ(vm.run(uR"(
var j = null;
w.onEndContact = function(world, c) { j = world.createRevoluteJoint(c.getBodyA(), c.getBodyB(), 0, 9); };
w.destroyBody(ball);
for (var i = 0; i < 30; i++) w.step(1.0 / 60);
= w.getJointCount() + " " + (j instanceof b2RevoluteJoint) + " " + attempt(function() { return j.motorSpeed; });
)"),
            "0 true Disposed object exception");
}

TEST(Teardown, BodiesMayBeMadeWhileATeardownReports) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kResting), "");
  EXPECT_EQ(vm.run(uR"(
var made = null;
w.onEndContact = function(world, c) {
  made = world.createBody(new b2CircleShape(0.5), #dynamic, 1, 0.3, 0.2, 0, 8.9);
  = attempt(function() { c.getBodyA().active = false; }) + "\n";
};
w.destroyBody(ball);
for (var i = 0; i < 30; i++) w.step(1.0 / 60);
= w.getBodyCount() + " " + (made.getPosition() < 9);
)"),
            "World is locked during callbacks\n2 true");
}

TEST(Teardown, CollectedWorldDisposesOfItsBodiesWithoutCallingScripts) {
  physics_vm vm;
  int worlds = b2world_instances.count();
  ASSERT_EQ(vm.run(kResting), "");
  ASSERT_EQ(b2world_instances.count(), worlds + 1);
  ASSERT_EQ(vm.run(u"w.onEndContact = function(world, c) { = \"called\"; }; w = null;"), "");
  vm.vm->collect_garbage();
  EXPECT_EQ(b2world_instances.count(), worlds);
  EXPECT_EQ(vm.run(u"= attempt(function() { return ball.getMass(); }) + \" \" + attempt(function() { return ground.awake; });"),
            "Disposed object exception Disposed object exception");
  // A second collection finds nothing more to free.
  vm.vm->collect_garbage();
  EXPECT_EQ(b2world_instances.count(), worlds);
}

TEST(Teardown, WorldKeptOnlyByItsScriptLivesOn) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kResting), "");
  // The ball object is kept by its body, not by the script.
  ASSERT_EQ(vm.run(u"ball.onDraw = function(body, canvas) { = \"drawn \" + (body.getMass() > 0); }; ball = null;"), "");
  vm.vm->collect_garbage();
  SkBitmap pixels = blank_bitmap(8, 8);
  SkCanvas canvas(pixels);
  vm.set_global("canvas", vm.group->newCanvas(&canvas));
  EXPECT_EQ(vm.run(u"w.doDraw(canvas);"), "drawn true");
}

TEST(Teardown, DroppedShapeLeavesItsBodiesTheirOwnCopies) {
  physics_vm vm;
  ASSERT_EQ(vm.run(uR"(
var w = new b2World(0, 0);
var shape = new b2CircleShape(0.5);
var bodies = [w.createBody(shape), w.createBody(shape), w.createBody(shape, #dynamic, 1, 0.3, 0.2, 0.7, 0)];
shape = null;
)"),
            "");
  vm.vm->collect_garbage();
  // Overlapping circles of radius 0.5 push apart through their own copies.
  EXPECT_EQ(vm.run(uR"(
for (var i = 0; i < 30; i++) w.step(1.0 / 60);
var (x, y) = bodies[2].getPosition();
= bodies[0].getMass() + " " + (x > 0.7);
)"),
            "0.785398 true");
}

TEST(Teardown, EndOfTheVmFreesLiveWorldsOnce) {
  int worlds = b2world_instances.count();
  {
    physics_vm vm;
    ASSERT_EQ(vm.run(kResting), "");
    ASSERT_EQ(vm.run(u"var other = new b2World(); other.createBody(new b2CircleShape(1)); var shape = new b2CircleShape(2);"), "");
    EXPECT_EQ(b2world_instances.count(), worlds + 2);
  }
  EXPECT_EQ(b2world_instances.count(), worlds);
}

TEST(Teardown, DrawWalkVisitsNewestFirstAndSkipsDestroyedBodies) {
  physics_vm vm;
  SkBitmap pixels = blank_bitmap(8, 8);
  SkCanvas canvas(pixels);
  vm.set_global("canvas", vm.group->newCanvas(&canvas));
  EXPECT_EQ(vm.run(uR"(
var w = new b2World();
var shape = new b2CircleShape(1);
var first = w.createBody(shape), second = w.createBody(shape), third = w.createBody(shape), fourth = w.createBody(shape);
first.onDraw = function(body, c) { = "first " + (body === first) + " " + (c === canvas) + "\n"; };
second.onDraw = function(body, c) { = "second\n"; };
fourth.onDraw = function(body, c) { = "fourth destroys second\n"; w.destroyBody(second); throw new Error("fourth failed"); };
= w.doDraw(canvas) === w;
)"),
            "fourth destroys second\nError: fourth failed\n\tat @7@26\tundefined\t7\n\tat\tundefined\t8\n\n"
            "first true true\ntrue");
}

// A drawer gets the body and the canvas, nothing more: one that asks for a
// third parameter is refused at its call and reported, and the walk goes on.
TEST(Teardown, DrawerGetsTwoArguments) {
  physics_vm vm;
  SkBitmap pixels = blank_bitmap(8, 8);
  SkCanvas canvas(pixels);
  vm.set_global("canvas", vm.group->newCanvas(&canvas));
  std::string out = vm.run(uR"(
var w = new b2World();
var shape = new b2CircleShape(1);
var first = w.createBody(shape), second = w.createBody(shape);
var calls = 0;
first.onDraw = function(body, c) { calls++; };
second.onDraw = function(body, c, extra) { calls += 10; };
w.doDraw(canvas);
= "|" + calls;
)");
  EXPECT_NE(out.find("Wrong number of arguments"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.rfind('|')), "|1");
}

TEST(Teardown, CountersLogTheirLinesWhenVerbose) {
  log_host host;
  unsigned char was = verbose;
  verbose = 1;
  int worlds = b2world_instances.count(), bodies = b2body_instances.count();
  {
    physics_vm vm;
    // Verbose runs also write the collector's lines on the VM's streams.
    std::string out = vm.run(u"var w = new b2World(); var b = w.createBody(new b2CircleShape(1), #static); w.destroyBody(b);");
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
  }
  verbose = was;
  auto line = [](const char* name, int n) { return "Log-M:\t" + std::string(name) + ".instances\t" + std::to_string(n) + "\n"; };
  ASSERT_EQ(host.lines.size(), 5u);
  EXPECT_EQ(host.lines[0], line("b2World", worlds + 1));
  EXPECT_EQ(host.lines[1], "Static body expected zero density!");
  EXPECT_EQ(host.lines[2], line("b2Body", bodies + 1));
  EXPECT_EQ(host.lines[3], line("b2Body", bodies));
  EXPECT_EQ(host.lines[4], line("b2World", worlds));
}

}  // namespace
}  // namespace qvtest
