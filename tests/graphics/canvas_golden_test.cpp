// Every draw kind, clip operation, save flag, shader tile mode, filter,
// blur style and text setting drawn on a 32x32 white bitmap and compared
// with its golden image.
#include <functional>
#include <ostream>
#include <string>

#include "../case_name.h"
#include "canvas_test_util.h"
#include "graphics/nine_patch.h"
#include "graphics/sk_wrapped_text.h"

namespace {

// SkColor keeps alpha in the top byte, then red, green and blue, and is not premultiplied, unlike
// the SkPMColor values used in the bitmaps below.
constexpr SkColor kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Antialiasing is on unless a case turns it off, so fractional edges come out as blends by
// default.
SkPaint solid(SkColor c, bool aa = true) {
  SkPaint p;
  p.setColor(c);
  p.setAntiAlias(aa);
  return p;
}

// A width of 0 gives a hairline. The paint comes from solid(), so strokes are antialiased too.
SkPaint stroked(SkColor c, SkScalar width) {
  SkPaint p = solid(c);
  p.setStyle(SkPaint::kStroke_Style);
  p.setStrokeWidth(width);
  return p;
}

// A 4x4 bitmap of four coloured quadrants, opaque.
SkBitmap quadrants() {
  // With y running downwards the top half is red and green and the bottom half blue and black. No
  // two quadrants match, so a flip, a turn or swapped axes shows.
  return make_bitmap(4, 4, [](int x, int y) -> SkPMColor {
    if (y < 2) return x < 2 ? 0xFFFF0000 : 0xFF00FF00;
    return x < 2 ? 0xFF0000FF : 0xFF000000;
  });
}

// A 10x10 frame: blue border 1 px, red centre column and row at 4.
SkBitmap nine_source() {
  return make_bitmap(10, 10, [](int x, int y) -> SkPMColor {
    // The border is tested first and wins where it meets the centre lines: (4, 0) is blue, not
    // red.
    if (x == 0 || y == 0 || x == 9 || y == 9) return 0xFF0000FF;
    if (x == 4 || y == 4) return 0xFFFF0000;
    return 0xFF00FF00;
  });
}

// Returns a new shader whose reference belongs to the caller, who hands it to fill_with_shader()
// or drops it after setShader.
SkShader* linear(SkShader::TileMode) {
  // Without positions the three colours are spaced evenly: red at x = 4, green at 16, blue at 28.
  // Clamping leaves the 4 pixels on either side plain red and plain blue.
  SkPoint pts[2] = {{4, 0}, {28, 0}};
  SkColor colors[3] = {kRed, kGreen, kBlue};
  return SkGradientShader::CreateLinear(pts, colors, nullptr, 3, SkShader::kClamp_TileMode);
}

// Takes over the caller's reference to the shader, so a fresh one can be passed straight in and
// must not be used afterwards.
void fill_with_shader(SkCanvas& c, SkShader* s, bool filter = false) {
  SkPaint p;
  p.setShader(s);
  p.setFilterBitmap(filter);
  // The paint took its own reference in setShader and keeps the shader alive for the draw below.
  s->unref();
  c.drawRect(SkRect::MakeLTRB(0, 0, 32, 32), p);
}

// Two 16 pixel squares overlap in the 8 pixel square from 12 to 20. The colour then fills whatever
// clip is left: that overlap for an intersection, both squares without it for an exclusive or, the
// second without it for a reverse difference.
void clip_then_fill(SkCanvas& c, SkRegion::Op op) {
  c.clipRect(SkRect::MakeLTRB(4, 4, 20, 20));
  c.clipRect(SkRect::MakeLTRB(12, 12, 28, 28), op);
  c.drawColor(kRed);
}

void blurred(SkCanvas& c, SkBlurMaskFilter::BlurStyle style, uint32_t flags = 0, SkScalar scale = 1) {
  SkPaint p = solid(kBlue);
  SkMaskFilter* mf = SkBlurMaskFilter::Create(3, style, flags);
  p.setMaskFilter(mf);
  mf->unref();
  c.scale(scale, scale);
  // Dividing by the scale cancels it, so the sharp rectangle covers 8 to 24 on the device in every
  // case: at scale 2 it is given as 4 to 12. Only the blur can then differ between the scaled
  // cases.
  c.drawRect(SkRect::MakeLTRB(8 / scale, 8 / scale, 24 / scale, 24 / scale), p);
}

// The meaning of x depends on the alignment: the left end, the middle or the right end of the
// text, which is why the centred case passes 16 and the right-aligned one 30.
void text(SkCanvas& c, const std::function<void(SkPaint&)>& setup, SkScalar x = 2) {
  SkPaint p = solid(SK_ColorBLACK);
  p.setTextSize(14);
  // The case's settings come after the defaults, so they can replace the colour, size or
  // antialiasing set above.
  setup(p);
  c.drawText("Ag", 2, x, 22, p);
}

// The name serves both as the end of the test's name and as the key of the golden image, so
// renaming a case means renaming its image as well.
struct golden_case {
  const char* name;
  std::function<void(SkCanvas&)> draw;
};

void PrintTo(const golden_case& c, std::ostream* os) { *os << c.name; }

// Shaders, filters and bitmaps are made inside the lambdas, so nothing is created until a case
// draws.
const golden_case kCases[] = {
    {"rect_fill", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(4, 6, 20, 26), solid(kRed)); }},
    {"rect_fractional_aa", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(4.5f, 6.5f, 20.5f, 26.5f), solid(kRed)); }},
    {"rect_fractional_no_aa",
     [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(4.5f, 6.5f, 20.5f, 26.5f), solid(kRed, false)); }},
    {"rect_stroke", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(6, 6, 26, 26), stroked(kBlue, 3)); }},
    {"rect_hairline", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(6, 6, 26, 26), stroked(kBlue, 0)); }},
    {"rect_stroke_and_fill_translucent",
     [](SkCanvas& c) {
       // Half of the stroke's width lies inside the rectangle, a band of 3 pixels. Painting fill
       // and stroke one after the other would lay the translucent red twice there and darken it.
       SkPaint p = stroked(0x80FF0000, 6);
       p.setStyle(SkPaint::kStrokeAndFill_Style);
       c.drawRect(SkRect::MakeLTRB(8, 8, 24, 24), p);
     }},
    {"round_rect", [](SkCanvas& c) { c.drawRoundRect(SkRect::MakeLTRB(2, 4, 30, 28), 8, 5, solid(kGreen)); }},
    {"oval", [](SkCanvas& c) { c.drawOval(SkRect::MakeLTRB(2, 8, 30, 24), solid(kBlue)); }},
    {"circle_stroke", [](SkCanvas& c) { c.drawCircle(16, 16, 10, stroked(kRed, 2)); }},
    {"line_hairline", [](SkCanvas& c) { c.drawLine(2, 3, 29, 28, stroked(SK_ColorBLACK, 0)); }},
    {"line_round_cap",
     [](SkCanvas& c) {
       // The caps add half the width at both ends, so the line from 6 to 26 reaches from 3 to 29.
       SkPaint p = stroked(kBlue, 6);
       p.setStrokeCap(SkPaint::kRound_Cap);
       c.drawLine(6, 16, 26, 16, p);
     }},
    {"path_even_odd",
     [](SkCanvas& c) {
       // The five corners are joined by skipping one each time, so the star crosses itself. The
       // pentagon in the middle is enclosed twice, and the even-odd rule leaves it white.
       SkPath path;
       path.moveTo(16, 2);
       path.lineTo(25, 29);
       path.lineTo(2, 12);
       path.lineTo(30, 12);
       path.lineTo(7, 29);
       path.close();
       path.setFillType(SkPath::kEvenOdd_FillType);
       c.drawPath(path, solid(kGreen));
     }},
    {"path_inverse_fill",
     [](SkCanvas& c) {
       SkPath path;
       path.moveTo(8, 8);
       path.quadTo(30, 8, 24, 24);
       path.lineTo(8, 24);
       path.close();
       // The outside of the shape is painted, and with no clip set that runs to the edges of the
       // bitmap.
       path.setFillType(SkPath::kInverseWinding_FillType);
       c.drawPath(path, solid(kBlue));
     }},
    {"points_square",
     [](SkCanvas& c) {
       SkPoint pts[3] = {{6, 6}, {16, 16}, {26, 10}};
       c.drawPoints(SkCanvas::kPoints_PointMode, 3, pts, stroked(kRed, 4));
     }},
    {"points_round_and_hairline",
     [](SkCanvas& c) {
       SkPoint pts[3] = {{6, 6}, {16, 16}, {26, 10}};
       SkPaint p = stroked(kRed, 6);
       p.setStrokeCap(SkPaint::kRound_Cap);
       c.drawPoints(SkCanvas::kPoints_PointMode, 3, pts, p);
       // In points mode these are two separate dots, not a line between them.
       SkPoint hair[2] = {{4, 28}, {28, 28}};
       c.drawPoints(SkCanvas::kPoints_PointMode, 2, hair, stroked(SK_ColorBLACK, 0));
     }},
    {"points_lines",
     [](SkCanvas& c) {
       // Five points make two lines; the last point has no partner and is not drawn.
       SkPoint pts[5] = {{2, 2}, {30, 2}, {2, 16}, {30, 30}, {16, 30}};
       c.drawPoints(SkCanvas::kLines_PointMode, 5, pts, stroked(kBlue, 2));
     }},
    {"points_polygon",
     [](SkCanvas& c) {
       // Four points make three segments, and the last point is not joined back to the first. The
       // paint sets no stroke width, so they are hairlines.
       SkPoint pts[4] = {{2, 2}, {30, 8}, {4, 20}, {28, 30}};
       c.drawPoints(SkCanvas::kPolygon_PointMode, 4, pts, solid(kGreen));
     }},
    {"clip_intersect", [](SkCanvas& c) { clip_then_fill(c, SkRegion::kIntersect_Op); }},
    {"clip_difference", [](SkCanvas& c) { clip_then_fill(c, SkRegion::kDifference_Op); }},
    {"clip_union", [](SkCanvas& c) { clip_then_fill(c, SkRegion::kUnion_Op); }},
    {"clip_xor", [](SkCanvas& c) { clip_then_fill(c, SkRegion::kXOR_Op); }},
    {"clip_reverse_difference", [](SkCanvas& c) { clip_then_fill(c, SkRegion::kReverseDifference_Op); }},
    {"clip_replace", [](SkCanvas& c) { clip_then_fill(c, SkRegion::kReplace_Op); }},
    {"clip_rotated",
     [](SkCanvas& c) {
       // Moving the centre to the origin, turning and moving back rotates about (16, 16); the call
       // made last acts first. All three must precede clipRect, which places its rectangle with
       // the current transform.
       c.translate(16, 16);
       c.rotate(30);
       c.translate(-16, -16);
       c.clipRect(SkRect::MakeLTRB(8, 8, 24, 24));
       c.drawColor(kBlue);
     }},
    {"transform_rotate_scale_skew",
     [](SkCanvas& c) {
       // The calls act on a point in reverse order. The corner (10, 16) is skewed to x = 10 + 0.3
       // * 16 = 14.8, scaled to 22.2, then turned and moved.
       c.translate(16, 4);
       c.rotate(20);
       c.scale(1.5f, 1);
       c.skew(0.3f, 0);
       c.drawRect(SkRect::MakeLTRB(0, 0, 10, 16), solid(kRed));
     }},
    {"bitmap_plain", [](SkCanvas& c) { c.drawBitmap(quadrants(), 3, 5); }},
    {"bitmap_rect_scaled_nearest",
     [](SkCanvas& c) {
       // The source is 3 pixels wide and the destination 24, so a pixel becomes an 8x8 block. The
       // red quadrant keeps one pixel of its two and shows as a single block.
       SkIRect src = SkIRect::MakeLTRB(1, 1, 4, 4);
       c.drawBitmapRect(quadrants(), &src, SkRect::MakeLTRB(2, 2, 26, 26));
     }},
    {"bitmap_rect_scaled_filtered_half_alpha",
     [](SkCanvas& c) {
       // For a bitmap only the alpha of this colour counts; the black does not tint it.
       SkPaint p = solid(0x80000000);
       p.setFilterBitmap(true);
       c.drawBitmapRect(quadrants(), nullptr, SkRect::MakeLTRB(2, 2, 30, 30), &p);
     }},
    {"bitmap_rect_source_outside",
     [](SkCanvas& c) {
       // The source rectangle reaches 2 pixels past the bitmap on all sides. At 32 / 8 = 4 pixels
       // a unit, the bitmap's own part corresponds to 8 to 24 of the destination.
       SkIRect src = SkIRect::MakeLTRB(-2, -2, 6, 6);
       c.drawBitmapRect(quadrants(), &src, SkRect::MakeLTRB(0, 0, 32, 32));
     }},
    {"bitmap_matrix",
     [](SkCanvas& c) {
       // The post calls apply in the order written: turn, enlarge, move. The corner (4, 4) turns
       // to about (0, 5.66), grows to (0, 22.6) and lands at (16, 24.6), so the square hangs as a
       // diamond from (16, 2).
       SkMatrix m;
       m.setRotate(45);
       m.postScale(4, 4);
       m.postTranslate(16, 2);
       c.drawBitmapMatrix(quadrants(), m);
     }},
    {"bitmap_nine", [](SkCanvas& c) { drawBitmapNine(&c, nine_source(), SkRect::MakeLTRB(1, 3, 31, 29), nullptr); }},
    {"bitmap_nine_small_destination",
     [](SkCanvas& c) { drawBitmapNine(&c, nine_source(), SkRect::MakeLTRB(4, 4, 10, 12), nullptr); }},
    {"bitmap_gray_filter",
     [](SkCanvas& c) {
       SkPaint p;
       SkColorFilter* f = new SkGrayScaleColorFilter;
       p.setColorFilter(f);
       // The filter was created with one reference and the paint has added its own, so this one is
       // released.
       f->unref();
       c.drawBitmapRect(quadrants(), nullptr, SkRect::MakeLTRB(0, 0, 32, 32), &p);
     }},
    {"shader_linear", [](SkCanvas& c) { fill_with_shader(c, linear(SkShader::kClamp_TileMode)); }},
    {"shader_linear_positions",
     [](SkCanvas& c) {
       SkPoint pts[2] = {{0, 0}, {0, 32}};
       // The stops fall at y = 6.4, 16 and 19.2. The middle colour has an alpha of 0, so the white
       // background shows through there, and clamping keeps plain red above and plain green below.
       SkColor colors[3] = {kRed, 0x000000FF, kGreen};
       SkScalar pos[3] = {0.2f, 0.5f, 0.6f};
       fill_with_shader(c, SkGradientShader::CreateLinear(pts, colors, pos, 3, SkShader::kClamp_TileMode));
     }},
    {"shader_sweep",
     [](SkCanvas& c) {
       // The sweep starts and ends in red, so no seam shows where the full turn closes.
       SkColor colors[4] = {kRed, kGreen, kBlue, kRed};
       fill_with_shader(c, SkGradientShader::CreateSweep(16, 16, colors, nullptr, 4));
     }},
    {"shader_bitmap_clamp",
     [](SkCanvas& c) {
       SkShader* s = SkShader::CreateBitmapShader(quadrants(), SkShader::kClamp_TileMode, SkShader::kClamp_TileMode);
       // The bitmap sits at 10 to 14, and clamping extends its edge pixels over the rest of the
       // canvas.
       s->setLocalMatrix(SkMatrix::MakeTrans(10, 10));
       fill_with_shader(c, s);
     }},
    {"shader_bitmap_repeat",
     [](SkCanvas& c) {
       fill_with_shader(c, SkShader::CreateBitmapShader(quadrants(), SkShader::kRepeat_TileMode,
                                                        SkShader::kRepeat_TileMode));
     }},
    {"shader_bitmap_mirror_scaled",
     [](SkCanvas& c) {
       SkShader* s = SkShader::CreateBitmapShader(quadrants(), SkShader::kMirror_TileMode, SkShader::kMirror_TileMode);
       // A tile is 8 pixels wide after scaling, and as every other one is flipped the pattern
       // repeats after 16.
       s->setLocalMatrix(SkMatrix::MakeScale(2, 2));
       fill_with_shader(c, s);
     }},
    {"shader_bitmap_repeat_x_clamp_y_filtered",
     [](SkCanvas& c) {
       SkShader* s = SkShader::CreateBitmapShader(quadrants(), SkShader::kRepeat_TileMode, SkShader::kClamp_TileMode);
       s->setLocalMatrix(SkMatrix::MakeScale(3, 3));
       fill_with_shader(c, s, true);
     }},
    {"shader_on_circle_with_alpha",
     [](SkCanvas& c) {
       SkPaint p;
       SkShader* s = linear(SkShader::kClamp_TileMode);
       p.setShader(s);
       s->unref();
       // The alpha thins the shader's colours, so the white background shows through the circle.
       p.setAlpha(0x80);
       p.setAntiAlias(true);
       c.drawCircle(16, 16, 12, p);
     }},
    {"filter_gray_shader",
     [](SkCanvas& c) {
       SkPaint p;
       SkShader* s = linear(SkShader::kClamp_TileMode);
       SkColorFilter* f = new SkGrayScaleColorFilter;
       p.setShader(s);
       p.setColorFilter(f);
       s->unref();
       f->unref();
       c.drawRect(SkRect::MakeLTRB(0, 0, 32, 32), p);
     }},
    {"filter_lighting",
     [](SkCanvas& c) {
       SkPaint p = solid(0xFF808080);
       // The first colour multiplies and the second adds. Grey 0x80 keeps its red, has its green
       // halved to about 0x40, and loses its blue before 0x40 is added.
       SkColorFilter* f = SkColorFilter::CreateLightingFilter(0xFFFF8000, 0xFF000040);
       p.setColorFilter(f);
       f->unref();
       c.drawRect(SkRect::MakeLTRB(4, 4, 28, 28), p);
     }},
    {"blur_normal", [](SkCanvas& c) { blurred(c, SkBlurMaskFilter::kNormal_BlurStyle); }},
    {"blur_solid", [](SkCanvas& c) { blurred(c, SkBlurMaskFilter::kSolid_BlurStyle); }},
    {"blur_outer", [](SkCanvas& c) { blurred(c, SkBlurMaskFilter::kOuter_BlurStyle); }},
    {"blur_inner", [](SkCanvas& c) { blurred(c, SkBlurMaskFilter::kInner_BlurStyle); }},
    {"blur_high_quality", [](SkCanvas& c) { blurred(c, SkBlurMaskFilter::kNormal_BlurStyle, 3); }},
    {"blur_scaled_by_transform", [](SkCanvas& c) { blurred(c, SkBlurMaskFilter::kNormal_BlurStyle, 0, 2); }},
    {"blur_ignoring_transform",
     [](SkCanvas& c) { blurred(c, SkBlurMaskFilter::kNormal_BlurStyle, SkBlurMaskFilter::kIgnoreTransform_BlurFlag, 2); }},
    {"text_left", [](SkCanvas& c) { text(c, [](SkPaint&) {}); }},
    {"text_center", [](SkCanvas& c) { text(c, [](SkPaint& p) { p.setTextAlign(SkPaint::kCenter_Align); }, 16); }},
    {"text_right", [](SkCanvas& c) { text(c, [](SkPaint& p) { p.setTextAlign(SkPaint::kRight_Align); }, 30); }},
    {"text_underline_strike",
     [](SkCanvas& c) {
       text(c, [](SkPaint& p) {
         p.setUnderlineText(true);
         p.setStrikeThruText(true);
       });
     }},
    {"text_fake_bold", [](SkCanvas& c) { text(c, [](SkPaint& p) { p.setFakeBoldText(true); }); }},
    {"text_no_aa", [](SkCanvas& c) { text(c, [](SkPaint& p) { p.setAntiAlias(false); }); }},
    {"text_non_ascii", [](SkCanvas& c) { c.drawText("\xC3\xA9\xE2\x82\xAC", 5, 2, 22, solid(SK_ColorBLACK)); }},
    {"text_box_centre_right",
     [](SkCanvas& c) {
       SkPaint p = solid(SK_ColorBLACK);
       p.setTextSize(9);
       // The horizontal alignment is set on the paint, the vertical one on the box.
       p.setTextAlign(SkPaint::kRight_Align);
       SkWrappedText box;
       box.setBox(2, 2, 30, 30);
       box.setVerticalAlign(SkWrappedText::kCenter_Align);
       box.drawText(&c, "ab cd ef", 8, p);
     }},
    {"text_stroke",
     [](SkCanvas& c) {
       text(c, [](SkPaint& p) {
         p.setStyle(SkPaint::kStroke_Style);
         p.setStrokeWidth(1);
         p.setColor(kRed);
       });
     }},
    {"text_shader_rotated",
     [](SkCanvas& c) {
       // The text turns about the centre of the canvas. The gradient is placed in the same
       // coordinates and turns with it.
       c.translate(16, 16);
       c.rotate(-15);
       c.translate(-16, -16);
       text(c, [](SkPaint& p) {
         SkShader* s = linear(SkShader::kClamp_TileMode);
         p.setShader(s);
         s->unref();
       });
     }},
};

class CanvasGolden : public testing::TestWithParam<golden_case> {
 protected:
  // Runs once, before the first case of the suite draws.
  static void SetUpTestSuite() { use_test_fonts(); }
};

TEST_P(CanvasGolden, MatchesImage) {
  SkBitmap b = blank_bitmap(32, 32);
  {
    // The canvas goes out of scope before the bitmap it draws into is compared.
    SkCanvas c(b);
    GetParam().draw(c);
  }
  EXPECT_TRUE(matches_golden(b, GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Draws, CanvasGolden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<golden_case>& info) { return std::string(info.param.name); });

}  // namespace
