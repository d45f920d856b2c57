// A world made from a script steps its bodies as Box2D does, and the same
// world stepped twice lands on the same positions bit for bit.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstring>
#include <string>

#include "tests/physics/physics_vm.h"

namespace {

// Boxes dropped in a pile on a ground; prints each box's position with all
// the bits of its 32-bit value.
const char16_t* pile_script = uR"(
var w = new b2World(0, 9.8);
w.createBody(b2PolygonShape.fromRect(10, 0.5), #static, 0, 0.3, 0.2, 0, 10);
var boxes = [];
var shape = b2PolygonShape.fromRect(0.25, 0.25);
for (var i = 0; i < 30; i++)
  boxes.push(w.createBody(shape, #dynamic, 1, 0.3, 0.2, (i % 5) * 0.3 - 0.6, 9 - (i / 5) * 0.6));
for (var s = 0; s < 240; s++) w.step(1.0 / 60);
for (var i = 0; i < boxes.length; i++) {
  var (x, y) = boxes[i].getPosition();
  console.printf("%.9g %.9g\n", x, y);
}
)";

TEST(WorldStep, SameWorldSteppedTwiceLandsOnTheSameBits) {
  std::string first, second;
  {
    qvtest::physics_vm vm;
    first = vm.run(pile_script);
  }
  {
    qvtest::physics_vm vm;
    second = vm.run(pile_script);
  }
  ASSERT_EQ(first.find("error"), std::string::npos) << first;
  EXPECT_EQ(first, second);
  // The pile settles on the ground's top (y 9.5) instead of falling through.
  EXPECT_NE(first.find("9.2"), std::string::npos) << first;
}

// The pile stepped with other arguments in place of the default ones.
std::string pile_stepped_with(const std::u16string& arguments) {
  std::u16string script = pile_script;
  const std::u16string call = u"w.step(1.0 / 60)";
  script.replace(script.find(call), call.size(), u"w.step(" + arguments + u")");
  qvtest::physics_vm vm;
  return vm.run(script.c_str());
}

// Without counts a step makes 3 velocity and 8 position iterations; the
// pile's contacts land elsewhere with one more or one fewer of either.
TEST(WorldStep, DefaultIterationsAreThreeVelocityAndEightPosition) {
  std::string by_default = pile_stepped_with(u"1.0 / 60");
  ASSERT_EQ(by_default.find("error"), std::string::npos) << by_default;
  EXPECT_EQ(by_default, pile_stepped_with(u"1.0 / 60, 3, 8"));
  for (const char16_t* other : {u"1.0 / 60, 2, 8", u"1.0 / 60, 4, 8", u"1.0 / 60, 3, 7", u"1.0 / 60, 3, 9"})
    EXPECT_NE(by_default, pile_stepped_with(other)) << std::string(other, other + std::char_traits<char16_t>::length(other));
}

TEST(WorldStep, ScriptWorldMatchesTheLibraryCalledDirectly) {
  qvtest::physics_vm vm;
  std::string out = vm.run(uR"(
var w = new b2World(0, 9.8);
var ball = w.createBody(new b2CircleShape(0.5), #dynamic, 1, 0.3, 0.2, 1, 2);
for (var s = 0; s < 60; s++) w.step(1.0 / 60, 3, 8);
var (x, y) = ball.getPosition();
)");
  ASSERT_EQ(out, "");
  b2World world(b2Vec2(0, 9.8f));
  world.SetAllowSleeping(false);
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position.Set(1, 2);
  b2Body* ball = world.CreateBody(&def);
  b2CircleShape circle;
  circle.m_radius = 0.5f;
  b2FixtureDef fixture;
  fixture.shape = &circle;
  fixture.density = 1;
  fixture.friction = 0.3f;
  fixture.restitution = 0.2f;
  ball->CreateFixture(&fixture);
  for (int s = 0; s < 60; ++s) world.Step(float(1.0 / 60), 3, 8);
  // Both results are the library's floats, widened.
  EXPECT_EQ(nlv::float_of(vm.get("x")), double(ball->GetPosition().x));
  EXPECT_EQ(nlv::float_of(vm.get("y")), double(ball->GetPosition().y));
  EXPECT_GT(ball->GetPosition().y, 6.0f);
}

}  // namespace
