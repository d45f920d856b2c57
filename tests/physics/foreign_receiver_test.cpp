// Every member of every physics class called with a receiver of another
// kind (another physics class, a graphics object, a plain object, a class):
// each is refused with "Disposed object exception" and nothing reads the
// foreign object as its own. (Numbers never reach a native as `this`: the
// engine refuses them first.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/physics/physics_vm.h"

namespace qvtest {
namespace {

constexpr const char16_t* kSetUp = uR"(
var w = new b2World(0, 10);
var ground = w.createBody(b2PolygonShape.fromRect(5, 0.5), #static, 0, 0.3, 0.2, 0, 10);
var ball = w.createBody(new b2CircleShape(0.5), #dynamic, 1, 0.3, 0.2, 0, 4);
var hinge = w.createRevoluteJoint(ground, ball, 0, 4);
var slider = w.createPrismaticJoint(ground, ball, 0, 4, 1, 0, 0);
function refused(f) { try { f(); return "answered"; } catch (e) { return e.message; } }
)";

// A receiver and the class whose instance it is (empty for none of these).
struct receiver {
  const char16_t* code;
  const char16_t* own_class;
};

const receiver kReceivers[] = {
    {u"w", u"b2World"},
    {u"ball", u"b2Body"},
    {u"new b2CircleShape(1)", u"b2CircleShape"},
    {u"b2PolygonShape.fromRect(1, 1)", u"b2PolygonShape"},
    {u"hinge", u"b2RevoluteJoint"},
    {u"slider", u"b2PrismaticJoint"},
    {u"new Paint()", u""},
    {u"new Matrix()", u""},
    {u"{x: 1}", u""},
    {u"b2World", u""},
};

// A class, its methods (reached through the class and called on each
// receiver) and its properties (read on the class itself: a property is
// found only on its own class's objects, so the class is the one foreign
// value a getter can be given).
struct class_members {
  const char16_t* name;
  std::vector<const char16_t*> methods;
  std::vector<const char16_t*> properties;
};
void PrintTo(const class_members& c, std::ostream* os) {
  for (const char16_t* p = c.name; *p; ++p) *os << char(*p);
}
std::string class_name_of(const testing::TestParamInfo<class_members>& info) {
  std::string name;
  for (const char16_t* p = info.param.name; *p; ++p) name += char(*p);
  return name;
}

const std::vector<const char16_t*> kLimitMethods = {u"getLimits", u"setLimits"};
const std::vector<const char16_t*> kLimitProperties = {u"lowerLimit", u"upperLimit", u"enableLimit",
                                                       u"enableMotor", u"motorSpeed"};

std::vector<const char16_t*> with(std::vector<const char16_t*> list, const char16_t* more) {
  list.push_back(more);
  return list;
}

const class_members kClasses[] = {
    {u"b2World",
     {u"step", u"doDraw", u"doDebugDraw", u"clearForces", u"createBody", u"destroyBody", u"createRevoluteJoint",
      u"createDistanceJoint", u"createFrictionJoint", u"createGearJoint", u"createPrismaticJoint",
      u"createLineJoint", u"createMouseJoint", u"createPulleyJoint", u"createWeldJoint", u"destroyJoint",
      u"setWarmStarting", u"setContinuousPhysics", u"getProxyCount", u"getBodyCount", u"getJointCount",
      u"getContactCount", u"setGravity", u"getGravity"},
     {u"scale", u"autoClearForces"}},
    {u"b2Body",
     {u"applyForce", u"applyTorque", u"getPosition", u"setPosition", u"getAngle", u"setAngle", u"setTransform",
      u"getLocalCenter", u"getLocalPoint", u"getLocalVector", u"getMass", u"getInertia", u"getWorldCenter",
      u"getWorldPoint", u"getWorldVector", u"applyLinearImpulse", u"applyAngularImpulse", u"setLinearVelocity",
      u"getLinearVelocity", u"setLinearDamping", u"getLinearDamping", u"setAngularDamping", u"getAngularDamping",
      u"getLinearVelocityFromLocalPoint", u"getLinearVelocityFromWorldPoint"},
     {u"bodyType", u"fixedRotation", u"bullet", u"awake", u"active", u"sleepingAllowed"}},
    {u"b2Contact",
     {u"getNext", u"getBodyA", u"getBodyB"},
     {u"enabled", u"isTouching", u"densityA", u"frictionA", u"restitutionA", u"densityB", u"frictionB",
      u"restitutionB"}},
    {u"b2PolygonShape", {u"fromRect"}, {}},
    {u"b2RevoluteJoint", kLimitMethods, with(kLimitProperties, u"motorTorque")},
    {u"b2PrismaticJoint", kLimitMethods, with(kLimitProperties, u"motorForce")},
    {u"b2LineJoint", kLimitMethods, with(kLimitProperties, u"motorForce")},
    {u"b2DistanceJoint", {}, {u"length", u"frequencyHz", u"dampingRatio"}},
    {u"b2FrictionJoint", {}, {u"maxForce", u"maxTorque"}},
    {u"b2GearJoint", {}, {u"ratio"}},
    {u"b2MouseJoint", {u"getTarget", u"setTarget"}, {u"dampingRatio", u"frequency", u"maxForce"}},
    {u"b2PulleyJoint", {u"getGroundAnchorA", u"getGroundAnchorB", u"getLength1", u"getLength2", u"getRatio"}, {}},
};

class ForeignReceiver : public testing::TestWithParam<class_members> {};

TEST_P(ForeignReceiver, IsRefusedWithTheClassMessage) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kSetUp), "");
  const class_members& c = GetParam();
  for (const char16_t* member : c.methods) {
    for (const receiver& r : kReceivers) {
      if (std::u16string_view(r.own_class) == c.name) continue;
        std::u16string call = std::u16string(u"= refused(function() { return ") + c.name + u"." + member +
                            u".call(" + r.code + u", ground, ball, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1); });";
      EXPECT_EQ(vm.run(call), "Disposed object exception")
          << std::string(call.begin(), call.end());
    }
  }
  for (const char16_t* property : c.properties) {
    std::u16string read = std::u16string(u"= refused(function() { return ") + c.name + u"." + property + u"; });";
    EXPECT_EQ(vm.run(read), "Disposed object exception") << std::string(read.begin(), read.end());
  }
  // The objects the calls were refused on still work as their own class.
  EXPECT_EQ(vm.run(u"w.step(1 / 60); = w.getBodyCount() + \" \" + ball.getMass();"), "2 0.785398");
}

// The class value is no contact object: its setters refuse it as well,
// while an instance of a script class holding no contact answers null.
TEST(ContactClass, SettersRefuseTheClassItself) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kSetUp), "");
  for (const char16_t* property : {u"enabled", u"densityA", u"frictionB", u"restitutionA"}) {
    std::u16string write = std::u16string(u"= refused(function() { b2Contact.") + property + u" = 1; });";
    EXPECT_EQ(vm.run(write), "Disposed object exception") << std::string(write.begin(), write.end());
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, ForeignReceiver, testing::ValuesIn(kClasses), class_name_of);

}  // namespace
}  // namespace qvtest
