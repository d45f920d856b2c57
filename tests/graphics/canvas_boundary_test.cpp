// Shapes at the boundaries a drawing meets: one pixel in, on and one out
// of the clip, empty and one-pixel rectangles, hairlines beside width-one
// strokes, each cap and join, points in each mode, blurs on each
// primitive. Every case is drawn in black on a small white canvas and read
// back as a map of grey levels, so a pixel moved, lost or covered by a
// different amount shows. The same cases drawn through the perspective
// path land on the same pixels, and shapes painted through a shader, with
// or without a blur, cover what their plain colour covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

#include "canvas_test_util.h"
#include "graphics/sk_color_filter.h"
#include "graphics/sk_mask_filter.h"
#include "graphics/sk_shader.h"

namespace {

// Opaque black and white hold equal red, green and blue bytes, so comparing against these values
// does not depend on the order of the colour channels.
constexpr SkPMColor kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// '.' untouched white, '#' black, '1' to '9' the grey between, darker
// upwards: a pixel moved, lost or covered by a different amount shows.
std::string pixel_map(const SkBitmap& b) {
  std::string out;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      SkPMColor p = pixel(b, x, y);
      // Red alone is enough because the cases draw black on white, which leaves the three colour
      // channels equal. Darkness 0 means untouched paper and 255 full ink.
      int dark = 255 - int(SkGetPackedR32(p));
      if (p == kWhite)
        out += '.';
      else if (p == kBlack)
        out += '#';
      else
        out += char('1' + std::clamp((dark - 1) * 9 / 254, 0, 8));
    }
    // The last row ends in a newline too, and rows() has to match that.
    out += '\n';
  }
  return out;
}

// Without a width a stroking paint draws hairlines, since a stroke width of 0 means one device
// pixel under any transform. Antialiasing stays at the paint's default; cases that need it wrap
// the result in aa().
SkPaint black(SkPaint::Style style = SkPaint::kFill_Style, SkScalar width = 0) {
  SkPaint p;
  p.setColor(0xFF000000);
  p.setStyle(style);
  p.setStrokeWidth(width);
  return p;
}

// Butt caps and miter joins are spelled out as defaults here, so a case names a cap or a join just
// where it differs from them.
SkPaint stroked(SkScalar width, SkPaint::Cap cap = SkPaint::kButt_Cap, SkPaint::Join join = SkPaint::kMiter_Join) {
  SkPaint p = black(SkPaint::kStroke_Style, width);
  p.setStrokeCap(cap);
  p.setStrokeJoin(join);
  return p;
}

// The paint is taken by value, so the caller's paint stays unblurred and this can wrap any of the
// other paint helpers.
SkPaint blurred(SkPaint p, SkScalar radius = 1) {
  SkMaskFilter* mf = SkBlurMaskFilter::Create(radius, SkBlurMaskFilter::kNormal_BlurStyle);
  p.setMaskFilter(mf);
  // Create hands over one reference and the paint takes its own, so this leaves the paint as the
  // owner. Dropping it before setMaskFilter would destroy the filter before the paint could hold
  // it.
  mf->unref();
  return p;
}

SkPaint aa(SkPaint p) {
  p.setAntiAlias(true);
  return p;
}

// Appends a closed contour and leaves earlier ones in place. The corners run right, down, left and
// up again for ordered edges, so nested rectangles wind the same way and a hole between them can
// come only from the fill type.
void add_rect(SkPath& p, SkScalar l, SkScalar t, SkScalar r, SkScalar b) {
  p.moveTo(l, t);
  p.lineTo(r, t);
  p.lineTo(r, b);
  p.lineTo(l, b);
  p.close();
}

// One drawing and the pixels it must leave. The name becomes part of the test's name, so it must
// be unique in the table and made of letters, digits and underscores.
struct map_case {
  const char* name;
  std::function<void(SkCanvas&)> draw;
  const char* map;  // rows of the 8x8 canvas, top first
};

// GoogleTest finds this overload by argument type and prints the name in its messages; without it
// a failing parameter would be shown as raw bytes.
void PrintTo(const map_case& c, std::ostream* os) { *os << c.name; }

// "ab | cd" is the map of rows ab and cd.
std::string rows(const char* map) {
  std::string out;
  for (const char* p = map; *p; ++p)
    if (*p != ' ') out += *p == '|' ? '\n' : *p;
  // The bars stand between rows and none follows the last one, so the closing newline is added
  // here to match the end of pixel_map().
  return out + '\n';
}

// Pixel rectangles are half open: a filled rectangle from 2 to 3 covers column 2 alone. A hairline
// follows the pixels its corners fall in, so the hairline rectangle from 1 to 6 inks columns 1 and
// 6 both. Cases start on a fresh canvas and may leave a clip or a transform behind.
const map_case kMaps[] = {
    {"one_pixel_rect", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(2, 3, 3, 4), black()); },
     "........ | ........ | ........ | ..#..... | "
     "........ | ........ | ........ | ........"},
    {"empty_rect_filled", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(2, 2, 2, 6), black()); },
     "........ | ........ | ........ | ........ | "
     "........ | ........ | ........ | ........"},
    {"empty_rect_hairline", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(2, 2, 2, 6), stroked(0)); },
     "........ | ........ | ..#..... | ..#..... | "
     "..#..... | ..#..... | ........ | ........"},
    {"reversed_rect", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(5, 6, 2, 1), black()); },
     "........ | ..###... | ..###... | ..###... | "
     "..###... | ..###... | ........ | ........"},
    {"clip_in_on_out",
     [](SkCanvas& c) {
       // The clip spans 2 to 6. The first two rectangles end at 2 and begin at 6, so they share an
       // edge with it but no pixel. The other two overlap it by one pixel, at (2, 2) and (5, 5).
       c.clipRect(SkRect::MakeLTRB(2, 2, 6, 6));
       c.drawRect(SkRect::MakeLTRB(0, 0, 2, 8), black());
       c.drawRect(SkRect::MakeLTRB(6, 0, 8, 8), black());
       c.drawRect(SkRect::MakeLTRB(1, 1, 3, 3), black());
       c.drawRect(SkRect::MakeLTRB(5, 5, 7, 7), black());
     },
     "........ | ........ | ..#..... | ........ | "
     "........ | .....#.. | ........ | ........"},
    // The clip is kept in device pixels, whatever transform the draw
    // before it left behind.
    {"clip_after_a_transformed_fill",
     [](SkCanvas& c) {
       c.translate(3, 3);
       c.drawRect(SkRect::MakeLTRB(0, 0, 1, 1), black());
       // Under the translation by 3 the range -3 to -1 becomes 0 to 2 on the device, so the paint
       // fills the top left 2x2 block. The dot at (3, 3) was drawn before the clip and stays.
       c.clipRect(SkRect::MakeLTRB(-3, -3, -1, -1));
       c.drawPaint(black());
     },
     "##...... | ##...... | ........ | ...#.... | "
     "........ | ........ | ........ | ........"},
    {"hairline_rect", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(1, 1, 6, 6), stroked(0)); },
     "........ | .######. | .#....#. | .#....#. | "
     ".#....#. | .#....#. | .######. | ........"},
    {"width_one_rect", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(1.5f, 1.5f, 5.5f, 5.5f), stroked(1)); },
     "........ | .#####.. | .#...#.. | .#...#.. | "
     ".#...#.. | .#####.. | ........ | ........"},
    {"miter_join", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(2, 2, 6, 6), aa(stroked(2))); },
     "........ | .######. | .######. | .##..##. | "
     ".##..##. | .######. | .######. | ........"},
    {"bevel_join",
     [](SkCanvas& c) {
       // The stroke's outer edge runs from 1 to 7. The bevel cuts the corner pixel from (1, 2) to
       // (2, 1), which leaves half of it covered: the '5' in the map.
       c.drawRect(SkRect::MakeLTRB(2, 2, 6, 6), aa(stroked(2, SkPaint::kButt_Cap, SkPaint::kBevel_Join)));
     },
     "........ | .5####5. | .######. | .##..##. | "
     ".##..##. | .######. | .5####5. | ........"},
    {"round_join",
     [](SkCanvas& c) {
       // Here a quarter disc of radius 1 fills the corner pixel, a little over three quarters of
       // its area, so it reads darker than the half left by the bevel.
       c.drawRect(SkRect::MakeLTRB(2, 2, 6, 6), aa(stroked(2, SkPaint::kButt_Cap, SkPaint::kRound_Join)));
     },
     "........ | .7####7. | .######. | .##..##. | "
     ".##..##. | .######. | .7####7. | ........"},
    {"butt_cap", [](SkCanvas& c) { c.drawLine(2, 4, 6, 4, stroked(2)); },
     "........ | ........ | ........ | ..####.. | "
     "..####.. | ........ | ........ | ........"},
    {"square_cap", [](SkCanvas& c) { c.drawLine(2, 4, 6, 4, stroked(2, SkPaint::kSquare_Cap)); },
     "........ | ........ | ........ | .######. | "
     ".######. | ........ | ........ | ........"},
    {"round_cap", [](SkCanvas& c) { c.drawLine(2, 4, 6, 4, aa(stroked(2, SkPaint::kRound_Cap))); },
     "........ | ........ | ........ | .7####7. | "
     ".7####7. | ........ | ........ | ........"},
    {"hairline_line", [](SkCanvas& c) { c.drawLine(1, 1, 6, 1, black()); },
     "........ | .#####.. | ........ | ........ | "
     "........ | ........ | ........ | ........"},
    {"hairline_diagonal", [](SkCanvas& c) { c.drawLine(1, 6, 6, 1, black()); },
     "........ | ........ | .....#.. | ....#... | "
     "...#.... | ..#..... | .#...... | ........"},
    {"hairline_points",
     [](SkCanvas& c) {
       // A hairline point inks the pixel it falls in, found by rounding down: (2.7, 3.2) gives (2,
       // 3). The last two lie just outside on the right and the left. Cutting -0.1 towards zero
       // instead would put a stray dot in column 0.
       const SkPoint pts[] = {{2.7f, 3.2f}, {0, 0}, {7.9f, 7.9f}, {8, 4}, {-0.1f, 4}};
       c.drawPoints(SkCanvas::kPoints_PointMode, 5, pts, black());
     },
     "#....... | ........ | ........ | ..#..... | "
     "........ | ........ | ........ | .......#"},
    {"square_points",
     [](SkCanvas& c) {
       // Dots of size 2 are centred on their points, so (2, 2) covers 1 to 3 both ways, which is
       // pixels 1 and 2.
       const SkPoint pts[] = {{2, 2}, {6, 5}};
       // The stroke width sets the size of the dots even though the paint's style is fill.
       c.drawPoints(SkCanvas::kPoints_PointMode, 2, pts, black(SkPaint::kFill_Style, 2));
     },
     "........ | .##..... | .##..... | ........ | "
     ".....##. | .....##. | ........ | ........"},
    {"round_points",
     [](SkCanvas& c) {
       // A single point still makes a full dot: with a width of 6 it is a disc of radius 3 around
       // (4, 4), spanning 1 to 7.
       const SkPoint pts[] = {{4, 4}};
       c.drawPoints(SkCanvas::kPoints_PointMode, 1, pts, aa(stroked(6, SkPaint::kRound_Cap)));
     },
     "........ | .169961. | .6####6. | .9####9. | "
     ".9####9. | .6####6. | .169961. | ........"},
    // A point a billion pixels away takes the dots the far way; the near
    // ones must come out as they do alone.
    {"square_points_with_a_far_one",
     [](SkCanvas& c) {
       // The first two points and the paint are those of square_points, and the expected map is
       // the same, as the far dot falls off the canvas.
       const SkPoint pts[] = {{2, 2}, {6, 5}, {1e9f, 1e9f}};
       c.drawPoints(SkCanvas::kPoints_PointMode, 3, pts, black(SkPaint::kFill_Style, 2));
     },
     "........ | .##..... | .##..... | ........ | "
     ".....##. | .....##. | ........ | ........"},
    {"lines_drop_the_odd_point",
     [](SkCanvas& c) {
       // A hairline leaves out the pixel at its end, so (1, 1) to (6, 1) inks columns 1 to 5. The
       // third point has no partner and adds nothing.
       const SkPoint pts[] = {{1, 1}, {6, 1}, {6, 6}};
       c.drawPoints(SkCanvas::kLines_PointMode, 3, pts, black());
     },
     "........ | .#####.. | ........ | ........ | "
     "........ | ........ | ........ | ........"},
    {"lines_in_pairs",
     [](SkCanvas& c) {
       // Points are taken two at a time, so nothing joins (6, 1) to (1, 3). The second line inks
       // rows 3 to 5 and leaves out its end at row 6.
       const SkPoint pts[] = {{1, 1}, {6, 1}, {1, 3}, {1, 6}};
       c.drawPoints(SkCanvas::kLines_PointMode, 4, pts, black());
     },
     "........ | .#####.. | ........ | .#...... | "
     ".#...... | .#...... | ........ | ........"},
    {"polygon_through_all",
     [](SkCanvas& c) {
       // These are the points of lines_drop_the_odd_point, now joined in a chain. The corner pixel
       // (6, 1), left out by the first segment, is inked as the start of the second; the end of
       // the chain at (6, 6) stays white.
       const SkPoint pts[] = {{1, 1}, {6, 1}, {6, 6}};
       c.drawPoints(SkCanvas::kPolygon_PointMode, 3, pts, black());
     },
     "........ | .######. | ......#. | ......#. | "
     "......#. | ......#. | ........ | ........"},
    {"oval", [](SkCanvas& c) { c.drawOval(SkRect::MakeLTRB(0, 1, 8, 7), black()); },
     "........ | ..####.. | .######. | ######## | "
     "######## | .######. | ..####.. | ........"},
    {"circle", [](SkCanvas& c) { c.drawCircle(4, 4, 3, black()); },
     "........ | ..####.. | .######. | .######. | "
     ".######. | .######. | ..####.. | ........"},
    {"round_rect", [](SkCanvas& c) { c.drawRoundRect(SkRect::MakeLTRB(0, 0, 8, 8), 3, 2, black()); },
     ".######. | ######## | ######## | ######## | "
     "######## | ######## | ######## | .######."},
    {"round_rect_zero_rx", [](SkCanvas& c) { c.drawRoundRect(SkRect::MakeLTRB(1, 1, 7, 7), 0, 3, black()); },
     "........ | .######. | .######. | .######. | "
     ".######. | .######. | .######. | ........"},
    {"round_rect_zero_ry", [](SkCanvas& c) { c.drawRoundRect(SkRect::MakeLTRB(1, 1, 7, 7), 3, 0, black()); },
     "........ | .######. | .######. | .######. | "
     ".######. | .######. | .######. | ........"},
    {"stroke_and_fill",
     [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(2, 2, 6, 6), black(SkPaint::kStrokeAndFill_Style, 2)); },
     "........ | .######. | .######. | .######. | "
     ".######. | .######. | .######. | ........"},
    {"draw_paint_in_clip",
     [](SkCanvas& c) {
       // The clip comes before the scale and so is taken in plain pixels, columns 1 to 3 and rows
       // 2 to 6. Swapping the two calls would move it to start at (2, 6).
       c.clipRect(SkRect::MakeLTRB(1, 2, 4, 7));
       c.scale(2, 3);
       // drawPaint fills the whole clip whatever the transform, so the scale must not show in the
       // map.
       c.drawPaint(black());
     },
     "........ | ........ | .###.... | .###.... | "
     ".###.... | .###.... | .###.... | ........"},
    {"scaled_pixel",
     [](SkCanvas& c) {
       // The unit square at (1, 1) becomes 2 to 4 across and 3 to 6 down. Unequal factors would
       // reveal swapped axes.
       c.scale(2, 3);
       c.drawRect(SkRect::MakeLTRB(1, 1, 2, 2), black());
     },
     "........ | ........ | ........ | ..##.... | "
     "..##.... | ..##.... | ........ | ........"},
    {"rotated_rect",
     [](SkCanvas& c) {
       // The call made last acts on the coordinates first, so a point is turned and then shifted:
       // (x, y) goes to (8 - y, x). The rectangle lands on 2 to 7 across and 1 to 3 down; without
       // the shift it would lie left of the canvas.
       c.translate(8, 0);
       c.rotate(90);
       c.drawRect(SkRect::MakeLTRB(1, 1, 3, 6), black());
     },
     "........ | ..#####. | ..#####. | ........ | "
     "........ | ........ | ........ | ........"},
    {"skewed_rect",
     [](SkCanvas& c) {
       // The skew adds y to x. Row y is sampled at its middle, where the rectangle spans y + 0.5
       // to y + 2.5, so it inks columns y and y + 1 and the map steps right by one a row.
       c.skew(1, 0);
       c.drawRect(SkRect::MakeLTRB(0, 0, 2, 4), black());
     },
     "##...... | .##..... | ..##.... | ...##... | "
     "........ | ........ | ........ | ........"},
    {"blurred_rect", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(3, 3, 5, 5), blurred(black())); },
     "........ | ........ | ..1221.. | ..2442.. | "
     "..2442.. | ..1221.. | ........ | ........"},
    {"blurred_hairline", [](SkCanvas& c) { c.drawLine(1, 4, 6, 4, blurred(black())); },
     "........ | ........ | ........ | 1233321. | "
     "1233321. | 1233321. | ........ | ........"},
    {"blurred_point",
     [](SkCanvas& c) {
       // The hairline point inks the one pixel (4, 4), and a blur of radius 1 spreads it over the
       // 3x3 block around it. One ninth of 255 is about 28, which falls in the lowest band, '1'.
       const SkPoint pt{4, 4};
       c.drawPoints(SkCanvas::kPoints_PointMode, 1, &pt, blurred(black()));
     },
     "........ | ........ | ........ | ...111.. | "
     "...111.. | ...111.. | ........ | ........"},
    {"blurred_miter_stroke",
     [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(3, 3, 5, 5), blurred(stroked(2))); },
     "........ | .123321. | .246642. | .36##63. | "
     ".36##63. | .246642. | .123321. | ........"},
    {"blurred_oval", [](SkCanvas& c) { c.drawOval(SkRect::MakeLTRB(2, 3, 6, 5), blurred(aa(black()))); },
     "........ | ........ | .123321. | .245542. | "
     ".245542. | .123321. | ........ | ........"},
    {"blurred_round_cap_line",
     [](SkCanvas& c) { c.drawLine(3, 4, 5, 4, blurred(stroked(2, SkPaint::kRound_Cap))); },
     "........ | ........ | .123321. | .246642. | "
     ".246642. | .123321. | ........ | ........"},
    {"blurred_stroke_and_fill",
     [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(3, 3, 5, 5), blurred(black(SkPaint::kStrokeAndFill_Style, 2))); },
     "........ | .123321. | .246642. | .36##63. | "
     ".36##63. | .246642. | .123321. | ........"},
    {"blur_reaches_in_from_past_the_clip",
     [](SkCanvas& c) {
       c.clipRect(SkRect::MakeLTRB(0, 0, 4, 8));
       // The rectangle begins exactly where the clip ends, so all the ink seen is blur spilling
       // into column 3. Skipping the draw because the sharp bounds miss the clip would lose it.
       // Beside the middle of the edge a third of the black arrives, about 85, which maps to '3'.
       c.drawRect(SkRect::MakeLTRB(4, 2, 6, 6), blurred(black()));
     },
     "........ | ...1.... | ...2.... | ...3.... | "
     "...3.... | ...2.... | ...1.... | ........"},
    {"half_pixel_edges", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(1.5f, 1.5f, 4.5f, 3), aa(black())); },
     "........ | .3553... | .5##5... | ........ | "
     "........ | ........ | ........ | ........"},
    {"antialiased_hairline", [](SkCanvas& c) { c.drawLine(1, 1, 6, 3, aa(black())); },
     "........ | .563.... | .148851. | ....365. | "
     "........ | ........ | ........ | ........"},
    {"clip_of_two_rects",
     [](SkCanvas& c) {
       c.clipRect(SkRect::MakeLTRB(0, 0, 3, 3));
       // The rectangles do not touch, so the clip is no longer a single rectangle. Filling its
       // bounds instead would ink row 3 and the columns between the two.
       c.clipRect(SkRect::MakeLTRB(5, 4, 8, 8), SkRegion::kUnion_Op);
       c.drawPaint(black());
     },
     "###..... | ###..... | ###..... | ........ | "
     ".....### | .....### | .....### | .....###"},
    {"path_quad_and_cubic",
     [](SkCanvas& c) {
       // Both contours are left open, and filling joins their ends by straight lines. The quad
       // peaks at 7/4 - 1/2 + 7/4 = 3, far below its control point at -1, so the first ink is in
       // row 3. The cubic peaks at 5 and supplies the bottom row, which the quad does not reach.
       SkPath p;
       p.moveTo(0, 7);
       p.quadTo(4, -1, 8, 7);
       p.moveTo(0, 8);
       p.cubicTo(2, 4, 6, 4, 8, 8);
       c.drawPath(p, aa(black()));
     },
     "........ | ........ | ........ | ..4884.. | "
     ".4####4. | 29####92 | 7######7 | 7######7"},
    {"even_odd_hole",
     [](SkCanvas& c) {
       SkPath p;
       add_rect(p, 1, 1, 7, 7);
       add_rect(p, 3, 3, 5, 5);
       // The centre lies inside both rectangles, which wind the same way. A winding fill would
       // count 2 there and ink it; even-odd counts an even number and leaves it white.
       p.setFillType(SkPath::kEvenOdd_FillType);
       c.drawPath(p, black());
     },
     "........ | .######. | .######. | .##..##. | "
     ".##..##. | .######. | .######. | ........"},
    {"inverse_fill",
     [](SkCanvas& c) {
       SkPath p;
       add_rect(p, 2, 2, 6, 5);
       p.setFillType(SkPath::kInverseWinding_FillType);
       // An inverse fill has no outer bound of its own, so the clip supplies one: ink covers 1 to
       // 7 except for the rectangle, and the outermost ring of pixels stays white.
       c.clipRect(SkRect::MakeLTRB(1, 1, 7, 7));
       c.drawPath(p, black());
     },
     "........ | .######. | .#....#. | .#....#. | "
     ".#....#. | .######. | .######. | ........"},
    {"inverse_stroke_is_a_stroke",
     [](SkCanvas& c) {
       SkPath p;
       add_rect(p, 2, 2, 6, 5);
       p.setFillType(SkPath::kInverseWinding_FillType);
       // The inverse fill type does not carry over to the stroke: just the outline from (2, 2) to
       // (6, 5) is inked, and the area outside it stays white.
       c.drawPath(p, stroked(0));
     },
     "........ | ........ | ..#####. | ..#...#. | "
     "..#...#. | ..#####. | ........ | ........"},
};

class Maps : public testing::TestWithParam<map_case> {};

// Each map also comes through the perspective path: under w = 2 everywhere
// and a scale of 2 every point lands where it does without a transform.
TEST_P(Maps, DrawExactlyThesePixels) {
  for (bool perspective : {false, true}) {
    SCOPED_TRACE(perspective ? "through the perspective path" : "affine");
    // A new bitmap for each pass keeps the ink of the affine pass from hiding a pixel missed by
    // the perspective one.
    SkBitmap b = blank_bitmap(8, 8);
    {
      // The canvas draws into the pixels of b, and its scope ends before they are read.
      SkCanvas c(b);
      SkMatrix m;
      // The bottom row makes w = 2, so (3, 5) becomes (6, 10, 2) and, after the division, (3, 5)
      // again. A last row other than 0, 0, 1 is what marks the matrix as perspective.
      m.setAll(2, 0, 0, 0, 2, 0, 0, 0, 2);
      // This must come before the case draws, so that the case's own translations, scales and
      // clips are built on top of it.
      if (perspective) c.concat(m);
      GetParam().draw(c);
    }
    EXPECT_EQ(pixel_map(b), rows(GetParam().map));
  }
}

// The generator puts the case name at the end of the test name, so one drawing can be picked out
// with a filter.
INSTANTIATE_TEST_SUITE_P(Shapes, Maps, testing::ValuesIn(kMaps),
                         [](const testing::TestParamInfo<map_case>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The paint's colour given by an opaque black bitmap shader instead: the
// shader is drawn only within the bounds the canvas works out for the shape,
// so a shape reaching past them loses pixels.
SkPaint shaded(SkPaint p) {
  SkBitmap source = make_bitmap(2, 2, [](int, int) { return kBlack; });
  // Tiling the 2x2 source in both directions makes the shader black everywhere, so a difference
  // from the plain colour comes from coverage, not from where the tiles fall.
  SkShader* s = SkShader::CreateBitmapShader(source, SkShader::kRepeat_TileMode, SkShader::kRepeat_TileMode);
  p.setShader(s);
  // The paint holds its own reference by now, so the one returned by CreateBitmapShader is given
  // back.
  s->unref();
  return p;
}

// A sharp corner whose miter reaches 6.3 widths' halves past the corner
// (the legs rise 3 for each 1 across), short of the limit of 4 widths.
SkPath sharp_corner() {
  // At the width of 4 used below, the miter is sqrt(10), about 3.16, times the width. Half the
  // width times that is 6.3 pixels, so the tip reaches from y = 7 to about 0.7, still on the 16
  // pixel canvas. A shallower margin in the bounds would cut it off.
  SkPath p;
  const SkPoint pts[] = {{5, 16}, {8, 7}, {11, 16}};
  p.moveTo(pts[0].fX, pts[0].fY);
  for (size_t i = 1; i < std::size(pts); ++i) p.lineTo(pts[i].fX, pts[i].fY);
  return p;
}

// The paint is kept apart from the drawing, unlike in map_case, so that the test can run the same
// drawing with the paint as it stands, blurred, or with a shader.
struct shape_case {
  const char* name;
  std::function<void(SkCanvas&, const SkPaint&)> draw;
  SkPaint paint;
};

void PrintTo(const shape_case& c, std::ostream* os) { *os << c.name; }

SkPaint at_width(SkPaint p, SkScalar w) {
  p.setStrokeWidth(w);
  return p;
}

// These cases carry no expected map, as the plain drawing serves as one. They need to leave ink on
// a 16x16 canvas, and several touch its edges, where bounds that are one pixel short would show.
const shape_case kShapes[] = {
    {"miter_tip", [](SkCanvas& c, const SkPaint& p) { c.drawPath(sharp_corner(), p); }, aa(stroked(4))},
    {"miter_tip_stroke_and_fill", [](SkCanvas& c, const SkPaint& p) { c.drawPath(sharp_corner(), p); },
     aa(black(SkPaint::kStrokeAndFill_Style, 4))},
    {"rect_at_the_top_left", [](SkCanvas& c, const SkPaint& p) { c.drawRect(SkRect::MakeLTRB(0, 0, 3, 3), p); },
     black()},
    {"rect_at_the_bottom_right",
     [](SkCanvas& c, const SkPaint& p) { c.drawRect(SkRect::MakeLTRB(13, 13, 16, 16), p); }, black()},
    {"antialiased_oval",
     [](SkCanvas& c, const SkPaint& p) { c.drawOval(SkRect::MakeLTRB(1.3f, 2.6f, 14.2f, 9.9f), p); },
     aa(black())},
    {"hairline_rect", [](SkCanvas& c, const SkPaint& p) { c.drawRect(SkRect::MakeLTRB(0, 0, 15, 15), p); },
     stroked(0)},
    {"round_cap_line", [](SkCanvas& c, const SkPaint& p) { c.drawLine(3, 8, 13, 8, p); },
     aa(stroked(6, SkPaint::kRound_Cap))},
    {"square_cap_line", [](SkCanvas& c, const SkPaint& p) { c.drawLine(3, 8, 13, 8, p); },
     stroked(6, SkPaint::kSquare_Cap)},
    {"hairline_points",
     [](SkCanvas& c, const SkPaint& p) {
       // The first two points fall in the opposite corner pixels (0, 0) and (15, 15), so the
       // bounds must include the whole pixel around a point and not just the point itself.
       const SkPoint pts[] = {{0.2f, 0.2f}, {15.5f, 15.5f}, {7, 9}};
       c.drawPoints(SkCanvas::kPoints_PointMode, 3, pts, p);
     },
     black()},
    {"round_points",
     [](SkCanvas& c, const SkPaint& p) {
       // The stroke width of 5 gives the size, so the dot at 3 spans 0.5 to 5.5 and its outer
       // pixels are partly covered.
       const SkPoint pts[] = {{3, 3}, {12, 12}};
       c.drawPoints(SkCanvas::kPoints_PointMode, 2, pts, p);
     },
     aa(at_width(black(), 5))},
    {"scaled_rect",
     [](SkCanvas& c, const SkPaint& p) {
       // On the device the rectangle spans 2 to 14 across and 2 to 8 down. Bounds left in the
       // units before the scale would lose most of it.
       c.scale(4, 4);
       c.drawRect(SkRect::MakeLTRB(0.5f, 0.5f, 3.5f, 2), p);
     },
     black()},
};

class ShadedShapes : public testing::TestWithParam<shape_case> {};

// Through a shader, with or without a blur, a shape covers the pixels it
// covers in its plain colour.
TEST_P(ShadedShapes, CoverWhatThePlainColourCovers) {
  for (bool blur : {false, true}) {
    SCOPED_TRACE(blur ? "blurred" : "sharp");
    // The blur is added before the paint is copied into shaded(), so both drawings use the same
    // mask filter and differ only in where the colour comes from.
    SkPaint plain = blur ? blurred(GetParam().paint, 2) : GetParam().paint;
    SkBitmap expected = blank_bitmap(16, 16), drawn = blank_bitmap(16, 16);
    {
      SkCanvas c(expected);
      GetParam().draw(c, plain);
    }
    {
      SkCanvas c(drawn);
      GetParam().draw(c, shaded(plain));
    }
    // Two blank bitmaps would also be equal, so this makes sure that the shape has drawn something
    // before the comparison counts.
    EXPECT_NE(pixel_map(expected), pixel_map(blank_bitmap(16, 16)));
    EXPECT_EQ(pixel_map(drawn), pixel_map(expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShadedShapes, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<shape_case>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A transform shrinking areas to 1e-12 of their size or less counts as
// singular and draws nothing; the float just above the square root of that
// still draws (the rectangle fills the canvas either way).
TEST(CanvasTransform, LeastScaleThatDraws) {
  const struct {
    float scale;  // areas shrink by scale squared
    // The float nearest to 1e-6 lies slightly below it, so its square is just under 1e-12, while
    // the next float up has a square just over it.
    bool draws;
  } cases[] = {{1.0000001e-6f, true}, {1e-6f, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.scale);
    SkBitmap b = blank_bitmap(8, 8);
    SkCanvas c(b);
    c.scale(k.scale, k.scale);
    // 1e7 times either scale is about 10, which covers the 8 pixel canvas. A white pixel can
    // therefore only mean that the draw was refused, and reading one pixel is enough.
    c.drawRect(SkRect::MakeLTRB(0, 0, 1e7f, 1e7f), black());
    EXPECT_EQ(pixel(b, 4, 4), k.draws ? kBlack : kWhite);
  }
}

}  // namespace

namespace {

// The least determinant a transform inverts with is 1e-30: these entries
// make it exactly that (a * d - b * c rounds to 1e-30 in doubles), and
// halving one of them makes it half.
TEST(CanvasTransform, LeastDeterminantThatInverts) {
  // Hexadecimal literals fix every bit, which the exact boundary needs. The product a * d is
  // already very close to 1e-30; b * c is tens of millions of times smaller and just trims the
  // last digits.
  const float a = 0x1.e6c3f4p+0f, b = 0x1.07d4bep+0f, c = -0x1.3754fp-125f, d = 0x1.55578ep-101f;
  for (bool halved : {false, true}) {
    SCOPED_TRACE(halved ? "halved" : "exact");
    SkMatrix m;
    // The last row 0, 0, 1 keeps the matrix affine, so its determinant is a * d - b * c. Halving d
    // halves it almost exactly, as b * c is negligible.
    m.setAll(a, b, 0, c, halved ? d / 2 : d, 0, 0, 0, 1);
    SkMatrix inverse;
    EXPECT_EQ(m.invert(&inverse), !halved);
    // This entry of the inverse is a divided by the determinant, hence a * 1e30. It is read only
    // after a successful inversion.
    if (!halved) EXPECT_FLOAT_EQ(inverse.get(SkMatrix::kMScaleY), a * 1e30f);
  }
}

}  // namespace
