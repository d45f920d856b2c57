// b2CircleShape and b2PolygonShape through scripts: what a body made from
// each gets, the centre's messages, shapes shared between bodies, and the
// shapes refused because the library would abort on their mass data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "physics/box2d_compat.h"
#include "tests/physics/physics_vm.h"

namespace qvtest {
namespace {

constexpr const char16_t* kSetUp = uR"(
var w = new b2World(0, 0);
function made(shape) { return w.createBody(shape, #dynamic, 1, 0.3, 0.2, 0, 0); }
function centre(body) { var (x, y) = body.getLocalCenter(); return x + " " + y; }
var nan = Math.sqrt(-1);
)";

const script_case kShapeCases[] = {
    {"circle_mass", u"= made(new b2CircleShape(0.5)).getMass();", "0.785398"},
    {"circle_radius_integer", u"= made(new b2CircleShape(2)).getMass();", "12.566371"},
    {"circle_without_radius", u"new b2CircleShape();", "parameter 0, expecting float"},
    {"circle_radius_string", u"new b2CircleShape(\"big\");", "parameter 0, expecting float"},
    {"circle_radius_not_finite", u"new b2CircleShape(nan);", "Finite number expected"},
    {"rect_half_extents", u"var b = made(b2PolygonShape.fromRect(1, 2)); = b.getMass() + \" \" + centre(b);",
     "8.000000 0.000000 0.000000"},
    {"rect_is_a_polygon_shape", u"= b2PolygonShape.fromRect(1, 1) instanceof b2PolygonShape;", "true"},
    {"rect_centre_integers", u"= centre(made(b2PolygonShape.fromRect(1, 1, {x: 3, y: 4})));", "3.000000 4.000000"},
    {"rect_centre_floats", u"= centre(made(b2PolygonShape.fromRect(1, 1, {x: 0.5, y: -1.5})));", "0.500000 -1.500000"},
    {"rect_angle_without_centre_ignored", u"= made(b2PolygonShape.fromRect(1, 2, undefined, 0.5)).getInertia() == made(b2PolygonShape.fromRect(1, 2)).getInertia();",
     "true"},
    {"rect_centre_without_y", u"b2PolygonShape.fromRect(1, 1, {x: 1});", "Number required (y)"},
    {"rect_centre_null", u"b2PolygonShape.fromRect(1, 1, null);", "Number required (x)"},
    {"rect_centre_x_string", u"b2PolygonShape.fromRect(1, 1, {x: \"1\", y: 2});", "Number required (x)"},
    {"rect_centre_number", u"b2PolygonShape.fromRect(1, 1, 5);", "Number required (x)"},
    {"rect_missing_height", u"b2PolygonShape.fromRect(1);", "parameter 1, expecting float"},
    {"rect_angle_string", u"b2PolygonShape.fromRect(1, 1, {x: 0, y: 0}, \"a\");", "parameter 3, expecting float"},
    {"rect_not_finite", u"b2PolygonShape.fromRect(1, 1e39);", "Finite number expected"},
    {"shape_shared_by_bodies", u"var s = new b2CircleShape(0.5); var a = made(s); var b = made(s); s = null; = a.getMass() == b.getMass();",
     "true"},
    // Shapes the library would abort on when they carry mass.
    {"empty_rect_with_density", u"made(b2PolygonShape.fromRect(0, 1));", "Shape has no usable mass"},
    {"inside_out_rect_with_density", u"made(b2PolygonShape.fromRect(-1, 1));", "Shape has no usable mass"},
    {"empty_rect_without_density", u"= w.createBody(b2PolygonShape.fromRect(0, 1), #static, 0).bodyType;", "static"},
    {"tiny_rect_far_from_origin", u"made(b2PolygonShape.fromRect(0.01, 0.01, {x: 1000, y: 0}));", "Shape has no usable mass"},
    {"huge_circle_with_density", u"made(new b2CircleShape(1e20));", "Shape has no usable mass"},
    {"huge_circle_without_density", u"= w.createBody(new b2CircleShape(1e20), #static, 0).bodyType;", "static"},
    {"refused_shape_makes_no_body", u"try { made(b2PolygonShape.fromRect(0, 1)); } catch (e) {} = w.getBodyCount();", "0"},
    {"zero_radius_circle_weighs_one", u"= made(new b2CircleShape(0)).getMass();", "1.000000"},
    // A mass but an inertia that rounds to nothing: the library leaves the
    // body unable to turn, which is no reason to refuse it.
    {"dense_speck_cannot_turn",
     u"var speck = w.createBody(new b2CircleShape(1e-20), #dynamic, 1e30); = (speck.getMass() > 0) + \" \" + speck.getInertia();",
     "true 0.000000"},
};

class ShapeCases : public testing::TestWithParam<script_case> {};

TEST_P(ShapeCases, AnswerOrRefuse) {
  physics_vm vm;
  ASSERT_EQ(vm.run(kSetUp), "");
  EXPECT_EQ(vm.attempt(GetParam().code), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShapeCases, testing::ValuesIn(kShapeCases), case_name_of);

TEST(ShapeCases, BoxVerticesInTheLibrarysOrder) {
  b2PolygonShape box;
  box.SetAsBox(1, 2);
  ASSERT_EQ(box.m_count, 4);
  const b2Vec2 expected[] = {{-1, -2}, {1, -2}, {1, 2}, {-1, 2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(box.m_vertices[i].x, expected[i].x) << i;
    EXPECT_EQ(box.m_vertices[i].y, expected[i].y) << i;
  }
  EXPECT_TRUE(b2compat::mass_is_sound(box, 1));
}

// The check refuses exactly the boxes on which the library itself aborts
// (Debian's build keeps its assertions).
struct box_case {
  const char* name;
  float half, distance, angle;
};
void PrintTo(const box_case& c, std::ostream* os) { *os << c.name; }

const box_case kBoxes[] = {
    {"unit_at_origin", 1, 0, 0},          {"small_near", 0.1f, 100, 0},
    {"small_far", 0.1f, 1000, 0},         {"tiny_near", 0.01f, 100, 0.3f},
    {"tiny_farther", 0.001f, 10000, 0},   {"tiny_farthest", 0.001f, 100000, 0},
    {"flat", 0, 0, 0},
    // The library's least area (b2_epsilon, about 1.19e-7) between them.
    {"area_just_above_the_least", 1.8e-4f, 0, 0}, {"area_just_below_the_least", 1.6e-4f, 0, 0},
    // A turned box whose area sums to the least itself from the library's
    // first corner, and to one step above it from the second.
    {"turned_area_rounding_to_the_least", 0.000172627741f, 1, 0.486699969f},
};

void make_body_of(const b2PolygonShape& shape) {
  b2World world(b2Vec2(0, 0));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* body = world.CreateBody(&def);
  b2FixtureDef fixture;
  fixture.shape = &shape;
  fixture.density = 1;
  body->CreateFixture(&fixture);
}

class MassCheck : public testing::TestWithParam<box_case> {};

TEST_P(MassCheck, AgreesWithTheLibrary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const box_case& c = GetParam();
  b2PolygonShape box;
  box.SetAsBox(c.half, c.half, b2Vec2(c.distance, c.distance / 2), c.angle);
  if (b2compat::mass_is_sound(box, 1))
    EXPECT_EXIT((make_body_of(box), std::exit(0)), testing::ExitedWithCode(0), "");
  else
    EXPECT_DEATH(make_body_of(box), "");
}

// The two boxes beside the least area fall on its two sides.
TEST(MassCheck, TheLeastAreaLiesBetweenTheTwoBoxesBesideIt) {
  b2PolygonShape above, below;
  above.SetAsBox(1.8e-4f, 1.8e-4f);
  below.SetAsBox(1.6e-4f, 1.6e-4f);
  EXPECT_TRUE(b2compat::mass_is_sound(above, 1));
  EXPECT_FALSE(b2compat::mass_is_sound(below, 1));
}

INSTANTIATE_TEST_SUITE_P(Boxes, MassCheck, testing::ValuesIn(kBoxes),
                         [](const testing::TestParamInfo<box_case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvtest
