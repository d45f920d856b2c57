/*
 * Turns SVG path data into path segments in a single pass. A small reader splits the text into
 * command letters, numbers and arc flags, and the main loop keeps the current point, the start of
 * the subpath and the last control point that the commands build on. Arcs become cubics; other
 * curves are passed on directly. Coordinates are summed in doubles and narrowed to float when
 * added to the path. Any malformed piece ends the parse with false.
 */
#include "graphics/sk_parse_path.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A cursor over text it does not own. peek and take do no bounds check, so at_end must be false
// before they are called. A failed number or flag moves the cursor past blanks at most.
class svg_reader {
 public:
  svg_reader(const char* p, const char* end) : p_(p), end_(end) {}

  void skip_blanks() {
    while (p_ < end_ && is_blank(*p_)) ++p_;
  }
  // Blanks with at most one comma among them.
  void skip_separator() {
    skip_blanks();
    if (p_ < end_ && *p_ == ',') {
      ++p_;
      skip_blanks();
    }
  }
  bool at_end() const { return p_ >= end_; }
  char peek() const { return *p_; }
  char take() { return *p_++; }
  bool number_follows() const {
    return p_ < end_ && (is_digit(*p_) || *p_ == '-' || *p_ == '+' || *p_ == '.');
  }

  // Finds the longest span that has the form of a number, then converts exactly that span. Numbers
  // therefore need no separator where the form ends by itself: "10-20" reads as 10 and -20, and
  // "1.5.5" as 1.5 and .5.
  bool number(double* out) {
    skip_blanks();
    const char* start = p_;
    const char* q = p_;
    if (q < end_ && (*q == '+' || *q == '-')) ++q;
    const char* digits = q;
    while (q < end_ && is_digit(*q)) ++q;
    bool any = q > digits;
    if (q < end_ && *q == '.') {
      ++q;
      const char* frac = q;
      while (q < end_ && is_digit(*q)) ++q;
      any = any || q > frac;
    }
    if (!any) return false;
    if (q < end_ && (*q == 'e' || *q == 'E')) {
      const char* e = q + 1;
      if (e < end_ && (*e == '+' || *e == '-')) ++e;
      const char* exp_digits = e;
      while (e < end_ && is_digit(*e)) ++e;
      if (e > exp_digits) q = e;  // "e" without digits belongs to what follows
    }
    // from_chars takes no leading '+'.
    const char* from = *start == '+' ? start + 1 : start;
    float v = 0;
    auto [ptr, ec] = std::from_chars(from, q, v);
    // Parsing as float makes a value beyond float range fail here, before it can reach the path.
    if (ec != std::errc() || ptr != q || !std::isfinite(v)) return false;
    *out = v;
    p_ = q;
    skip_separator();
    return true;
  }

  // Reads one character only, as flags may be run together with what follows: "0110" gives the
  // flags 0 and 1, then the number 10.
  bool flag(bool* out) {
    skip_blanks();
    if (p_ >= end_ || (*p_ != '0' && *p_ != '1')) return false;
    *out = *p_++ == '1';
    skip_separator();
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

struct point {
  double x = 0, y = 0;
};

// The endpoint arc of SVG as cubics: radii corrected when too small, the
// centre found from the flags, then quarter-turn pieces.
void svg_arc(SkPath* path, point from, double rx, double ry, double angle_deg, bool large, bool sweep, point to) {
  if (from.x == to.x && from.y == to.y) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0 || ry == 0) {
    path->lineTo(float(to.x), float(to.y));
    return;
  }
  double phi = angle_deg * std::numbers::pi / 180.0;
  double cphi = std::cos(phi), sphi = std::sin(phi);
  // Half the chord, turned by -phi, so that the rest can be worked out in the ellipse's own axes
  // with the chord's midpoint as origin.
  double dx2 = (from.x - to.x) / 2, dy2 = (from.y - to.y) / 2;
  double x1p = cphi * dx2 + sphi * dy2;
  double y1p = -sphi * dx2 + cphi * dy2;
  // Above 1 the ellipse is too small to reach both ends. For a chord of 10 and radii of 3, lambda
  // is 25 / 9, so both radii grow by 5 / 3 to 5 and the chord becomes a diameter.
  double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {
    double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // After the radii have been enlarged num should be 0 but may round to slightly less, and the
  // square root of that would be NaN.
  double coef = den == 0 ? 0 : std::sqrt(std::fmax(0.0, num / den));
  // Two ellipses of this size pass through both ends, with centres mirrored about the midpoint;
  // the sign picks the one that suits the flags.
  if (large == sweep) coef = -coef;
  double cxp = coef * rx * y1p / ry;
  double cyp = -coef * ry * x1p / rx;
  double cx = cphi * cxp - sphi * cyp + (from.x + to.x) / 2;
  double cy = sphi * cxp + cphi * cyp + (from.y + to.y) / 2;
  double theta1 = std::atan2((y1p - cyp) / ry, (x1p - cxp) / rx);
  double theta2 = std::atan2((-y1p - cyp) / ry, (-x1p - cxp) / rx);
  double dtheta = theta2 - theta1;
  // The raw difference may run the wrong way round. A full turn is added or taken so that sweep
  // goes with increasing angles and its absence with decreasing ones.
  if (sweep && dtheta < 0) dtheta += 2 * std::numbers::pi;
  if (!sweep && dtheta > 0) dtheta -= 2 * std::numbers::pi;

  // The small subtraction stops a quarter turn that rounds to just over pi / 2 from being split in
  // two; a half circle gives 2 pieces.
  int segments = std::max(1, int(std::ceil(std::fabs(dtheta) / (std::numbers::pi / 2) - 1e-9)));
  double step = dtheta / segments;
  // Length of the control arms on the unit circle, laid along the tangents at both ends of a
  // piece; about 0.5523 for a quarter turn.
  double k = 4.0 / 3.0 * std::tan(step / 4);
  auto map = [&](double ux, double uy) {  // unit-circle point to the rotated ellipse
    double ex = rx * ux, ey = ry * uy;
    return point{cx + cphi * ex - sphi * ey, cy + sphi * ex + cphi * ey};
  };
  double a = theta1;
  for (int i = 0; i < segments; ++i) {
    double b = a + step;
    double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    point c1 = map(ca - k * sa, sa + k * ca);
    point c2 = map(cb + k * sb, sb - k * cb);
    // The last piece ends on the given point itself, so rounding leaves no gap before the next
    // segment.
    point e = i + 1 == segments ? to : map(cb, sb);
    path->cubicTo(float(c1.x), float(c1.y), float(c2.x), float(c2.y), float(e.x), float(e.y));
    a = b;
  }
}

}  // namespace

// Empty or blank text succeeds with an empty path. The path is reset first and filled as parsing
// goes on, so after a false answer it may hold the segments read so far and should not be used.
bool SkParsePath::FromSVGString(const char* text, size_t length, SkPath* path) {
  if (!path || length > kMaxSvgPathText || (length && !text)) return false;
  path->reset();
  svg_reader in(text, text + length);
  point cur, start, last_ctrl;
  char prev = 0;  // the previous command, upper case
  char cmd = 0;
  in.skip_blanks();
  while (!in.at_end()) {
    // A number where a letter could stand repeats the last command, so "L 1 1 2 2" draws two
    // lines. No letter is taken then, and cmd keeps its value and case.
    if (!in.number_follows()) {
      cmd = in.take();
      in.skip_blanks();
    } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
      return false;  // numbers with no command to repeat
    }
    bool rel = cmd >= 'a' && cmd <= 'z';
    char up = rel ? char(cmd - 'a' + 'A') : cmd;
    if (prev == 0 && up != 'M') return false;  // data starts with a move
    // Relative coordinates all count from the point where the command began, including both
    // control points of a curve. A leading "m" acts as absolute, since cur starts at the origin.
    point base = rel ? cur : point{};
    double v[7];
    switch (up) {
      case 'M':
        if (!in.number(&v[0]) || !in.number(&v[1])) return false;
        cur = {base.x + v[0], base.y + v[1]};
        path->moveTo(float(cur.x), float(cur.y));
        start = cur;
        // Only cmd changes; prev still becomes 'M' below. "M 0 0 10 10" is thus a move and then a
        // line.
        cmd = rel ? 'l' : 'L';  // further pairs are lines
        break;
      case 'L':
        if (!in.number(&v[0]) || !in.number(&v[1])) return false;
        cur = {base.x + v[0], base.y + v[1]};
        path->lineTo(float(cur.x), float(cur.y));
        break;
      case 'H':
        if (!in.number(&v[0])) return false;
        cur.x = base.x + v[0];
        path->lineTo(float(cur.x), float(cur.y));
        break;
      case 'V':
        if (!in.number(&v[0])) return false;
        cur.y = base.y + v[0];
        path->lineTo(float(cur.x), float(cur.y));
        break;
      case 'C':
      case 'S': {
        int n = up == 'C' ? 6 : 4;
        for (int i = 0; i < n; ++i)
          if (!in.number(&v[i])) return false;
        point c1;
        if (up == 'C') {
          c1 = {base.x + v[0], base.y + v[1]};
        } else {
          // The first control point mirrors the previous one about the current point: with cur
          // (10, 0) and last_ctrl (8, 3) it is (12, -3). After any other kind of command last_ctrl
          // is out of date, so the current point is used.
          c1 = (prev == 'C' || prev == 'S') ? point{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y} : cur;
        }
        double* rest = up == 'C' ? v + 2 : v;
        point c2{base.x + rest[0], base.y + rest[1]};
        point e{base.x + rest[2], base.y + rest[3]};
        path->cubicTo(float(c1.x), float(c1.y), float(c2.x), float(c2.y), float(e.x), float(e.y));
        last_ctrl = c2;
        cur = e;
        break;
      }
      case 'Q':
      case 'T': {
        int n = up == 'Q' ? 4 : 2;
        for (int i = 0; i < n; ++i)
          if (!in.number(&v[i])) return false;
        point c;
        if (up == 'Q') {
          c = {base.x + v[0], base.y + v[1]};
        } else {
          c = (prev == 'Q' || prev == 'T') ? point{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y} : cur;
        }
        double* rest = up == 'Q' ? v + 2 : v;
        point e{base.x + rest[0], base.y + rest[1]};
        path->quadTo(float(c.x), float(c.y), float(e.x), float(e.y));
        // For T this stores the mirrored point, so a chain of T commands keeps reflecting from one
        // to the next.
        last_ctrl = c;
        cur = e;
        break;
      }
      case 'A': {
        bool large = false, sweep = false;
        if (!in.number(&v[0]) || !in.number(&v[1]) || !in.number(&v[2]) || !in.flag(&large) || !in.flag(&sweep) ||
            !in.number(&v[3]) || !in.number(&v[4]))
          return false;
        point e{base.x + v[3], base.y + v[4]};
        // cur must still be the arc's start here; it moves to the end afterwards.
        svg_arc(path, cur, v[0], v[1], v[2], large, sweep, e);
        cur = e;
        break;
      }
      case 'Z':
        path->close();
        // A command after Z without a new move goes on from the start of the closed subpath.
        cur = start;
        break;
      default:
        return false;
    }
    prev = up;
    in.skip_blanks();
  }
  // Finite numbers can still add up (relative moves) to points beyond float.
  for (const SkPoint& pt : path->points())
    if (!std::isfinite(pt.fX) || !std::isfinite(pt.fY)) return false;
  return true;
}
