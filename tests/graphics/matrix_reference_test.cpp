// SkMatrix against a plain reference: 3x3 matrices in double, multiplied,
// inverted (adjugate over determinant) and applied the textbook way. Every
// public operation runs over one table of matrices (identity, translations,
// scales with zero and negative factors, skews, turns by quarter and odd
// angles, perspective, singular ones) and every element, flag and mapped
// point is compared, so a fault in any one element shows.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "graphics/sk_matrix.h"

namespace {

using Ref = std::array<double, 9>;  // row order, as SkMatrix

// Widens the stored floats to double without loss. Tests pass the outcome to expected_type, so the
// reported type is judged against the elements the matrix really holds and not against the double
// reference.
Ref ref_of(const SkMatrix& m) {
  Ref r;
  for (int i = 0; i < 9; ++i) r[i] = m.get(i);
  return r;
}

// The product a * b acts on column vectors, so b is applied to a point first and a second. The
// sums accumulate in r, which therefore has to start zeroed.
Ref mul(const Ref& a, const Ref& b) {
  Ref r{};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      for (int k = 0; k < 3; ++k) r[row * 3 + col] += a[row * 3 + k] * b[k * 3 + col];
  return r;
}

// Expands along the first row. The result decides in the invert tests which cases count as
// invertible.
double det(const Ref& m) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// The inverse as the transposed matrix of cofactors over the determinant.
Ref inverse(const Ref& m) {
  // Determinant of the 2x2 matrix left when row and col are struck out. The remaining indices are
  // taken in ascending order, which the sign rule below relies on: striking row 1 leaves rows 0
  // and 2.
  auto minor = [&](int row, int col) {
    int r0 = row == 0 ? 1 : 0, r1 = row == 2 ? 1 : 2;
    int c0 = col == 0 ? 1 : 0, c1 = col == 2 ? 1 : 2;
    return m[r0 * 3 + c0] * m[r1 * 3 + c1] - m[r0 * 3 + c1] * m[r1 * 3 + c0];
  };
  // Nothing here guards against a zero determinant, so callers must leave singular matrices out
  // first.
  double d = det(m);
  Ref r;
  // The store index has row and col exchanged, which does the transposing. Cofactors with an odd
  // row + col change sign.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) r[col * 3 + row] = ((row + col) % 2 ? -1 : 1) * minor(row, col) / d;
  return r;
}

Ref translate(double dx, double dy) { return {1, 0, dx, 0, 1, dy, 0, 0, 1}; }
Ref scale(double sx, double sy) { return {sx, 0, 0, 0, sy, 0, 0, 0, 1}; }
Ref skew(double kx, double ky) { return {1, kx, 0, ky, 1, 0, 0, 0, 1}; }
// Takes the sine first, then the cosine. A positive sine turns (1, 0) towards positive y, to (c,
// s).
Ref sin_cos(double s, double c) { return {c, -s, 0, s, c, 0, 0, 0, 1}; }
Ref rotate(double degrees) {
  double rad = degrees * std::numbers::pi / 180;
  // The cosine of 90 degrees comes out near 6e-17 in double because pi is rounded. Setting such
  // remnants to 0 gives quarter turns exact zeros, which the type bits depend on, since they
  // compare with 0 and 1 exactly.
  auto snap = [](double v) { return std::fabs(v) < 1.0 / 65536 ? 0.0 : v; };
  return sin_cos(snap(std::sin(rad)), snap(std::cos(rad)));
}
// The transform t about the pivot (px, py).
Ref about(const Ref& t, double px, double py) { return mul(mul(translate(px, py), t), translate(-px, -py)); }

// Works in double and narrows to float only at the end. A point with w = 0 keeps its undivided
// sums, the behaviour MapWithZeroWLeavesTheSumsUndivided asks of SkMatrix.
SkPoint map(const Ref& m, double x, double y) {
  double px = m[0] * x + m[1] * y + m[2];
  double py = m[3] * x + m[4] * y + m[5];
  double w = m[6] * x + m[7] * y + m[8];
  if (w != 0) {
    px /= w;
    py /= w;
  }
  return {SkScalar(px), SkScalar(py)};
}

// Float results of double arithmetic: equal to a few float steps.
void expect_close(double actual, double expected, const std::string& what) {
  // Relative for values above 1 in size and absolute below: an expected 100 allows 2e-4, an
  // expected 0.5 allows 2e-6. The floor keeps an expected 0 from demanding an exact match.
  double tolerance = 2e-6 * std::fmax(1.0, std::fabs(expected));
  EXPECT_NEAR(actual, expected, tolerance) << what;
}

void expect_elements(const SkMatrix& m, const Ref& expected) {
  for (int i = 0; i < 9; ++i) expect_close(m.get(i), expected[i], "element " + std::to_string(i));
}

// The classification by its definition: any perspective element sets every
// bit; otherwise a bit for each kind of element off its identity value.
unsigned expected_type(const Ref& m) {
  // Element 8 counts as perspective when it is not 1, so "persp w only", with 2 there, gives 15
  // although its other elements are those of the identity.
  if (m[6] != 0 || m[7] != 0 || m[8] != 1) return 15;
  // Bit 1 stands for translation, 2 for scale and 4 for skew. A turn by 90 degrees has 0 on the
  // scale elements and -1 and 1 on the skew elements, giving 2 + 4 = 6.
  return (m[2] != 0 || m[5] != 0 ? 1u : 0u) | (m[0] != 1 || m[4] != 1 ? 2u : 0u) |
         (m[1] != 0 || m[3] != 0 ? 4u : 0u);
}

struct matrix_case {
  std::string name;
  Ref m;
};

// Every value is a float, so the SkMatrix holds the reference exactly.
const std::vector<matrix_case>& table() {
  // Built on the first call and then shared by the tests, so the reference returned stays valid.
  static const std::vector<matrix_case> cases = [] {
    // The two tiny scales lie on either side of the 1e-30 determinant limit used by
    // InvertOfEveryCase: 1e-15 * 2e-15 is 2e-30 and inverts, 5e-16 * 1e-15 is 5e-31 and does not.
    std::vector<matrix_case> c = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"translate x", translate(7, 0)},
        {"translate y", translate(0, -3)},
        {"translate both", translate(-2.5, 4)},
        {"scale x", scale(3, 1)},
        {"scale y", scale(1, 0.5)},
        {"scale negative", scale(-2, -0.25)},
        {"scale zero x", scale(0, 2)},
        {"scale zero y", scale(2, 0)},
        {"skew x", skew(0.5, 0)},
        {"skew y", skew(0, -0.75)},
        {"skew both", skew(0.25, 1.5)},
        {"affine general", {2, 0.5, 3, -1, 1.5, -4, 0, 0, 1}},
        {"persp x", {1, 0, 0, 0, 1, 0, 0.0625, 0, 1}},
        {"persp y", {1, 0, 0, 0, 1, 0, 0, -0.03125, 1}},
        {"persp w only", {1, 0, 0, 0, 1, 0, 0, 0, 2}},
        {"persp full", {2, 0.5, 3, -1, 1.5, -4, 0.01, 0.02, 1.25}},
        {"singular rank 1", {1, 2, 3, 2, 4, 6, 0, 0, 1}},
        {"singular zeros", {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"singular persp", {1, 0, 0, 0, 1, 0, 1, 0, 0}},
        {"tiny invertible", scale(1e-15f, 2e-15f)},
        {"tiny singular", scale(5e-16f, 1e-15f)},
    };
    for (double degrees : {0.0, 90.0, 180.0, 270.0, -90.0, 30.0, 123.0}) {
      Ref r = rotate(degrees);
      // Sines and cosines of odd angles are not floats. Rounding them here makes the reference
      // start from the numbers that make() will store, so later differences come from the
      // operation under test.
      for (double& v : r) v = SkScalar(v);
      c.push_back({"rotate " + std::to_string(int(degrees)), r});
    }
    return c;
  }();
  return cases;
}

// Narrows each element to float and goes through setAll, so every case also depends on that
// function classifying the matrix properly.
SkMatrix make(const Ref& r) {
  SkMatrix m;
  m.setAll(SkScalar(r[0]), SkScalar(r[1]), SkScalar(r[2]), SkScalar(r[3]), SkScalar(r[4]), SkScalar(r[5]),
           SkScalar(r[6]), SkScalar(r[7]), SkScalar(r[8]));
  return m;
}

// The points with x = 0 have w = 0 under "singular persp", whose w equals x, so the undivided path
// is covered by the table as well.
const SkPoint kPoints[] = {{0, 0}, {1, 0}, {0, 1}, {-3, 5}, {2.5f, -1.5f}, {40, 30}};

TEST(SkMatrixReference, ElementsAndFlagsOfEveryCase) {
  for (const auto& c : table()) {
    SCOPED_TRACE(c.name);
    SkMatrix m = make(c.m);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(m.get(i), SkScalar(c.m[i]));
      EXPECT_EQ(m[i], SkScalar(c.m[i]));
    }
    // Type 0 means that all nine elements have their identity values, which is why the identity
    // and equality checks below can be derived from it.
    unsigned type = expected_type(c.m);
    EXPECT_EQ(unsigned(m.getType()), type);
    EXPECT_EQ(m.isIdentity(), type == 0);
    EXPECT_EQ(m.hasPerspective(), (type & 8) != 0);
    EXPECT_TRUE(m.isFinite());
    EXPECT_EQ(m == SkMatrix(), type == 0);
    EXPECT_TRUE(m == make(c.m));
  }
}

TEST(SkMatrixReference, SingleElementWritesReclassify) {
  // Each element written alone off (and back to) its identity value.
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    Ref r = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    SkMatrix m;
    EXPECT_TRUE(m.isIdentity());
    // 0.5 differs from both 0 and 1, so it is off the identity value at each of the nine
    // positions. Index 0 then expects type 2, index 2 type 1 and index 8 type 15.
    r[i] = 0.5;
    m.set(i, 0.5f);
    EXPECT_EQ(unsigned(m.getType()), expected_type(r));
    EXPECT_FALSE(m == SkMatrix());
    SkMatrix other;
    // Differs from m at element i alone, so an equality that skipped that element would be caught.
    other.set(i, 0.25f);
    EXPECT_FALSE(m == other);
    // Indices 0, 4 and 8 are the diagonal, whose identity value is 1. Writing the value back has
    // to clear the type bits again, not merely add new ones.
    m.set(i, i % 4 == 0 ? 1.0f : 0.0f);
    EXPECT_TRUE(m.isIdentity());
    // Each bad value replaces the previous one in the same element, so every refusal by isFinite
    // rests on that single element.
    for (float bad : {INFINITY, -INFINITY, NAN}) {
      m.set(i, bad);
      EXPECT_FALSE(m.isFinite());
    }
  }
}

TEST(SkMatrixReference, ConcatOfEveryPair) {
  for (const auto& a : table())
    for (const auto& b : table()) {
      SCOPED_TRACE(a.name + " * " + b.name);
      Ref product = mul(a.m, b.m);
      SkMatrix m;
      m.setConcat(make(a.m), make(b.m));
      expect_elements(m, product);
      // Judged from the float result and not from product: rounding can leave a sum slightly off 0
      // or 1 in one precision and exact in the other.
      EXPECT_EQ(unsigned(m.getType()), expected_type(ref_of(m)));
      // The three routes must agree exactly. preConcat starts from a and multiplies b on the
      // right; postConcat starts from b and multiplies a on the left, so both form a * b.
      SkMatrix pre = make(a.m);
      pre.preConcat(make(b.m));
      EXPECT_TRUE(pre == m);
      SkMatrix post = make(b.m);
      post.postConcat(make(a.m));
      EXPECT_TRUE(post == m);
    }
}

TEST(SkMatrixReference, InvertOfEveryCase) {
  // A recognisable filling for the output. A refused inversion must leave it as it was, which is
  // compared below.
  const SkMatrix untouched = make({9, 8, 7, 6, 5, 4, 3, 2, 1});
  for (const auto& c : table()) {
    SCOPED_TRACE(c.name);
    SkMatrix inv = untouched;
    double d = det(c.m);
    bool invertible = std::fabs(d) >= 1e-30;
    // A wrong answer ends the test here, before the reference inverse could be computed for a case
    // it does not suit.
    ASSERT_EQ(make(c.m).invert(&inv), invertible) << "determinant " << d;
    // A null output is allowed and merely asks whether the matrix can be inverted.
    ASSERT_EQ(make(c.m).invert(nullptr), invertible);
    if (!invertible) {
      EXPECT_TRUE(inv == untouched);
      continue;
    }
    expect_elements(inv, inverse(c.m));
    EXPECT_EQ(unsigned(inv.getType()), expected_type(ref_of(inv)));
  }
}

TEST(SkMatrixReference, InvertRefusesWhatFloatsCannotHold) {
  SkMatrix inv;
  // The first matrix has determinant 1e-40, far under the limit of 1e-30; the other two carry an
  // infinity and a NaN in element 0.
  for (const Ref& r : {Ref{1e-20, 0, 0, 0, 1e-20, 0, 0, 0, 1}, Ref{INFINITY, 0, 0, 0, 1, 0, 0, 0, 1},
                       Ref{NAN, 0, 0, 0, 1, 0, 0, 0, 1}})
    EXPECT_FALSE(make(r).invert(&inv)) << r[0];
  // inv was constructed as the identity and must still be so after all three refusals.
  EXPECT_TRUE(inv.isIdentity());
}

TEST(SkMatrixReference, MapsPointsRectsAndHomogeneous) {
  for (const auto& c : table()) {
    SCOPED_TRACE(c.name);
    SkMatrix m = make(c.m);
    SkPoint mapped[std::size(kPoints)];
    m.mapPoints(mapped, kPoints, int(std::size(kPoints)));
    SkPoint in_place[std::size(kPoints)];
    std::copy(std::begin(kPoints), std::end(kPoints), in_place);
    // With source and destination the same, x and y must both be read before either is written, or
    // the new x would leak into y.
    m.mapPoints(in_place, int(std::size(kPoints)));
    for (size_t i = 0; i < std::size(kPoints); ++i) {
      SkPoint p = kPoints[i];
      SkPoint want = map(c.m, p.fX, p.fY);
      // mapXY is held to the reference within tolerance; the two array forms are then held to
      // mapXY exactly, so the entry points cannot drift apart.
      SkPoint one = m.mapXY(p.fX, p.fY);
      std::string at = "point " + std::to_string(i);
      expect_close(one.fX, want.fX, at + " x");
      expect_close(one.fY, want.fY, at + " y");
      EXPECT_EQ(mapped[i].fX, one.fX) << at;
      EXPECT_EQ(mapped[i].fY, one.fY) << at;
      EXPECT_EQ(in_place[i].fX, one.fX) << at;
      EXPECT_EQ(in_place[i].fY, one.fY) << at;
      // These are the three row sums before any division by w, so they are compared with the plain
      // products and not with map().
      double h[3];
      m.mapHomogeneous(p.fX, p.fY, h);
      for (int row = 0; row < 3; ++row)
        expect_close(h[row], c.m[row * 3] * p.fX + c.m[row * 3 + 1] * p.fY + c.m[row * 3 + 2], at);
    }
    // A mapped rectangle is the bounds of its four mapped corners. Under "scale negative" the x
    // range -3 to 2.5 becomes 6 to -5, so left must come out as -5 and right as 6.
    const SkRect src = SkRect::MakeLTRB(-3, -1.5f, 2.5f, 5);
    SkPoint corners[4] = {map(c.m, -3, -1.5), map(c.m, 2.5, -1.5), map(c.m, 2.5, 5), map(c.m, -3, 5)};
    SkRect want = SkRect::BoundsOf(corners, 4);
    SkRect got = m.mapRect(src);
    expect_close(got.fLeft, want.fLeft, "left");
    expect_close(got.fTop, want.fTop, "top");
    expect_close(got.fRight, want.fRight, "right");
    expect_close(got.fBottom, want.fBottom, "bottom");
  }
}

TEST(SkMatrixReference, MapPointsWritesOnlyTheCount) {
  const SkMatrix m = SkMatrix::MakeTrans(10, 20);
  for (int count = 0; count <= 3; ++count) {
    SCOPED_TRACE(count);
    SkPoint src[4] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    SkPoint dst[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    // This call must precede the in-place one, which changes src; in the other order dst would be
    // moved twice.
    m.mapPoints(dst, src, count);
    m.mapPoints(src, count);
    for (int i = 0; i < 4; ++i) {
      // With count 2, src ends with x values 11, 12, 3, 4 and dst with 11, 12, -1, -1.
      SkScalar moved = SkScalar(i + 1) + (i < count ? 10 : 0);
      EXPECT_EQ(src[i].fX, moved) << i;
      EXPECT_EQ(dst[i].fX, i < count ? moved : -1) << i;
    }
  }
}

TEST(SkMatrixReference, MapWithZeroWLeavesTheSumsUndivided) {
  SkMatrix m = make({2, 0, 1, 0, 3, 1, 1, 0, 0});
  // The sums are 2 * 0 + 0 * 5 + 1 = 1 for x and 0 * 0 + 3 * 5 + 1 = 16 for y.
  SkPoint p = m.mapXY(0, 5);  // w = 0
  EXPECT_EQ(p.fX, 1);
  EXPECT_EQ(p.fY, 16);
}

// The set forms build their definition; the pre and post forms multiply
// the matrix before them on the right (pre) or on the left (post).
TEST(SkMatrixReference, SetPreAndPostFormsOfEveryTransform) {
  struct op {
    const char* name;
    Ref t;
    // pre_fn and post_fn are null for the sine and cosine entries, and the loop then checks the
    // set form alone.
    std::function<void(SkMatrix&)> set_fn, pre_fn, post_fn;
  };
  std::vector<op> ops = {
      {"translate", translate(3, -4), [](SkMatrix& m) { m.setTranslate(3, -4); },
       [](SkMatrix& m) { m.preTranslate(3, -4); }, [](SkMatrix& m) { m.postTranslate(3, -4); }},
      {"scale", scale(2, -0.5), [](SkMatrix& m) { m.setScale(2, -0.5f); },
       [](SkMatrix& m) { m.preScale(2, -0.5f); }, [](SkMatrix& m) { m.postScale(2, -0.5f); }},
      {"scale zero", scale(0, 3), [](SkMatrix& m) { m.setScale(0, 3); },
       [](SkMatrix& m) { m.preScale(0, 3); }, [](SkMatrix& m) { m.postScale(0, 3); }},
      {"scale about", about(scale(3, -2), 5, 7), [](SkMatrix& m) { m.setScale(3, -2, 5, 7); },
       [](SkMatrix& m) { m.preScale(3, -2, 5, 7); }, [](SkMatrix& m) { m.postScale(3, -2, 5, 7); }},
      {"rotate 90", rotate(90), [](SkMatrix& m) { m.setRotate(90); },
       [](SkMatrix& m) { m.preRotate(90); }, [](SkMatrix& m) { m.postRotate(90); }},
      {"rotate 180", rotate(180), [](SkMatrix& m) { m.setRotate(180); },
       [](SkMatrix& m) { m.preRotate(180); }, [](SkMatrix& m) { m.postRotate(180); }},
      {"rotate 33", rotate(33), [](SkMatrix& m) { m.setRotate(33); },
       [](SkMatrix& m) { m.preRotate(33); }, [](SkMatrix& m) { m.postRotate(33); }},
      {"rotate about", about(rotate(-70), 4, -9), [](SkMatrix& m) { m.setRotate(-70, 4, -9); },
       [](SkMatrix& m) { m.preRotate(-70, 4, -9); }, [](SkMatrix& m) { m.postRotate(-70, 4, -9); }},
      {"rotate 270 about", about(rotate(270), 2, 3), [](SkMatrix& m) { m.setRotate(270, 2, 3); },
       [](SkMatrix& m) { m.preRotate(270, 2, 3); }, [](SkMatrix& m) { m.postRotate(270, 2, 3); }},
      {"skew", skew(0.5, -1.25), [](SkMatrix& m) { m.setSkew(0.5f, -1.25f); },
       [](SkMatrix& m) { m.preSkew(0.5f, -1.25f); }, [](SkMatrix& m) { m.postSkew(0.5f, -1.25f); }},
      {"skew about", about(skew(0.75, 2), -6, 8), [](SkMatrix& m) { m.setSkew(0.75f, 2, -6, 8); },
       [](SkMatrix& m) { m.preSkew(0.75f, 2, -6, 8); }, [](SkMatrix& m) { m.postSkew(0.75f, 2, -6, 8); }},
      {"sin cos", sin_cos(0.6, 0.8), [](SkMatrix& m) { m.setSinCos(0.6f, 0.8f); }, nullptr, nullptr},
      {"sin cos about", about(sin_cos(-0.28, 0.96), 10, -2), 
       [](SkMatrix& m) { m.setSinCos(-0.28f, 0.96f, 10, -2); }, nullptr, nullptr},
  };
  // A general matrix with perspective, so swapped operands or a skipped element change the result.
  // For translate(3, -4), element 2 becomes 2 * 3 - 0.5 * 4 + 3 = 7 in the pre form but 3 + 3 *
  // 1.25 = 6.75 in the post form.
  const Ref before = {2, 0.5, 3, -1, 1.5, -4, 0.01, 0.02, 1.25};
  for (const auto& o : ops) {
    SCOPED_TRACE(o.name);
    SkMatrix m = make(before);
    o.set_fn(m);
    // The expectation does not involve before: a set form must replace all nine elements,
    // including the perspective row.
    expect_elements(m, o.t);
    EXPECT_EQ(unsigned(m.getType()), expected_type(ref_of(m)));
    if (!o.pre_fn) continue;
    m = make(before);
    o.pre_fn(m);
    expect_elements(m, mul(before, o.t));
    m = make(before);
    o.post_fn(m);
    expect_elements(m, mul(o.t, before));
    // Each t here ends in the row 0, 0, 1, so multiplying on the left keeps the perspective row of
    // before and the type stays 15.
    EXPECT_EQ(unsigned(m.getType()), 15u);
  }
}

TEST(SkMatrixReference, MakeFormsEqualTheSetForms) {
  expect_elements(SkMatrix::MakeTrans(3, -4), translate(3, -4));
  expect_elements(SkMatrix::MakeScale(2, 0), scale(2, 0));
  // Scaling by (3, -2) about (5, 7) leaves the pivot in place, so the translation is 5 - 15 = -10
  // and 7 + 14 = 21.
  expect_elements(SkMatrix::MakeScale(3, -2, 5, 7), about(scale(3, -2), 5, 7));
  expect_elements(SkMatrix::MakeRotate(33), rotate(33));
  expect_elements(SkMatrix::MakeRotate(-70, 4, -9), about(rotate(-70), 4, -9));
  expect_elements(SkMatrix::MakeSkew(0.5f, -1.25f), skew(0.5, -1.25));
  expect_elements(SkMatrix::MakeSkew(0.75f, 2, -6, 8), about(skew(0.75, 2), -6, 8));
  EXPECT_TRUE(SkMatrix::I().isIdentity());
  SkMatrix m = make({2, 0.5, 3, -1, 1.5, -4, 0.01, 0.02, 1.25});
  m.reset();
  expect_elements(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  EXPECT_TRUE(m.isIdentity());
}

// Rect to rect by its definition: fill scales each axis on its own; the
// others scale both by the smaller factor and place the scaled source at
// the start (left, top), the centre or the end (right, bottom) of dst.
TEST(SkMatrixReference, RectToRectForEveryFit) {
  const SkRect srcs[] = {SkRect::MakeLTRB(0, 0, 10, 20), SkRect::MakeLTRB(5, -5, 25, 5),
                         SkRect::MakeLTRB(-4, 2, 4, 10)};
  const SkRect dsts[] = {SkRect::MakeLTRB(0, 0, 100, 100), SkRect::MakeLTRB(10, 20, 50, 30),
                         SkRect::MakeLTRB(-8, -6, 8, 26), SkRect::MakeLTRB(3, 4, 19, 20)};
  // The order matters: the loop index picks the fit from this array and also drives the reference
  // below, with 0 for fill, 1 start, 2 centre and 3 end.
  const SkMatrix::ScaleToFit fits[] = {SkMatrix::kFill_ScaleToFit, SkMatrix::kStart_ScaleToFit,
                                       SkMatrix::kCenter_ScaleToFit, SkMatrix::kEnd_ScaleToFit};
  for (const SkRect& src : srcs)
    for (const SkRect& dst : dsts)
      for (int fit = 0; fit < 4; ++fit) {
        SCOPED_TRACE(::testing::Message() << "src " << src.fLeft << "," << src.fTop << " dst " << dst.fLeft
                                          << "," << dst.fTop << "," << dst.fRight << " fit " << fit);
        double sx = double(dst.width()) / src.width(), sy = double(dst.height()) / src.height();
        double w = dst.width(), h = dst.height();
        if (fit != 0) {
          // From 10x20 to 100x100 the factors are 10 and 5; taking 5 gives a scaled source of
          // 50x100 that fits inside dst.
          sx = sy = std::fmin(sx, sy);
          w = src.width() * sx;
          h = src.height() * sy;
        }
        // The part of the spare room placed before the source. In the 50x100 example 50 units are
        // spare in x, so left is 0 for start, 25 for centre and 50 for end. Fill has no spare
        // room, so its share has no effect.
        double share = fit == 2 ? 0.5 : fit == 3 ? 1 : 0;
        double left = dst.fLeft + (dst.width() - w) * share, top = dst.fTop + (dst.height() - h) * share;
        SkMatrix m = make({9, 8, 7, 6, 5, 4, 3, 2, 1});
        ASSERT_TRUE(m.setRectToRect(src, dst, fits[fit]));
        // Scaling alone carries src's left edge to src.fLeft * sx, so the translation is what
        // remains to reach left. For src left 5, factor 2 and left 10 it is 10 - 10 = 0.
        expect_elements(m, {sx, 0, left - src.fLeft * sx, 0, sy, top - src.fTop * sy, 0, 0, 1});
        EXPECT_EQ(unsigned(m.getType()), expected_type(ref_of(m)));
      }
}

// Equal factors: the scaled source spans dst in both directions, and the
// room left over is only the rounding of 7 / 13 * 13; it goes to y, so the
// left edge stays exactly on dst's.
TEST(SkMatrixReference, RectToRectWithEqualFactorsKeepsTheLeftEdge) {
  const SkRect src = SkRect::MakeLTRB(0, 0, 13, 13), dst = SkRect::MakeLTRB(0, 0, 7, 7);
  for (auto fit : {SkMatrix::kStart_ScaleToFit, SkMatrix::kCenter_ScaleToFit, SkMatrix::kEnd_ScaleToFit}) {
    SCOPED_TRACE(int(fit));
    SkMatrix m;
    ASSERT_TRUE(m.setRectToRect(src, dst, fit));
    // Compared exactly: both factors must be this one float quotient, while the y translation
    // below is allowed its rounding remnant.
    EXPECT_EQ(m.get(SkMatrix::kMScaleX), 7.0f / 13.0f);
    EXPECT_EQ(m.get(SkMatrix::kMScaleY), 7.0f / 13.0f);
    EXPECT_EQ(m.get(SkMatrix::kMTransX), 0.0f);
    EXPECT_NEAR(m.get(SkMatrix::kMTransY), 0, 1e-6);
  }
}

TEST(SkMatrixReference, RectToRectWithEmptyRects) {
  const SkRect good = SkRect::MakeLTRB(1, 2, 5, 8);
  // In turn: no width, no height, left beyond right, and all zero. A reversed rectangle counts as
  // empty too.
  const SkRect empties[] = {SkRect::MakeLTRB(1, 2, 1, 8), SkRect::MakeLTRB(1, 2, 5, 2),
                            SkRect::MakeLTRB(5, 2, 1, 8), SkRect::MakeLTRB(0, 0, 0, 0)};
  for (const SkRect& empty : empties)
    for (int fit = 0; fit < 4; ++fit) {
      SCOPED_TRACE(::testing::Message() << empty.fLeft << "," << empty.fTop << "," << empty.fRight << ","
                                        << empty.fBottom << " fit " << fit);
      SkMatrix m = make({9, 8, 7, 6, 5, 4, 3, 2, 1});
      // An empty source returns false, yet m does not keep its old contents: it becomes the
      // identity.
      EXPECT_FALSE(m.setRectToRect(empty, good, SkMatrix::ScaleToFit(fit)));
      expect_elements(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});
      EXPECT_TRUE(m.isIdentity());
      m = make({9, 8, 7, 6, 5, 4, 3, 2, 1});
      // An empty destination succeeds and collapses everything to the origin, even where the empty
      // rectangle itself lies at (1, 2).
      EXPECT_TRUE(m.setRectToRect(good, empty, SkMatrix::ScaleToFit(fit)));
      expect_elements(m, {0, 0, 0, 0, 0, 0, 0, 0, 1});
      // Only the scale bit is set: elements 0 and 4 are 0 instead of 1, the translation is 0 and
      // element 8 stays 1.
      EXPECT_EQ(unsigned(m.getType()), 2u);
    }
}

}  // namespace
