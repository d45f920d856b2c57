// SVG path data read into a path, as tables of text and the exact verbs
// and points it gives, or refused: every command letter in both cases,
// implicit repeats, numbers touching each other, blanks and commas in each
// place, and faults at the start, the middle and the end of the data. Arcs
// are checked against the ellipse they lie on.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/sk_parse_path.h"

namespace {

bool parse(const std::string& s, SkPath* p) { return SkParsePath::FromSVGString(s.data(), s.size(), p); }

std::string number(float v) {
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

// "M1,2 L3,4 Q.. C.. Z": each verb with its points, every float in its
// shortest exact form.
std::string describe(const SkPath& p) {
  static const char kLetters[] = "MLQCZ";
  static const int kPoints[] = {1, 1, 2, 3, 0};
  std::string out;
  size_t at = 0;
  for (SkPath::Verb v : p.verbs()) {
    if (!out.empty()) out += ' ';
    out += kLetters[v];
    for (int i = 0; i < kPoints[v]; ++i, ++at)
      out += (i ? " " : "") + number(p.points()[at].fX) + "," + number(p.points()[at].fY);
  }
  return out;
}

struct parse_case {
  const char* svg;
  const char* path;  // nullptr: refused
};

void expect_cases(const std::vector<parse_case>& cases) {
  for (const parse_case& c : cases) {
    SkPath p;
    p.moveTo(99, 99);
    bool ok = parse(c.svg, &p);
    if (!c.path) {
      EXPECT_FALSE(ok) << "'" << c.svg << "' gave " << describe(p);
      continue;
    }
    EXPECT_TRUE(ok) << "'" << c.svg << "'";
    if (ok) EXPECT_EQ(describe(p), c.path) << "'" << c.svg << "'";
  }
}

TEST(SkParsePathTable, EachCommandInBothCases) {
  expect_cases({
      {"M1 2", "M1,2"},
      {"m1 2", "M1,2"},
      {"M1 2L3 5", "M1,2 L3,5"},
      {"M1 2l3 5", "M1,2 L4,7"},
      {"M1 2H7", "M1,2 L7,2"},
      {"M1 2h7", "M1,2 L8,2"},
      {"M1 2V7", "M1,2 L1,7"},
      {"M1 2v7", "M1,2 L1,9"},
      {"M1 2C3 4 5 6 7 8", "M1,2 C3,4 5,6 7,8"},
      {"M1 2c3 4 5 6 7 8", "M1,2 C4,6 6,8 8,10"},
      {"M1 2Q3 4 5 6", "M1,2 Q3,4 5,6"},
      {"M1 2q3 4 5 6", "M1,2 Q4,6 6,8"},
      {"M1 2L3 5Z", "M1,2 L3,5 Z"},
      {"M1 2L3 5z", "M1,2 L3,5 Z"},
      // A smooth curve with no curve of its kind before: its first control
      // point is the current point.
      {"M1 2S5 6 7 8", "M1,2 C1,2 5,6 7,8"},
      {"M1 2s5 6 7 8", "M1,2 C1,2 6,8 8,10"},
      {"M1 2T5 6", "M1,2 Q1,2 5,6"},
      {"M1 2t5 6", "M1,2 Q1,2 6,8"},
      {"M1 2A0 3 0 0 0 9 9", "M1,2 L9,9"},
      {"M1 2a3 0 0 0 0 9 9", "M1,2 L10,11"},
  });
}

TEST(SkParsePathTable, SmoothCurvesMirrorOnlyTheirOwnKind) {
  expect_cases({
      // After C or S the first control point mirrors the last one through
      // the current point.
      {"M0 0C1 1 2 3 4 4S8 6 9 9", "M0,0 C1,1 2,3 4,4 C6,5 8,6 9,9"},
      {"M0 0C1 1 2 3 4 4s4 2 5 5", "M0,0 C1,1 2,3 4,4 C6,5 8,6 9,9"},
      {"M0 0S2 3 4 4S8 6 9 9", "M0,0 C0,0 2,3 4,4 C6,5 8,6 9,9"},
      {"M0 0Q2 3 4 4T9 9", "M0,0 Q2,3 4,4 Q6,5 9,9"},
      {"M0 0Q2 3 4 4t5 5", "M0,0 Q2,3 4,4 Q6,5 9,9"},
      {"M0 0T4 4T9 9", "M0,0 Q0,0 4,4 Q8,8 9,9"},
      {"M0 0Q2 3 4 4T6 8T9 9", "M0,0 Q2,3 4,4 Q6,5 6,8 Q6,11 9,9"},
      // Another kind before: no mirror.
      {"M0 0Q2 3 4 4S8 6 9 9", "M0,0 Q2,3 4,4 C4,4 8,6 9,9"},
      {"M0 0C1 1 2 3 4 4T9 9", "M0,0 C1,1 2,3 4,4 Q4,4 9,9"},
      {"M0 0L4 4S8 6 9 9", "M0,0 L4,4 C4,4 8,6 9,9"},
      {"M0 0L4 4T9 9", "M0,0 L4,4 Q4,4 9,9"},
  });
}

TEST(SkParsePathTable, ImplicitRepeats) {
  expect_cases({
      // After a move further pairs are lines of the same kind.
      {"M1 2 3 4 5 6", "M1,2 L3,4 L5,6"},
      {"m1 2 3 4 5 6", "M1,2 L4,6 L9,12"},
      {"M1 2L3 4 5 6", "M1,2 L3,4 L5,6"},
      {"M1 2l3 4 5 6", "M1,2 L4,6 L9,12"},
      {"M1 2H3 5 7", "M1,2 L3,2 L5,2 L7,2"},
      {"M1 2h3 5", "M1,2 L4,2 L9,2"},
      {"M1 2V3 5", "M1,2 L1,3 L1,5"},
      {"M1 2v3 5", "M1,2 L1,5 L1,10"},
      {"M0 0C1 1 2 2 3 3 4 4 5 5 6 6", "M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6"},
      {"M0 0c1 1 2 2 3 3 1 1 2 2 3 3", "M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6"},
      {"M0 0Q1 1 2 2 3 3 4 4", "M0,0 Q1,1 2,2 Q3,3 4,4"},
      {"M0 0q1 1 2 2 1 1 2 2", "M0,0 Q1,1 2,2 Q3,3 4,4"},
      {"M0 0S1 1 2 2 3 3 4 4", "M0,0 C0,0 1,1 2,2 C3,3 3,3 4,4"},
      {"M0 0T2 2 4 4", "M0,0 Q0,0 2,2 Q4,4 4,4"},
      {"M0 0A0 1 0 0 0 2 2 0 1 0 0 0 3 3", "M0,0 L2,2 L3,3"},
      {"M0 0a0 1 0 0 0 2 2 0 1 0 0 0 3 3", "M0,0 L2,2 L5,5"},
      // Close takes no numbers; a new subpath starts from where it ended.
      {"M1 1L5 1L5 5ZM7 7", "M1,1 L5,1 L5,5 Z M7,7"},
      {"M1 1l4 0zl0 3", "M1,1 L5,1 Z M1,1 L1,4"},
      {"M1 1l4 0zm2 2", "M1,1 L5,1 Z M3,3"},
      {"M1 1L5 1L5 5ZZ", "M1,1 L5,1 L5,5 Z"},
  });
}

TEST(SkParsePathTable, NumbersTouchingAndInEveryForm) {
  expect_cases({
      {"M1-2", "M1,-2"},
      {"M-1-2", "M-1,-2"},
      {"M+1+2", "M1,2"},
      {"M.5.5", "M0.5,0.5"},
      {"M-.5-.25", "M-0.5,-0.25"},
      {"M+.5+0.", "M0.5,0"},
      {"M5. 6.", "M5,6"},
      {"M1e-2 1E+2", "M0.01,100"},
      {"M1e2-1e2", "M100,-100"},
      {"M2.5e1.5", "M25,0.5"},
      {"M09 90", "M9,90"},
      {"M0.9 9.0", "M0.9,9"},
      {"M1e09 9e0", "M1e+09,9"},
      {"M0 0 0 0", "M0,0 L0,0"},
      {"M0 0L9 9", "M0,0 L9,9"},
      {"M0 0A1 1 0 0 0 0 0", "M0,0"},  // an arc to where it starts is nothing
      {"M1 1h-0", "M1,1 L1,1"},
  });
}

TEST(SkParsePathTable, BlanksAndCommasInEveryPlace) {
  expect_cases({
      {" M1 2", "M1,2"},
      {"\tM1 2", "M1,2"},
      {"\rM1 2", "M1,2"},
      {"\nM1 2", "M1,2"},
      {"\fM1 2", "M1,2"},
      {"M 1 2", "M1,2"},
      {"M\t1\r2", "M1,2"},
      {"M\n1\f2", "M1,2"},
      {"M1,2", "M1,2"},
      {"M1 ,2", "M1,2"},
      {"M1, 2", "M1,2"},
      {"M1\t,\n2", "M1,2"},
      {"M1,2,3,4", "M1,2 L3,4"},
      {"M1 2 ,3 4", "M1,2 L3,4"},
      {"M1 2 L 3 4", "M1,2 L3,4"},
      {"M1 2\fL3 4\f", "M1,2 L3,4"},
      {"M1 2 ", "M1,2"},
      {"M1 2\t\r\n\f ", "M1,2"},
      {"M1 2 L3 4 Z ", "M1,2 L3,4 Z"},
      {"M1 2L3 4Z\nM5 6", "M1,2 L3,4 Z M5,6"},
      {"M0 0A1,1,0,0,1,2,0", "M0,0 C0,-0.5522848 0.44771525,-1 1,-1 C1.5522847,-1 2,-0.5522848 2,0"},
      {"M0 0A1 1 0 0 1 2 0 ", "M0,0 C0,-0.5522848 0.44771525,-1 1,-1 C1.5522847,-1 2,-0.5522848 2,0"},
      {"M0 0A1 1 0 0,1 2 0", "M0,0 C0,-0.5522848 0.44771525,-1 1,-1 C1.5522847,-1 2,-0.5522848 2,0"},
      {"M0 0A1 1 0 01 2 0", "M0,0 C0,-0.5522848 0.44771525,-1 1,-1 C1.5522847,-1 2,-0.5522848 2,0"},
      {"M0 0A1 1 0 0 1-2 0", "M0,0 C0,0.5522848 -0.44771525,1 -1,1 C-1.5522847,1 -2,0.5522848 -2,0"},
      {"", ""},
      {" \t\r\n\f", ""},
  });
}

TEST(SkParsePathTable, RefusedAtEachPlace) {
  expect_cases({
      // At the start.
      {"L1 2", nullptr},
      {"l1 2", nullptr},
      {"Z", nullptr},
      {"z", nullptr},
      {"1 2", nullptr},
      {"-1 2", nullptr},
      {".5 2", nullptr},
      {",M1 2", nullptr},
      {"X", nullptr},
      {"M", nullptr},
      {"M1", nullptr},
      {"M1,", nullptr},
      {"M,1 2", nullptr},
      {"M1,,2", nullptr},
      // In the middle.
      {"M1 2 L3", nullptr},
      {"M1 2 H", nullptr},
      {"M1 2 V,", nullptr},
      {"M1 2 C1 2 3 4 5", nullptr},
      {"M1 2 S1 2 3", nullptr},
      {"M1 2 Q1 2 3", nullptr},
      {"M1 2 T1", nullptr},
      {"M1 2 A1 1 0 0 0 3", nullptr},
      {"M1 2 A1 1 0 2 0 3 4", nullptr},
      {"M1 2 A1 1 0 0 -1 3 4", nullptr},
      {"M1 2 A1 1 0 0", nullptr},
      {"M1 2 Z 3 4", nullptr},
      {"M1 2 z 3 4", nullptr},
      {"M1 2 X3 4", nullptr},
      {"M1 2 e3 4", nullptr},
      {"M1 2 L3 4 #", nullptr},
      {"M1 2 L. 4", nullptr},
      {"M1 2 L+ 4", nullptr},
      {"M1 2 L- 4", nullptr},
      {"M1 2 L3e 4", nullptr},
      {"M1 2 L3e+ 4", nullptr},
      {"M1 2 L1e39 4", nullptr},
      {"M1 2 L-1e39 4", nullptr},
      {"M1 2 L3 4 L 1e39", nullptr},
      {"M3e38 0 l3e38 0", nullptr},
      {"M0 3e38 v3e38", nullptr},
      {"M0 -3e38 v-3e38", nullptr},
      {"M3e38 0 h3e38", nullptr},
      {"M0 0 C0 0 0 0 3e38 0 s3e38 0 3e38 0", nullptr},
      // At the end.
      {"M1 2 L3 4 L", nullptr},
      {"M1 2 L3 4 L5", nullptr},
      {"M1 2 L3 4 5", nullptr},
      {"M1 2 L3 4 -", nullptr},
      {"M1 2 L3 4 1e", nullptr},
      {"M1 2 L3 4 Q", nullptr},
  });
}

TEST(SkParsePathTable, TextAndLengthBounds) {
  SkPath p;
  EXPECT_TRUE(SkParsePath::FromSVGString(nullptr, 0, &p));
  EXPECT_TRUE(p.isEmpty());
  EXPECT_FALSE(SkParsePath::FromSVGString(nullptr, 4, &p));
  EXPECT_FALSE(SkParsePath::FromSVGString("M1 2", 4, nullptr));

  // Exactly the longest text is read; one byte more is refused.
  std::string text = "M1 2";
  text.resize(SkParsePath::kMaxSvgPathText, ' ');
  text.replace(text.size() - 3, 3, "3 3");
  p.reset();
  ASSERT_TRUE(parse(text, &p));
  EXPECT_EQ(describe(p), "M1,2 L3,3");
  text += ' ';
  EXPECT_FALSE(parse(text, &p));

  // The length ends the data, at a command or inside a number, whose
  // digits, point or exponent go on after it; the bytes after it are never
  // read. The data sits in a block of its own size, with nothing after it.
  const std::string data = "M1 2L3 45.5e1 6";
  const struct {
    size_t length;
    const char* path;
  } cuts[] = {{0, ""},
              {4, "M1,2"},
              {5, nullptr},
              {8, "M1,2 L3,4"},
              {9, "M1,2 L3,45"},
              {10, "M1,2 L3,45"},
              {11, "M1,2 L3,45.5"},
              {12, nullptr},
              {13, "M1,2 L3,455"},
              {14, "M1,2 L3,455"},
              {15, nullptr}};
  for (const auto& cut : cuts) {
    auto block = std::make_unique<char[]>(data.size());
    std::copy(data.begin(), data.end(), block.get());
    bool ok = SkParsePath::FromSVGString(block.get(), cut.length, &p);
    EXPECT_EQ(ok, cut.path != nullptr) << cut.length;
    if (ok && cut.path) EXPECT_EQ(describe(p), cut.path) << cut.length;
  }
}

// Arcs: each cubic starts where the last piece ended, the last one ends
// exactly at the end point, and every point on the cubics lies on the
// ellipse of centre (cx, cy), radii (rx, ry) turned by angle degrees.
TEST(SkParsePathTable, ArcsLieOnTheirEllipse) {
  const struct {
    const char* svg;
    double cx, cy, rx, ry, angle;
    int cubics;
    SkPoint middle;  // the point half way along the arc
  } cases[] = {
      {"M0 0A20 10 0 0 1 40 0", 20, 0, 20, 10, 0, 2, {20, -10}},
      {"M0 0A20 10 0 0 0 40 0", 20, 0, 20, 10, 0, 2, {20, 10}},
      {"M0 0a20 10 0 0 1 40 0", 20, 0, 20, 10, 0, 2, {20, -10}},
      {"M5 5a20 10 0 0 1 40 0", 25, 5, 20, 10, 0, 2, {25, -5}},
      {"M0 0A20 10 90 0 1 0 40", 0, 20, 20, 10, 90, 2, {10, 20}},
      {"M0 0A20 10 -90 0 1 0 40", 0, 20, 20, 10, -90, 2, {10, 20}},
      // Radii too small to reach are grown in proportion until they do.
      {"M0 0A5 2.5 0 0 1 40 0", 20, 0, 20, 10, 0, 2, {20, -10}},
      {"M0 0A-20 -10 0 0 1 40 0", 20, 0, 20, 10, 0, 2, {20, -10}},
      // A quarter of the ellipse is one cubic; three quarters are three.
      {"M20 0A20 10 0 0 1 0 10", 0, 0, 20, 10, 0, 1, {14.142136f, 7.0710678f}},
      {"M20 0A20 10 0 1 0 0 10", 0, 0, 20, 10, 0, 3, {-14.142136f, -7.0710678f}},
      {"M20 0A20 10 0 1 1 0 -10", 0, 0, 20, 10, 0, 3, {-14.142136f, 7.0710678f}},
      {"M20 0A20 10 0 0 0 0 -10", 0, 0, 20, 10, 0, 1, {14.142136f, -7.0710678f}},
      // A chord of 1 on a circle of 2: the centre is well off the chord.
      {"M0 0A2 2 0 0 1 1 0", 0.5, 1.9364917, 2, 2, 0, 1, {0.5f, -0.0635083f}},
      // Against the sweep a short way round is taken the long way.
      {"M10 0A10 10 0 1 0 8.7758256 4.7942554", 0, 0, 10, 10, 0, 4, {-9.6891242f, -2.4740396f}},
      // A hair past a quarter turn (1e-9 of it) is still one cubic, more
      // than that is two.
      {"M10 0A10 10 0 0 1 -7.853982e-9 10", 0, 0, 10, 10, 0, 1, {7.0710678f, 7.0710678f}},
      {"M10 0A10 10 0 0 1 -7.853982e-8 10", 0, 0, 10, 10, 0, 2, {7.0710678f, 7.0710678f}},
      // Turned by 30 degrees, a quarter from the end of the long axis.
      {"M17.320508 10A20 10 30 0 1 -5 8.660254", 0, 0, 20, 10, 30, 1, {8.711915f, 13.194792f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.svg);
    SkPath p;
    ASSERT_TRUE(parse(c.svg, &p));
    const auto& verbs = p.verbs();
    ASSERT_EQ(verbs.size(), size_t(c.cubics + 1));
    for (size_t i = 1; i < verbs.size(); ++i) ASSERT_EQ(verbs[i], SkPath::kCubic_Verb);
    const auto& pts = p.points();
    double phi = c.angle * M_PI / 180;
    auto off_ellipse = [&](double x, double y) {
      double dx = x - c.cx, dy = y - c.cy;
      double u = (std::cos(phi) * dx + std::sin(phi) * dy) / c.rx;
      double v = (-std::sin(phi) * dx + std::cos(phi) * dy) / c.ry;
      return std::fabs(std::hypot(u, v) - 1);
    };
    for (int k = 0; k < c.cubics; ++k) {
      SkPoint a = pts[3 * k], b = pts[3 * k + 1], d = pts[3 * k + 2], e = pts[3 * k + 3];
      EXPECT_LT(off_ellipse(e.fX, e.fY), 1e-5) << "end of cubic " << k;
      for (int step = 1; step < 8; ++step) {
        double t = step / 8.0, s = 1 - t;
        double x = s * s * s * a.fX + 3 * s * s * t * b.fX + 3 * s * t * t * d.fX + t * t * t * e.fX;
        double y = s * s * s * a.fY + 3 * s * s * t * b.fY + 3 * s * t * t * d.fY + t * t * t * e.fY;
        EXPECT_LT(off_ellipse(x, y), 1e-3) << "cubic " << k << " at " << t;
      }
    }
    // The middle: a joint of two cubics for an even count, the middle
    // cubic's point at t = 1/2 for an odd one.
    SkPoint mid;
    if (c.cubics % 2 == 0) {
      mid = pts[3 * (c.cubics / 2)];
    } else {
      size_t k = 3 * (c.cubics / 2);
      mid = {(pts[k].fX + 3 * pts[k + 1].fX + 3 * pts[k + 2].fX + pts[k + 3].fX) / 8,
             (pts[k].fY + 3 * pts[k + 1].fY + 3 * pts[k + 2].fY + pts[k + 3].fY) / 8};
    }
    EXPECT_NEAR(mid.fX, c.middle.fX, 2e-3);
    EXPECT_NEAR(mid.fY, c.middle.fY, 2e-3);
  }
}

// End points a hair apart whose angles about the centre come out the same:
// one short cubic between them whichever way the sweep goes, no circle.
TEST(SkParsePathTable, ArcBetweenPointsAHairApartIsOneShortCubic) {
  for (const char* svg : {"M0 0A10 10 0 0 1 1e-30 0", "M0 0A10 10 0 0 0 1e-30 0"}) {
    SkPath p;
    ASSERT_TRUE(parse(svg, &p)) << svg;
    EXPECT_EQ(describe(p).substr(0, 6), "M0,0 C") << svg;
    EXPECT_EQ(p.countVerbs(), 2) << svg;
    EXPECT_LT(p.getBounds().width(), 1e-3) << svg;
    EXPECT_LT(p.getBounds().height(), 1e-3) << svg;
  }
}

// The last cubic ends on the end point as written, not on the ellipse
// point computed for it, which is a little off (most visibly at 0).
TEST(SkParsePathTable, ArcEndsExactlyAtItsEndPoint) {
  const struct {
    const char* svg;
    float x, y;
  } cases[] = {
      {"M20 0A20 10 0 1 1 0 -10", 0, -10},
      {"M20 0A20 10 0 0 1 0 10", 0, 10},
      {"M0 10A10 10 0 0 1 10 0", 10, 0},
      {"M0.1 0.2A7 3 17 1 0 -3.3 9.7", -3.3f, 9.7f},
      {"M1 1a3 3 0 0 1 -1 -1", 0, 0},
      {"M0 0A10 10 0 0 0 1e-30 0", 1e-30f, 0},
  };
  for (const auto& c : cases) {
    SkPath p;
    ASSERT_TRUE(parse(c.svg, &p)) << c.svg;
    EXPECT_EQ(p.points().back().fX, c.x) << c.svg;
    EXPECT_EQ(p.points().back().fY, c.y) << c.svg;
  }
}

}  // namespace
