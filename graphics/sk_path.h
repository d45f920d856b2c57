#pragma once
// A vector outline: contours of lines, quadratic and cubic curves, each
// begun by a move and optionally closed. Bounds cover every point, control
// points included, and are all zero for an empty path. A segment added after
// close() without a move starts at the closed contour's first point, and the
// relative forms measure from getLastPt (the origin for an empty path).
// Arcs become cubic segments of at most a quarter turn each.
#include <cstdint>
#include <vector>

#include "graphics/sk_matrix.h"
#include "graphics/sk_types.h"

class SkPath {
 public:
  enum FillType { kWinding_FillType, kEvenOdd_FillType, kInverseWinding_FillType, kInverseEvenOdd_FillType };
  enum Verb : uint8_t { kMove_Verb, kLine_Verb, kQuad_Verb, kCubic_Verb, kClose_Verb };

  FillType getFillType() const { return fFillType; }
  void setFillType(FillType ft) { fFillType = ft; }
  bool isInverseFillType() const { return fFillType >= kInverseWinding_FillType; }

  bool isEmpty() const { return fVerbs.empty(); }
  int countPoints() const { return int(fPoints.size()); }
  int countVerbs() const { return int(fVerbs.size()); }
  const std::vector<SkPoint>& points() const { return fPoints; }
  const std::vector<Verb>& verbs() const { return fVerbs; }

  // Empty again, winding fill.
  void reset();
  // False for an empty path, whose last point reads as the origin.
  bool getLastPt(SkPoint* pt) const;
  SkRect getBounds() const;

  void moveTo(SkScalar x, SkScalar y);
  void lineTo(SkScalar x, SkScalar y);
  void quadTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2);
  void cubicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar x3, SkScalar y3);
  void rMoveTo(SkScalar dx, SkScalar dy);
  void rLineTo(SkScalar dx, SkScalar dy);
  void rQuadTo(SkScalar dx1, SkScalar dy1, SkScalar dx2, SkScalar dy2);
  void rCubicTo(SkScalar dx1, SkScalar dy1, SkScalar dx2, SkScalar dy2, SkScalar dx3, SkScalar dy3);
  void close();

  // The tangent arc: a line from the last point towards (x1, y1), then an
  // arc of the radius touching both the line from the last point to
  // (x1, y1) and the line from there to (x2, y2). A radius of 0 (or less)
  // or lines in one direction give just the line to (x1, y1).
  void arcTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar radius);
  // The arc of the oval inscribed in the rectangle from startAngle through
  // sweepAngle degrees (sweeps beyond a full turn are cut to one). It starts
  // a new contour when forceMoveTo is set or the path is empty, else it is
  // joined to the contour by a line.
  void arcTo(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool forceMoveTo);

  void offset(SkScalar dx, SkScalar dy);
  void transform(const SkMatrix& m);

 private:
  // After a close, the next segment begins with a move to the contour start.
  void injectMoveToIfNeeded();
  void appendArcCubics(double cx, double cy, double rx, double ry, double start, double sweep);

  std::vector<SkPoint> fPoints;
  std::vector<Verb> fVerbs;
  FillType fFillType = kWinding_FillType;
  int fLastMoveIndex = -1;  // index in fPoints of the current contour's move
  bool fNeedsMove = true;   // no open contour: the next segment needs a move
};
