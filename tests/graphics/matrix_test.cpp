/*
 * Pins down the arithmetic of SkMatrix by mapping points whose images can be worked out by hand
 * and by reading single entries. Tests build a matrix with the set, pre and post calls, then
 * compare results exactly where the value must be exact and within a small tolerance where
 * rounding may enter. Failure results are checked as well: a call that returns false must leave
 * its target in a known state.
 */
#include "graphics/sk_matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expect_maps(const SkMatrix& m, SkPoint from, SkPoint to) {
  SkPoint p = m.mapXY(from.fX, from.fY);
  EXPECT_NEAR(p.fX, to.fX, 1e-4) << from.fX << "," << from.fY;
  EXPECT_NEAR(p.fY, to.fY, 1e-4) << from.fX << "," << from.fY;
}

TEST(SkMatrix, StartsAsIdentity) {
  SkMatrix m;
  EXPECT_TRUE(m.isIdentity());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m.get(i), (i == 0 || i == 4 || i == 8) ? 1.0f : 0.0f);
}

TEST(SkMatrix, QuarterTurnsGiveExactZeros) {
  SkMatrix m;
  // Compared with EXPECT_EQ because a cosine of 90 degrees worked out in floating point would
  // otherwise leave a tiny residue instead of 0.
  m.setRotate(90);
  EXPECT_EQ(m.get(SkMatrix::kMScaleX), 0.0f);
  EXPECT_EQ(m.get(SkMatrix::kMScaleY), 0.0f);
  EXPECT_EQ(m.get(SkMatrix::kMSkewY), 1.0f);
  expect_maps(m, {1, 0}, {0, 1});
  m.setRotate(90, 10, 10);
  expect_maps(m, {10, 10}, {10, 10});
  // One unit right of the pivot turns into one unit below it: the offset (1, 0) becomes (0, 1).
  expect_maps(m, {11, 10}, {10, 11});
}

TEST(SkMatrix, PreAppliesFirstPostAppliesLast) {
  SkMatrix m;
  m.setTranslate(3, 4);
  // The scale acts on the point before the translation: 1*2+3 = 5 and 1*2+4 = 6.
  m.preScale(2, 2);
  expect_maps(m, {1, 1}, {5, 6});
  m.setTranslate(3, 4);
  // Now the scale acts on the translated point: (1+3)*2 = 8 and (1+4)*2 = 10.
  m.postScale(2, 2);
  expect_maps(m, {1, 1}, {8, 10});
}

TEST(SkMatrix, PivotFormsKeepThePivotFixed) {
  const struct {
    const char* name;
    // Selects the forms taking two factors and then a pivot, so one loop can drive all six.
    void (SkMatrix::*op)(SkScalar, SkScalar, SkScalar, SkScalar);
  } cases[] = {
      {"setScale", &SkMatrix::setScale}, {"preScale", &SkMatrix::preScale}, {"postScale", &SkMatrix::postScale},
      {"setSkew", &SkMatrix::setSkew},   {"preSkew", &SkMatrix::preSkew},   {"postSkew", &SkMatrix::postSkew},
  };
  for (const auto& c : cases) {
    SkMatrix m;
    (m.*c.op)(2, 0.5f, 7, -3);
    SCOPED_TRACE(c.name);
    expect_maps(m, {7, -3}, {7, -3});
  }
  SkMatrix r;
  r.preRotate(33, 5, 6);
  expect_maps(r, {5, 6}, {5, 6});
  r.reset();
  r.postRotate(-71, 5, 6);
  expect_maps(r, {5, 6}, {5, 6});
}

TEST(SkMatrix, SkewTakesFactors) {
  SkMatrix m;
  m.setSkew(2, 3);
  // Each factor multiplies the other coordinate: x = 1+2*1 = 3, y = 1+3*1 = 4.
  expect_maps(m, {1, 1}, {3, 4});
}

TEST(SkMatrix, RectToRectByFit) {
  // A 10x10 source goes into 20x40. Fill scales each axis alone; the others use the smaller
  // factor, 2, which leaves 40-20 = 20 spare on y, placed after, around or before the result.
  const struct {
    const char* name;
    SkMatrix::ScaleToFit fit;
    float sx, sy, tx, ty;
  } cases[] = {
      {"fill", SkMatrix::kFill_ScaleToFit, 2, 4, 0, 0},
      {"start", SkMatrix::kStart_ScaleToFit, 2, 2, 0, 0},
      {"center", SkMatrix::kCenter_ScaleToFit, 2, 2, 0, 10},
      {"end", SkMatrix::kEnd_ScaleToFit, 2, 2, 0, 20},
  };
  for (const auto& c : cases) {
    SkMatrix m;
    EXPECT_TRUE(m.setRectToRect(SkRect::MakeLTRB(0, 0, 10, 10), SkRect::MakeLTRB(0, 0, 20, 40), c.fit)) << c.name;
    EXPECT_EQ(m.get(SkMatrix::kMScaleX), c.sx) << c.name;
    EXPECT_EQ(m.get(SkMatrix::kMScaleY), c.sy) << c.name;
    EXPECT_EQ(m.get(SkMatrix::kMTransX), c.tx) << c.name;
    EXPECT_EQ(m.get(SkMatrix::kMTransY), c.ty) << c.name;
  }
  // Wider destination: the spare room is on x.
  SkMatrix m;
  m.setRectToRect(SkRect::MakeLTRB(0, 0, 10, 10), SkRect::MakeLTRB(0, 0, 40, 20), SkMatrix::kEnd_ScaleToFit);
  EXPECT_EQ(m.get(SkMatrix::kMTransX), 20);
  EXPECT_EQ(m.get(SkMatrix::kMTransY), 0);
}

TEST(SkMatrix, EmptySourceRectLeavesIdentity) {
  SkMatrix m;
  // Starts away from identity, so the last check proves that the refused call reset the matrix.
  // The source runs from x 5 to 5: no width, though its height is 4.
  m.setScale(3, 3);
  EXPECT_FALSE(m.setRectToRect(SkRect::MakeLTRB(5, 5, 5, 9), SkRect::MakeLTRB(0, 0, 1, 1), SkMatrix::kFill_ScaleToFit));
  EXPECT_TRUE(m.isIdentity());
}

TEST(SkMatrix, TypeFollowsElementWrites) {
  SkMatrix m;
  EXPECT_EQ(m.getType(), SkMatrix::kIdentity_Mask);
  m.set(SkMatrix::kMTransX, 2);
  EXPECT_EQ(m.getType(), SkMatrix::kTranslate_Mask);
  m.set(SkMatrix::kMPersp0, 0.01f);
  EXPECT_TRUE(m.hasPerspective());
  m.reset();
  EXPECT_TRUE(m.isIdentity());
}

TEST(SkMatrix, InvertUndoesAndRefusesSingular) {
  SkMatrix m;
  m.setRotate(30, 4, 5);
  m.postScale(2, 3);
  m.preTranslate(-7, 1);
  SkMatrix inv;
  ASSERT_TRUE(m.invert(&inv));
  SkPoint p = m.mapXY(3, -8);
  expect_maps(inv, p, {3, -8});

  SkMatrix singular;
  singular.setScale(0, 1);
  // Holds a translation beforehand, so a write by the failing inversion would show. A zero x scale
  // makes the determinant 0.
  SkMatrix untouched;
  untouched.setTranslate(1, 1);
  EXPECT_FALSE(singular.invert(&untouched));
  EXPECT_EQ(untouched.get(SkMatrix::kMTransX), 1);
}

// Every entry of a perspective matrix is its own nonzero value, so each
// of the inverse's nine entries meets a product of its own: undoing the
// matrix gives the identity, entry by entry.
TEST(SkMatrix, InvertOfAFullPerspectiveMatrixUndoesIt) {
  SkMatrix m;
  // Entries go row by row; the determinant is 12.76, well away from 0.
  m.setAll(2, -1, 3, 0.5f, 4, -2, 0.01f, 0.02f, 1.5f);
  SkMatrix inv;
  ASSERT_TRUE(m.invert(&inv));
  SkMatrix product;
  product.setConcat(m, inv);
  const SkMatrix identity;
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(product[i], identity[i], 1e-5) << i;
}

TEST(SkMatrix, PerspectiveDividesByW) {
  SkMatrix m;
  m.set(SkMatrix::kMPersp2, 2);
  // The third row gives w = 2 for each point, hence 4/2 and 6/2.
  expect_maps(m, {4, 6}, {2, 3});
}

TEST(SkMatrix, MapRectBoundsTheCorners) {
  SkMatrix m;
  m.setRotate(90);
  // The turn sends (x, y) to (-y, x), so y 2..5 becomes x -5..-2 and the edges must be sorted
  // again.
  SkRect r = m.mapRect(SkRect::MakeLTRB(1, 2, 3, 5));
  EXPECT_NEAR(r.fLeft, -5, 1e-5);
  EXPECT_NEAR(r.fTop, 1, 1e-5);
  EXPECT_NEAR(r.fRight, -2, 1e-5);
  EXPECT_NEAR(r.fBottom, 3, 1e-5);
}

}  // namespace
