#include "graphics/far_geometry.h"

#include <algorithm>
#include <cmath>

namespace far_geometry {

namespace {

// Halving a curve this often takes any double-sized piece below a pixel.
constexpr int kMaxDepth = 1100;

constexpr double kParameterSlack = 1e-9;

bool finite(point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

point mid(point a, point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

struct piece {
  point p[4];
  int depth;
};

bool hull_outside(const piece& c, const box& b) {
  double l = c.p[0].x, r = l, t = c.p[0].y, d = t;
  for (int i = 1; i < 4; ++i) {
    l = std::min(l, c.p[i].x);
    r = std::max(r, c.p[i].x);
    t = std::min(t, c.p[i].y);
    d = std::max(d, c.p[i].y);
  }
  return r < b.left || l > b.right || d < b.top || t > b.bottom;
}

// Squared distance from q to the segment a-b.
double distance2(point q, point a, point b) {
  double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  double ex = a.x + t * dx - q.x, ey = a.y + t * dy - q.y;
  return ex * ex + ey * ey;
}

// A curve lies within its control hull, so controls near the chord bound
// its distance from it.
bool flat(const piece& c, double tolerance2) {
  return distance2(c.p[1], c.p[0], c.p[3]) <= tolerance2 && distance2(c.p[2], c.p[0], c.p[3]) <= tolerance2;
}

void flatten_cubic(point p0, point p1, point p2, point p3, const box& keep, double tolerance2, size_t* budget,
                   std::vector<point>* out, std::vector<piece>* stack) {
  stack->clear();
  stack->push_back(piece{{p0, p1, p2, p3}, 0});
  while (!stack->empty()) {
    piece c = stack->back();
    stack->pop_back();
    if (*budget == 0 || c.depth >= kMaxDepth || hull_outside(c, keep) || flat(c, tolerance2)) {
      out->push_back(c.p[3]);
      if (*budget > 0) --*budget;
      continue;
    }
    point ab = mid(c.p[0], c.p[1]), bc = mid(c.p[1], c.p[2]), cd = mid(c.p[2], c.p[3]);
    point abc = mid(ab, bc), bcd = mid(bc, cd), m = mid(abc, bcd);
    stack->push_back(piece{{m, bcd, cd, c.p[3]}, c.depth + 1});
    stack->push_back(piece{{c.p[0], ab, abc, m}, c.depth + 1});
  }
}

// One Sutherland-Hodgman pass: keeps the side where inside(p) holds,
// cutting edges at the line where coordinate axis equals edge.
template <typename Inside>
void clip_pass(const std::vector<point>& in, std::vector<point>* out, Inside inside, bool vertical, double edge) {
  out->clear();
  if (in.empty()) return;
  auto cut = [&](point a, point b) {
    if (vertical) {
      double t = (edge - a.x) / (b.x - a.x);
      return point{edge, a.y + t * (b.y - a.y)};
    }
    double t = (edge - a.y) / (b.y - a.y);
    return point{a.x + t * (b.x - a.x), edge};
  };
  point prev = in.back();
  bool prev_in = inside(prev);
  for (point cur : in) {
    bool cur_in = inside(cur);
    if (cur_in != prev_in) out->push_back(cut(prev, cur));
    if (cur_in) out->push_back(cur);
    prev = cur;
    prev_in = cur_in;
  }
}

}  // namespace

bool flatten(std::span<const segment> path, const affine& m, const box& keep, double tolerance,
             std::vector<polyline>* out) {
  out->clear();
  size_t budget = kMaxCurvePoints;
  double tolerance2 = tolerance * tolerance;
  std::vector<piece> stack;
  polyline cur;
  point start{0, 0}, last{0, 0};
  auto flush = [&] {
    if (cur.pts.size() >= 2) out->push_back(std::move(cur));
    cur = polyline{};
  };
  for (const segment& s : path) {
    switch (s.v) {
      case verb::move:
        flush();
        start = last = m.map(s.p[0]);
        if (!finite(last)) return false;
        cur.pts.push_back(last);
        break;
      case verb::line:
        if (cur.pts.empty()) cur.pts.push_back(last);
        last = m.map(s.p[0]);
        if (!finite(last)) return false;
        cur.pts.push_back(last);
        break;
      case verb::cubic: {
        if (cur.pts.empty()) cur.pts.push_back(last);
        point c1 = m.map(s.p[0]), c2 = m.map(s.p[1]), e = m.map(s.p[2]);
        if (!finite(c1) || !finite(c2) || !finite(e)) return false;
        flatten_cubic(last, c1, c2, e, keep, tolerance2, &budget, &cur.pts, &stack);
        last = e;
        break;
      }
      case verb::close:
        cur.closed = true;
        flush();
        last = start;
        break;
    }
  }
  flush();
  return true;
}

std::vector<point> clip_closed(std::span<const point> contour, const box& b) {
  std::vector<point> a(contour.begin(), contour.end()), t;
  clip_pass(a, &t, [&](point p) { return p.x >= b.left; }, true, b.left);
  clip_pass(t, &a, [&](point p) { return p.x <= b.right; }, true, b.right);
  clip_pass(a, &t, [&](point p) { return p.y >= b.top; }, false, b.top);
  clip_pass(t, &a, [&](point p) { return p.y <= b.bottom; }, false, b.bottom);
  // Rounding in the cuts must not carry a point past the box.
  for (point& p : a) p = {std::clamp(p.x, b.left, b.right), std::clamp(p.y, b.top, b.bottom)};
  return a;
}

void clip_open(const polyline& line, const box& b, std::vector<polyline>* out) {
  const std::vector<point>& pts = line.pts;
  if (pts.empty()) return;
  if (std::all_of(pts.begin(), pts.end(), [&](point p) { return b.contains(p); })) {
    out->push_back(line);
    return;
  }
  // A closed line starts again from a point outside, so that no run begins
  // or ends at a join that lies inside.
  std::vector<point> run;
  if (line.closed) {
    auto first_out = std::find_if(pts.begin(), pts.end(), [&](point p) { return !b.contains(p); });
    run.assign(first_out, pts.end());
    run.insert(run.end(), pts.begin(), first_out + 1);
  }
  const std::vector<point>& walk = line.closed ? run : pts;
  polyline part;
  auto flush = [&] {
    if (part.pts.size() >= 2) out->push_back(std::move(part));
    part = polyline{};
  };
  for (size_t i = 0; i + 1 < walk.size(); ++i) {
    point a = walk[i], d{walk[i + 1].x - a.x, walk[i + 1].y - a.y};
    // Liang-Barsky: the parameters where the segment is inside. The cut
    // points take the box's edge as it is: with vast segments the
    // parameter alone would lose where a short visible part lies.
    double t0 = 0, t1 = 1;
    bool visible = true;
    struct cut {
      bool vertical;
      double at;
    } c0{}, c1{};
    auto edge = [&](double p, double q, bool vertical, double at) {
      if (p == 0) {
        if (q < 0) visible = false;
        return;
      }
      double r = q / p;
      if (p < 0) {
        if (r > t0) {
          t0 = r;
          c0 = {vertical, at};
        }
      } else {
        if (r < t1) {
          t1 = r;
          c1 = {vertical, at};
        }
      }
    };
    edge(-d.x, a.x - b.left, true, b.left);
    edge(d.x, b.right - a.x, true, b.right);
    edge(-d.y, a.y - b.top, false, b.top);
    edge(d.y, b.bottom - a.y, false, b.bottom);
    // Parameters of a vast segment crossing the box can meet out of order
    // by rounding; a near miss kept here lies on the box's rim, where the
    // stroke reaches nothing inside.
    if (!visible || t0 > t1 + kParameterSlack) {
      flush();
      continue;
    }
    // A near miss may start or end outside the box, by as much as the
    // slack's share of a vast segment: its ends are clamped like the cuts.
    auto clamped = [&](point p) {
      return point{std::clamp(p.x, b.left, b.right), std::clamp(p.y, b.top, b.bottom)};
    };
    auto at = [&](double t, cut c) {
      return clamped(c.vertical ? point{c.at, a.y + t * d.y} : point{a.x + t * d.x, c.at});
    };
    t1 = std::max(t0, t1);
    if (t0 > 0) flush();
    if (part.pts.empty()) part.pts.push_back(t0 > 0 ? at(t0, c0) : clamped(a));
    part.pts.push_back(t1 < 1 ? at(t1, c1) : clamped(walk[i + 1]));
    if (t1 < 1) flush();
  }
  flush();
}

}  // namespace far_geometry
