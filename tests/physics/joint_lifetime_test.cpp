// Joint records and the order joints go in: each native object freed once,
// gears before the joints they couple, records detached, never dangling.
#include "joint_test_world.h"

namespace {

// Each test builds a few joints on a fresh world, ends some by one route (the joint, a body, or
// the whole world) and then reads the records and the joint count. The records stay readable after
// their joints are gone because keep() holds the maker's reference until the fixture is torn down.
// A record whose joint has ended answers null from joint(). Several tests then step the world, so
// that a gear left coupled to a freed hinge would be used.
struct Lifetime : joint_test_world {
  b2Body* ground = nullptr;
  b2Body* left = nullptr;
  b2Body* right = nullptr;
  b2JointEx* hinge1 = nullptr;
  b2JointEx* hinge2 = nullptr;
  b2JointEx* gear = nullptr;

  // Two wheels on hinges to the ground, coupled by a gear.
  void make_gear_train() {
    ground = box(b2_staticBody, {0, 0});
    left = ball(b2_dynamicBody, {-1, 3});
    right = ball(b2_dynamicBody, {1, 3});
    hinge1 = keep(create_revolute_joint(world.get(), ground, left, {-1, 3}, {}, false));
    hinge2 = keep(create_revolute_joint(world.get(), ground, right, {1, 3}, {}, false));
    // Both hinges must exist by now, since the gear is built from their records.
    gear = keep(create_gear_joint(world.get(), left, right, hinge1, hinge2, 2, false));
    ASSERT_TRUE(gear && gear->joint());
    ASSERT_EQ(world->GetJointCount(), 3);
  }
};

TEST_F(Lifetime, DestroyingAJointDetachesItsRecord) {
  b2Body* a = box(b2_dynamicBody, {0, 0});
  b2Body* b = box(b2_dynamicBody, {2, 0});
  b2JointEx* ex = keep(create_weld_joint(world.get(), a, b, {1, 0}, false));
  b2Joint* joint = ex->joint();
  EXPECT_EQ(b2JointEx::fromJoint(joint), ex);
  destroy_joint(ex);
  EXPECT_EQ(ex->joint(), nullptr);
  EXPECT_EQ(world->GetJointCount(), 0);
  destroy_joint(ex);  // a second time: nothing
  EXPECT_EQ(world->GetJointCount(), 0);
}

TEST_F(Lifetime, AGearGoesFirstWhenACoupledJointIsDestroyed) {
  make_gear_train();
  destroy_joint(hinge1);
  EXPECT_EQ(gear->joint(), nullptr);
  EXPECT_EQ(hinge1->joint(), nullptr);
  EXPECT_NE(hinge2->joint(), nullptr);
  // Of three joints, hinge1 and the gear are gone, so one is left.
  EXPECT_EQ(world->GetJointCount(), 1);
  step(5);
  // The surviving hinge no longer lists the gear: destroying it is plain.
  destroy_joint(hinge2);
  EXPECT_EQ(world->GetJointCount(), 0);
}

TEST_F(Lifetime, DestroyingTheGearLeavesTheHinges) {
  make_gear_train();
  destroy_joint(gear);
  EXPECT_EQ(world->GetJointCount(), 2);
  destroy_joint(hinge1);
  destroy_joint(hinge2);
  EXPECT_EQ(world->GetJointCount(), 0);
}

TEST_F(Lifetime, AGearGoesWithTheGroundBodyOfItsHinges) {
  make_gear_train();
  // The gear is not attached to the ground, yet it couples the ground's hinges.
  destroy_body_joints(ground);
  // Box2D's DestroyBody frees the attached joints itself and tells only a destruction listener.
  // None is set here, so the joints have to go through destroy_body_joints first.
  world->DestroyBody(ground);
  for (b2JointEx* ex : {hinge1, hinge2, gear}) EXPECT_EQ(ex->joint(), nullptr);
  EXPECT_EQ(world->GetJointCount(), 0);
  step(5);
}

TEST_F(Lifetime, AWheelsDestructionTakesTheGearAndItsOwnHinge) {
  make_gear_train();
  destroy_body_joints(left);
  world->DestroyBody(left);
  EXPECT_EQ(gear->joint(), nullptr);
  EXPECT_EQ(hinge1->joint(), nullptr);
  EXPECT_NE(hinge2->joint(), nullptr);
  EXPECT_EQ(world->GetJointCount(), 1);
  step(5);
}

TEST_F(Lifetime, TheDestructionListenersGoodbyeDetachesARecord) {
  struct listener : b2DestructionListener {
    int joints = 0;
    void SayGoodbye(b2Joint* joint) override {
      ++joints;
      joint_goodbye(joint);
    }
    void SayGoodbye(b2Fixture*) override {}
  } l;
  world->SetDestructionListener(&l);
  b2Body* a = box(b2_dynamicBody, {0, 0});
  b2Body* b = box(b2_dynamicBody, {2, 0});
  b2JointEx* weld = keep(create_weld_joint(world.get(), a, b, {1, 0}, false));
  b2JointEx* rope = keep(create_distance_joint(world.get(), a, b, {0, 0}, {2, 0}, {}, false));
  // No destroy_body_joints here: Box2D calls SayGoodbye for each attached joint before freeing it.
  // The weld and the rope both hold b, hence two calls.
  world->DestroyBody(b);
  EXPECT_EQ(l.joints, 2);
  EXPECT_EQ(weld->joint(), nullptr);
  EXPECT_EQ(rope->joint(), nullptr);
  // The world outlives the local listener, so it must not keep the pointer.
  world->SetDestructionListener(nullptr);
}

TEST_F(Lifetime, RecordsOutliveTheirWorld) {
  make_gear_train();
  // This must come before the reset, while the joints can still be walked. The fixture's
  // destructor then finds no world and only releases the records.
  detach_world_joints(world.get());
  world.reset();
  for (b2JointEx* ex : {hinge1, hinge2, gear}) EXPECT_EQ(ex->joint(), nullptr);
}

TEST_F(Lifetime, AJointOutlivesItsDroppedRecordHolder) {
  b2Body* a = box(b2_dynamicBody, {0, 0});
  b2Body* b = box(b2_dynamicBody, {2, 0});
  // Not passed to keep(), because the test releases the maker's reference itself and the fixture
  // would release it a second time.
  joint_made made = create_weld_joint(world.get(), a, b, {1, 0}, false);
  b2Joint* joint = made.joint->joint();
  made.joint->release();  // the script dropped its object: the world's reference keeps the record
  EXPECT_EQ(b2JointEx::fromJoint(joint), made.joint);
  step(2);
  destroy_body_joints(a);
  EXPECT_EQ(world->GetJointCount(), 0);
}

TEST_F(Lifetime, NothingIsDestroyedWhileTheWorldSteps) {
  struct listener : b2ContactListener {
    b2JointEx* target = nullptr;
    int calls = 0;
    void BeginContact(b2Contact*) override {
      ++calls;
      // Box2D calls this from inside Step, while the world is locked and joints may not be
      // destroyed.
      destroy_joint(target);
    }
  } l;
  b2Body* floor = box(b2_staticBody, {0, 0}, 2);
  // The floor's top is at y = 2 and the ball's lowest point at 2.6 - 0.5 = 2.1, so they touch
  // within the 60 steps.
  b2Body* falling = ball(b2_dynamicBody, {0, 2.6f});
  b2Body* other = ball(b2_dynamicBody, {5, 5});
  l.target = keep(create_weld_joint(world.get(), falling, other, {0, 2.6f}, false));
  world->SetContactListener(&l);
  step(60);
  world->SetContactListener(nullptr);
  EXPECT_GT(l.calls, 0);
  // The refused call isn't carried out later either: the joint is still there once stepping is
  // over.
  EXPECT_NE(l.target->joint(), nullptr);
  EXPECT_EQ(world->GetJointCount(), 1);
  (void)floor;
}

}  // namespace
