#pragma once
// A Box2D world for the joint and drawing tests, made directly (no script):
// boxes and balls of one fixture each, and a record holder that releases
// the maker's reference of every joint record at the end of the test,
// after the world let go of its own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "physics/joint_create.h"

struct joint_test_world : ::testing::Test {
  std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0, -10));
  std::vector<b2JointEx*> records;

  ~joint_test_world() override {
    if (world) detach_world_joints(world.get());
    for (b2JointEx* ex : records) ex->release();
  }

  b2Body* box(b2BodyType type, b2Vec2 at, float half = 0.5f, b2World* in = nullptr) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    b2Body* body = (in ? in : world.get())->CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(half, half);
    body->CreateFixture(&shape, type == b2_staticBody ? 0.0f : 1.0f);
    return body;
  }

  b2Body* ball(b2BodyType type, b2Vec2 at, float radius = 0.5f) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    b2Body* body = world->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = radius;
    body->CreateFixture(&shape, 1.0f);
    return body;
  }

  // Keeps the record for release at the end; answers it (null: refused).
  b2JointEx* keep(joint_made made) {
    if (made.joint) records.push_back(made.joint);
    return made.joint;
  }

  void step(int times = 1, float dt = 1.0f / 60) {
    for (int i = 0; i < times; ++i) {
      joints_before_step(world.get(), dt);
      world->Step(dt, 8, 3);
    }
  }
};
