// Joints and bodies made and destroyed while memory runs out, each counted
// allocation (operator new among them) failing in turn: a failing step
// leaves the world as it was, with no joint or body that nothing owns, and
// the sanitizer build's leak check sees any record left behind.
#include <gtest/gtest.h>

#include "core/alloc_fail.h"
#include "physics/physics_world.h"
#include "tests/allocation_sweep.h"
#include "tests/physics/joint_test_world.h"
#include "tests/physics/physics_vm.h"

namespace {

// Two wheels on hinges to the ground, and a weld between the wheels.
struct JointMemory : joint_test_world {
  b2Body* ground = box(b2_staticBody, {0, 0});
  b2Body* left = ball(b2_dynamicBody, {-1, 3});
  b2Body* right = ball(b2_dynamicBody, {1, 3});
  b2JointEx* hinge1 = keep(create_revolute_joint(world.get(), ground, left, {-1, 3}, {}, false));
  b2JointEx* hinge2 = keep(create_revolute_joint(world.get(), ground, right, {1, 3}, {}, false));
  b2JointEx* weld = keep(create_weld_joint(world.get(), left, right, {0, 3}, false));

  // Runs the creator with each allocation failing in turn: a run that
  // fails leaves the world's joints as they were. Answers the record of
  // the run that met no failure.
  template <class Create>
  b2JointEx* made_short_of_memory(Create create) {
    int before = world->GetJointCount();
    b2JointEx* made = nullptr;
    int runs = qvtest::each_failing_allocation(
        [&] {
          joint_made m = create();
          tool::uncounted_allocations uncounted;
          made = keep(m);
        },
        [&](bool failed, bool threw, int n) {
          EXPECT_EQ(threw, failed) << "allocation " << n;
          EXPECT_EQ(world->GetJointCount(), failed ? before : before + 1) << "allocation " << n;
        });
    EXPECT_GE(runs, 1);
    return made;
  }
};

TEST_F(JointMemory, AJointWhoseRecordCannotBeMadeIsNotMade) {
  b2JointEx* rope = made_short_of_memory(
      [&] { return create_distance_joint(world.get(), left, right, {-1, 3}, {1, 3}, {}, false); });
  ASSERT_TRUE(rope && rope->joint());
  // The body's teardown finds a record for each of its joints.
  destroy_body_joints(right);
  EXPECT_EQ(world->GetJointCount(), 1);
}

TEST_F(JointMemory, AGearThatCannotBeMadeLeavesNoJointBehind) {
  b2JointEx* gear =
      made_short_of_memory([&] { return create_gear_joint(world.get(), left, right, hinge1, hinge2, 2, false); });
  ASSERT_TRUE(gear && gear->joint());
  // The one gear made is the one each hinge lists: destroying the second
  // hinge takes it along, and nothing couples the first one any more.
  destroy_joint(hinge2);
  EXPECT_EQ(gear->joint(), nullptr);
  step(5);
  destroy_joint(hinge1);
  EXPECT_EQ(world->GetJointCount(), 1);
}

TEST_F(JointMemory, ABodysJointsGoWithoutAllocating) {
  b2JointEx* gear = keep(create_gear_joint(world.get(), left, right, hinge1, hinge2, 2, false));
  ASSERT_TRUE(gear && gear->joint());
  int runs = qvtest::each_failing_allocation(
      [&] {
        destroy_body_joints(right);
        world->DestroyBody(right);
      },
      [&](bool failed, bool threw, int n) {
        EXPECT_FALSE(failed) << "allocation " << n;
        EXPECT_FALSE(threw) << "allocation " << n;
      });
  EXPECT_EQ(runs, 0);
  for (b2JointEx* gone : {hinge2, weld, gear}) EXPECT_EQ(gone->joint(), nullptr);
  EXPECT_NE(hinge1->joint(), nullptr);
  EXPECT_EQ(world->GetJointCount(), 1);
  step(5);
}

// Every body of the world has its object and its fixture, every joint its
// record.
void expect_whole(const b2World& world, int n) {
  tool::uncounted_allocations uncounted;
  for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
    BodyEx* link = BodyEx::fromBody(body);
    ASSERT_NE(link, nullptr) << "allocation " << n;
    EXPECT_EQ(nolvek::native_data(link->object.get()), body) << "allocation " << n;
    EXPECT_NE(body->GetFixtureList(), nullptr) << "allocation " << n;
  }
  for (const b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext()) {
    b2JointEx* ex = b2JointEx::fromJoint(const_cast<b2Joint*>(joint));
    ASSERT_NE(ex, nullptr) << "allocation " << n;
    EXPECT_EQ(ex->joint(), joint) << "allocation " << n;
  }
}

// Bodies made by a script while memory runs out: every body the world holds
// has its object and its fixture, whichever allocation failed.
TEST(BodyMemory, ABodyThatCannotBeMadeIsNotLeftInTheWorld) {
  qvtest::physics_vm vm;
  ASSERT_EQ(vm.run(uR"(
var w = new b2World(0, 0);
var box = b2PolygonShape.fromRect(0.5, 0.5);
var made = 0;
function make() {
  try { w.createBody(box, #static, 1, 0.3, 0.2, 0, 0); made++; } catch (e) {}
  try { w.createBody(box, #dynamic, 1, 0.3, 0.2, 0, 2); made++; } catch (e) {}
}
)"),
            "");
  auto* world = nolvek::native_data_ptr<PhysicsWorld>(vm.get("w").bits);
  ASSERT_NE(world, nullptr);
  int runs = qvtest::each_failing_allocation([&] { vm.run(u"make();"); },
                                             [&](bool, bool, int n) { expect_whole(*world, n); });
  EXPECT_GE(runs, 2);
  EXPECT_GE(vm.get_int("made"), 2);
}

// A script builds a gear train, welds its wheels and destroys a wheel while
// memory runs out: what a failing call made is undone, so the world's
// joints are those the script was given.
TEST(ScriptMemory, JointsAndBodiesMadeAndDestroyedShortOfMemoryAreAllOwned) {
  qvtest::physics_vm vm;
  ASSERT_EQ(vm.run(uR"(
var w = new b2World(0, 0);
var box = b2PolygonShape.fromRect(0.5, 0.5);
var ground = w.createBody(box, #static, 0, 0.3, 0.2, 0, 0);
var given = 0;
function build() {
  var a = w.createBody(box, #dynamic, 1, 0.3, 0.2, -1, 3);
  var b = w.createBody(box, #dynamic, 1, 0.3, 0.2, 1, 3);
  var h1 = w.createRevoluteJoint(ground, a, -1, 3);
  given++;
  var h2 = w.createRevoluteJoint(ground, b, 1, 3);
  given++;
  w.createGearJoint(a, b, h1, h2, 2);
  given++;
  w.createWeldJoint(a, b, 0, 3);
  given++;
  w.destroyBody(b);
  given -= 3;
}
)"),
            "");
  auto* world = nolvek::native_data_ptr<PhysicsWorld>(vm.get("w").bits);
  ASSERT_NE(world, nullptr);
  int runs = qvtest::each_failing_allocation([&] { vm.run(u"try { build(); } catch (e) {}"); },
                                             [&](bool, bool, int n) {
                                               expect_whole(*world, n);
                                               EXPECT_EQ(world->GetJointCount(), vm.get_int("given"))
                                                   << "allocation " << n;
                                             });
  EXPECT_GE(runs, 10);
}

// Fills the VM's heap with live data and forbids it to grow, so the next
// object a native makes cannot be had.
void fill_heap(qvtest::physics_vm& vm) {
  ASSERT_EQ(vm.run(u"var held = null; function fill() { try { while (true) held = [held]; } catch (e) {} }"), "");
  vm.vm->heap_increment = 0;
  vm.vm->call_with_argv(nlv::null_value, vm.get("fill"), 0, nullptr);
}

// A heap that is full of live data and may not grow: the joint's object
// cannot be made, and the joint made for it goes again.
TEST(ScriptMemory, AJointWhoseObjectCannotBeMadeIsUnmade) {
  qvtest::physics_vm vm;
  ASSERT_EQ(vm.run(uR"(
var w = new b2World(0, 0);
var box = b2PolygonShape.fromRect(0.5, 0.5);
var a = w.createBody(box, #dynamic, 1, 0.3, 0.2, -1, 3);
var b = w.createBody(box, #dynamic, 1, 0.3, 0.2, 1, 3);
var made = false;
function weld() { try { w.createWeldJoint(a, b, 0, 3); made = true; } catch (e) {} }
)"),
            "");
  auto* world = nolvek::native_data_ptr<PhysicsWorld>(vm.get("w").bits);
  ASSERT_NE(world, nullptr);
  fill_heap(vm);
  vm.vm->call_with_argv(nlv::null_value, vm.get("weld"), 0, nullptr);
  EXPECT_FALSE(nolvek::value_is_true(vm.get("made").bits));
  EXPECT_EQ(world->GetJointCount(), 0);
}

}  // namespace
