/*
 * Keeps an outline as two lists read together: verbs, and the points they consume (one for a move
 * or line, two for a quad, three for a cubic, none for a close). Segment calls first see that a
 * contour is open and then append, while the relative forms and both arcs reduce to those absolute
 * calls. fNeedsMove and fLastMoveIndex carry the state between calls, letting a segment after a
 * close reopen at the closed contour's start.
 */
#include "graphics/sk_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void SkPath::reset() {
  fPoints.clear();
  fVerbs.clear();
  fFillType = kWinding_FillType;
  fLastMoveIndex = -1;
  fNeedsMove = true;
}

bool SkPath::getLastPt(SkPoint* pt) const {
  if (fPoints.empty()) {
    if (pt) *pt = SkPoint{};
    return false;
  }
  // A close adds no point, so after one this is still the end of the last segment, not the contour
  // start.
  if (pt) *pt = fPoints.back();
  return true;
}

SkRect SkPath::getBounds() const { return SkRect::BoundsOf(fPoints.data(), int(fPoints.size())); }

void SkPath::moveTo(SkScalar x, SkScalar y) {
  // Consecutive moves collapse into the last one: an empty contour has no ink.
  if (!fVerbs.empty() && fVerbs.back() == kMove_Verb) {
    fPoints.back() = SkPoint{x, y};
  } else {
    fVerbs.push_back(kMove_Verb);
    fPoints.push_back(SkPoint{x, y});
  }
  // Holds for both branches, since the move's point is last whether replaced or appended. An index
  // survives growth of the vector, and offset() and transform() change the point in place.
  fLastMoveIndex = int(fPoints.size()) - 1;
  fNeedsMove = false;
}

void SkPath::injectMoveToIfNeeded() {
  if (!fNeedsMove) return;
  // The index is -1 until a first move, so lineTo(5, 5) on a fresh path records a move to (0, 0)
  // and then the line.
  SkPoint start = fLastMoveIndex >= 0 ? fPoints[size_t(fLastMoveIndex)] : SkPoint{};
  moveTo(start.fX, start.fY);
}

void SkPath::lineTo(SkScalar x, SkScalar y) {
  injectMoveToIfNeeded();
  fVerbs.push_back(kLine_Verb);
  fPoints.push_back(SkPoint{x, y});
}

void SkPath::quadTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2) {
  injectMoveToIfNeeded();
  fVerbs.push_back(kQuad_Verb);
  fPoints.push_back(SkPoint{x1, y1});
  fPoints.push_back(SkPoint{x2, y2});
}

void SkPath::cubicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar x3, SkScalar y3) {
  injectMoveToIfNeeded();
  fVerbs.push_back(kCubic_Verb);
  fPoints.push_back(SkPoint{x1, y1});
  fPoints.push_back(SkPoint{x2, y2});
  fPoints.push_back(SkPoint{x3, y3});
}

void SkPath::rMoveTo(SkScalar dx, SkScalar dy) {
  SkPoint p;
  getLastPt(&p);
  moveTo(p.fX + dx, p.fY + dy);
}

void SkPath::rLineTo(SkScalar dx, SkScalar dy) {
  // Has to come before getLastPt(): after a close it appends the contour start, which the offset
  // is then measured from. With (0, 0) to (10, 0) closed, rLineTo(0, 5) ends at (0, 5), not (10,
  // 5).
  injectMoveToIfNeeded();
  SkPoint p;
  getLastPt(&p);
  lineTo(p.fX + dx, p.fY + dy);
}

void SkPath::rQuadTo(SkScalar dx1, SkScalar dy1, SkScalar dx2, SkScalar dy2) {
  injectMoveToIfNeeded();
  SkPoint p;
  getLastPt(&p);
  quadTo(p.fX + dx1, p.fY + dy1, p.fX + dx2, p.fY + dy2);
}

void SkPath::rCubicTo(SkScalar dx1, SkScalar dy1, SkScalar dx2, SkScalar dy2, SkScalar dx3, SkScalar dy3) {
  injectMoveToIfNeeded();
  SkPoint p;
  getLastPt(&p);
  cubicTo(p.fX + dx1, p.fY + dy1, p.fX + dx2, p.fY + dy2, p.fX + dx3, p.fY + dy3);
}

void SkPath::close() {
  // Only an open contour with at least one segment is closed.
  if (fNeedsMove || fVerbs.empty() || fVerbs.back() == kMove_Verb || fVerbs.back() == kClose_Verb) {
    return;
  }
  fVerbs.push_back(kClose_Verb);
  fNeedsMove = true;
}

void SkPath::arcTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar radius) {
  injectMoveToIfNeeded();
  SkPoint p0;
  getLastPt(&p0);
  double bx = double(x1) - p0.fX, by = double(y1) - p0.fY;  // towards the corner
  double ax = double(x2) - x1, ay = double(y2) - y1;        // away from it
  double blen = std::hypot(bx, by), alen = std::hypot(ax, ay);
  // The negated test also catches a NaN radius, and a zero length would divide by zero below.
  if (!(radius > 0) || blen == 0 || alen == 0 || !std::isfinite(blen * alen)) {
    lineTo(x1, y1);
    return;
  }
  bx /= blen; by /= blen;
  ax /= alen; ay /= alen;
  // Cosine and sine of the turn at the corner, taken from the unit vectors; they are not
  // hyperbolic functions.
  double cosh = bx * ax + by * ay;
  double sinh = bx * ay - by * ax;
  if (std::fabs(sinh) <= 1e-9) {  // the lines run on in one direction or fold back
    lineTo(x1, y1);
    return;
  }
  // Tangent points lie r * tan(turn / 2) from the corner on each line.
  double dist = std::fabs(double(radius) * (1 - cosh) / sinh);
  // From (0, 0) with corner (10, 0), end (10, 10) and radius 5, dist is 5 and the arc runs from
  // (5, 0) to (10, 5).
  double t1x = x1 - dist * bx, t1y = y1 - dist * by;
  double t2x = x1 + dist * ax, t2y = y1 + dist * ay;
  lineTo(SkScalar(t1x), SkScalar(t1y));
  // One cubic per arc of less than half a turn: handles of (4/3) tan(turn/4) r.
  double turn = std::atan2(std::fabs(sinh), cosh);
  double k = 4.0 / 3.0 * std::tan(turn / 4) * radius;
  cubicTo(SkScalar(t1x + k * bx), SkScalar(t1y + k * by), SkScalar(t2x - k * ax), SkScalar(t2y - k * ay),
          SkScalar(t2x), SkScalar(t2y));
}

void SkPath::appendArcCubics(double cx, double cy, double rx, double ry, double start, double sweep) {
  // One cubic per started quarter turn: 100 degrees gives 2. The small slack stops rounding from
  // turning an exact 360 degrees into 5 pieces.
  int segments = std::max(1, int(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  double step = sweep / segments;
  // Takes the sign of step, so the handles flip by themselves for a negative sweep.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  double a = start;
  for (int i = 0; i < segments; ++i) {
    double b = a + step;
    double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // The first point of each cubic is implied, so the caller must already have brought the path
    // to the arc's start.
    cubicTo(SkScalar(cx + rx * (ca - k * sa)), SkScalar(cy + ry * (sa + k * ca)),
            SkScalar(cx + rx * (cb + k * sb)), SkScalar(cy + ry * (sb - k * cb)),
            SkScalar(cx + rx * cb), SkScalar(cy + ry * sb));
    a = b;
  }
}

void SkPath::arcTo(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle, bool forceMoveTo) {
  if (!(oval.width() >= 0 && oval.height() >= 0) || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return;
  double sweep = std::clamp(double(sweepAngle), -360.0, 360.0) * std::numbers::pi / 180.0;
  double start = double(startAngle) * std::numbers::pi / 180.0;
  double cx = (double(oval.fLeft) + oval.fRight) / 2, cy = (double(oval.fTop) + oval.fBottom) / 2;
  double rx = double(oval.width()) / 2, ry = double(oval.height()) / 2;
  SkPoint first{SkScalar(cx + rx * std::cos(start)), SkScalar(cy + ry * std::sin(start))};
  if (forceMoveTo || fVerbs.empty()) {
    moveTo(first.fX, first.fY);
  } else {
    SkPoint last;
    getLastPt(&last);
    // After a close the line is needed even if the points match, as the new contour opens at the
    // old start.
    if (fNeedsMove || !(last == first)) lineTo(first.fX, first.fY);
  }
  if (sweep != 0) appendArcCubics(cx, cy, rx, ry, start, sweep);
}

void SkPath::offset(SkScalar dx, SkScalar dy) {
  for (SkPoint& p : fPoints) {
    p.fX += dx;
    p.fY += dy;
  }
}

void SkPath::transform(const SkMatrix& m) { m.mapPoints(fPoints.data(), int(fPoints.size())); }
