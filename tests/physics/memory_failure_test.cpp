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
struct joint_memory : joint_test_world {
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

TEST_F(joint_memory, AJointWhoseRecordCannotBeMadeIsNotMade) {
  b2JointEx* rope = made_short_of_memory(
      [&] { return create_distance_joint(world.get(), left, right, {-1, 3}, {1, 3}, {}, false); });
  ASSERT_TRUE(rope && rope->joint());
  // The body's teardown finds a record for each of its joints.
  destroy_body_joints(right);
  EXPECT_EQ(world->GetJointCount(), 1);
}

TEST_F(joint_memory, AGearThatCannotBeMadeLeavesNoJointBehind) {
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

TEST_F(joint_memory, ABodysJointsGoWithoutAllocating) {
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
  int runs = qvtest::each_failing_allocation([&] { vm.run(u"make();"); }, [&](bool, bool, int n) {
    tool::uncounted_allocations uncounted;
    for (b2Body* body = world->GetBodyList(); body; body = body->GetNext()) {
      BodyEx* link = BodyEx::fromBody(body);
      ASSERT_NE(link, nullptr) << "allocation " << n;
      EXPECT_EQ(nolvek::native_data(link->object.get()), body) << "allocation " << n;
      EXPECT_NE(body->GetFixtureList(), nullptr) << "allocation " << n;
    }
  });
  EXPECT_GE(runs, 2);
  EXPECT_GE(vm.get_int("made"), 2);
}

}  // namespace
