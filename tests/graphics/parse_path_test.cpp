#include "graphics/sk_parse_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "path_test_util.h"

namespace {

bool parse(const std::string& s, SkPath* p) { return SkParsePath::FromSVGString(s.data(), s.size(), p); }

struct bounds_case {
  const char* name;
  const char* svg;
  float l, t, r, b;
  int verbs;
};

class SvgParses : public testing::TestWithParam<bounds_case> {};

TEST_P(SvgParses, ToTheExpectedOutline) {
  const bounds_case& c = GetParam();
  SkPath p;
  ASSERT_TRUE(parse(c.svg, &p)) << c.svg;
  SkRect r = p.getBounds();
  EXPECT_NEAR(r.fLeft, c.l, 1e-3);
  EXPECT_NEAR(r.fTop, c.t, 1e-3);
  EXPECT_NEAR(r.fRight, c.r, 1e-3);
  EXPECT_NEAR(r.fBottom, c.b, 1e-3);
  if (c.verbs >= 0) {
    EXPECT_EQ(p.countVerbs(), c.verbs);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SkParsePath, SvgParses,
    testing::Values(
        bounds_case{"ClosedTriangle", "M0 0 L10 0 L10 10 Z", 0, 0, 10, 10, 4},
        bounds_case{"RelativeAndImplicitLines", "m5,5 10,0 0,10z", 5, 5, 15, 15, 4},
        bounds_case{"HorizontalVertical", "M1 1H9V7h-3v2", 1, 1, 9, 9, 5},
        bounds_case{"CubicAndSmooth", "M0 0C0 10 10 10 10 0S20 -10 20 0", 0, -10, 20, 10, 3},
        // The smooth cubic's first control point is (10, 5) mirrored
        // through the last one, (10, 15): (10, -5), the top of the bounds.
        bounds_case{"SmoothCubicMirrorsAboutItsStart", "M0 5C0 15 10 15 10 5S20 5 20 5", 0, -5, 20, 15, 3},
        bounds_case{"QuadAndSmooth", "M0 0Q5 10 10 0T20 0", 0, -10, 20, 10, 3},
        bounds_case{"CompactNumbers", "M.5.5L-1.5-2.5l1e1,2E-1", -1.5, -2.5, 8.5, 0.5, 3},
        bounds_case{"SignedExponents", "M1e+1 -1e-1L+2 3", 2, -0.1f, 10, 3, 2},
        bounds_case{"Blanks", "  \t\nM 1 , 2\r\n L 3 4  ", 1, 2, 3, 4, 2},
        bounds_case{"Empty", "", 0, 0, 0, 0, 0},
        bounds_case{"OnlyBlanks", " \n\t", 0, 0, 0, 0, 0},
        // One cubic per quarter turn: a move and two cubics.
        bounds_case{"HalfCircleArc", "M0 10A10 10 0 0 1 20 10", 0, 0, 20, 10, 3},
        bounds_case{"HalfEllipseArcKeepsBothRadii", "M0 0A10 20 0 0 1 20 0", 0, -20, 20, 0, 3},
        bounds_case{"ArcFlagsWithoutSeparators", "M0 10a10 10 0 1020 0", 0, 10, 20, 20, 3},
        bounds_case{"ArcZeroRadiusIsLine", "M0 0A0 5 0 0 0 4 4", 0, 0, 4, 4, 2},
        bounds_case{"LineAfterCloseFromStart", "M2 2L4 2L4 4ZL0 0", 0, 0, 4, 4, 6}),
    [](const testing::TestParamInfo<bounds_case>& info) { return std::string(info.param.name); });

TEST(SkParsePath, ArcEndsAtItsEndPoint) {
  SkPath p;
  ASSERT_TRUE(parse("M3 4 A5 7 30 1 0 -2 9", &p));
  SkPoint last;
  p.getLastPt(&last);
  EXPECT_FLOAT_EQ(last.fX, -2);
  EXPECT_FLOAT_EQ(last.fY, 9);
}

// The middle of an arc drawn as an odd count of cubics: the middle
// cubic's point at t = 1/2.
SkPoint arc_middle(const SkPath& p) {
  std::vector<size_t> cubics;  // index of each cubic's first control point
  size_t i = 0;
  for (SkPath::Verb v : p.verbs()) {
    if (v == SkPath::kCubic_Verb) cubics.push_back(i);
    i += v == SkPath::kCubic_Verb ? 3 : v == SkPath::kQuad_Verb ? 2 : v == SkPath::kClose_Verb ? 0 : 1;
  }
  if (cubics.size() % 2 == 0) return {NAN, NAN};
  size_t c = cubics[cubics.size() / 2];
  const auto& pts = p.points();
  SkPoint a = pts[c - 1], b = pts[c], d = pts[c + 1], e = pts[c + 2];
  return {(a.fX + 3 * b.fX + 3 * d.fX + e.fX) / 8, (a.fY + 3 * b.fY + 3 * d.fY + e.fY) / 8};
}

// Each pair of flags picks one of the two circles of radius 10 through the
// end points and one way round it: the arc keeps to that circle and passes
// through its middle. The sweep runs towards growing angles (clockwise on
// the screen); the difference of the end angles is taken as it comes, or
// a turn is added or taken away, and a sweep below one radian stays small.
TEST(SkParsePath, ArcFollowsTheCircleItsFlagsPick) {
  const struct {
    const char* svg;
    float cx, cy;
    SkPoint middle;
  } cases[] = {
      {"M10 0A10 10 0 0 1 0 10", 0, 0, {7.0711f, 7.0711f}},
      {"M0 10A10 10 0 0 1 10 0", 10, 10, {2.9289f, 2.9289f}},
      {"M10 0A10 10 0 0 0 0 10", 10, 10, {2.9289f, 2.9289f}},
      {"M10 0A10 10 0 1 1 0 10", 10, 10, {17.0711f, 17.0711f}},
      {"M10 0A10 10 0 1 0 0 10", 0, 0, {-7.0711f, -7.0711f}},
      {"M10 0A10 10 0 0 1 8.7758256 4.7942554", 0, 0, {9.6891242f, 2.4740396f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.svg);
    SkPath p;
    ASSERT_TRUE(parse(c.svg, &p));
    EXPECT_LT(max_radius_error(p, c.cx, c.cy, 10), 0.01);
    SkPoint m = arc_middle(p);
    EXPECT_NEAR(m.fX, c.middle.fX, 0.01);
    EXPECT_NEAR(m.fY, c.middle.fY, 0.01);
  }
}

// End points a hair apart whose angles about the centre round to the same
// value: the small arc between them is no turn at all, not a whole circle.
TEST(SkParsePath, SmallArcBetweenPointsAHairApartStaysThere) {
  SkPath p;
  ASSERT_TRUE(parse("M0 0A10 10 0 0 1 1e-30 0", &p));
  SkRect r = p.getBounds();
  EXPECT_LT(r.width(), 1e-3);
  EXPECT_LT(r.height(), 1e-3);
}

// H and V move one coordinate each and keep the other, absolute or
// relative.
TEST(SkParsePath, HorizontalAndVerticalLinesKeepTheOtherCoordinate) {
  SkPath p;
  ASSERT_TRUE(parse("M1 1H9V7h-3v2", &p));
  const std::vector<SkPoint> want = {{1, 1}, {9, 1}, {9, 7}, {6, 7}, {6, 9}};
  ASSERT_EQ(p.points().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_FLOAT_EQ(p.points()[i].fX, want[i].fX) << i;
    EXPECT_FLOAT_EQ(p.points()[i].fY, want[i].fY) << i;
  }
}

struct reject_case {
  const char* name;
  const char* svg;
};

class SvgRejects : public testing::TestWithParam<reject_case> {};

TEST_P(SvgRejects, Text) {
  SkPath p;
  EXPECT_FALSE(parse(GetParam().svg, &p)) << GetParam().svg;
}

INSTANTIATE_TEST_SUITE_P(SkParsePath, SvgRejects,
                         testing::Values(reject_case{"Prose", "hello world"},
                                         reject_case{"NoLeadingMove", "L10 10"},
                                         reject_case{"LeadingNumber", "10 10"},
                                         reject_case{"MissingCoordinate", "M10"},
                                         reject_case{"CommandWithoutNumbers", "M1 1 L"},
                                         reject_case{"NumbersAfterClose", "M1 1 L2 2 Z 3 3"},
                                         reject_case{"UnknownCommand", "M1 1 X2 2"},
                                         reject_case{"Infinity", "M inf 0"},
                                         reject_case{"NotANumber", "M nan 0"},
                                         reject_case{"Overflow", "M 1e39 0"},
                                         reject_case{"RelativeSumOverflows", "M3e38 0 l3e38 0"},
                                         reject_case{"DoubleComma", "M1,,2"},
                                         reject_case{"BadArcFlag", "M0 0 A1 1 0 2 0 3 3"},
                                         reject_case{"LoneSign", "M - 1"},
                                         reject_case{"NonAscii", "M1 1 \xC3\xA9"}),
                         [](const testing::TestParamInfo<reject_case>& info) { return std::string(info.param.name); });

TEST(SkParsePath, RefusesTextOverTheLimit) {
  std::string big = "M0 0";
  while (big.size() <= SkParsePath::kMaxSvgPathText) big += " L1 1";
  SkPath p;
  EXPECT_FALSE(parse(big, &p));
  // Just under the limit still parses when it ends on a whole command.
  std::string ok = "M0 0";
  while (ok.size() + 5 <= SkParsePath::kMaxSvgPathText) ok += " L1 1";
  EXPECT_TRUE(parse(ok, &p));
}

TEST(SkParsePath, ReadsOnlyTheGivenLength) {
  // The text after the length is not part of the data.
  const char text[] = "M0 0 L5 5 garbage";
  SkPath p;
  EXPECT_TRUE(SkParsePath::FromSVGString(text, 10, &p));
  EXPECT_FALSE(SkParsePath::FromSVGString(text, sizeof text - 1, &p));
}

}  // namespace
