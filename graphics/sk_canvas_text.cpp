// SkCanvas: text. Glyphs are placed at the advances the glyph cache
// measured and drawn by Cairo from the same face and load flags. The
// underline lies size/9 below the baseline and strike-through 6/21 of the
// size above it, both size/18 thick; fake bold strokes the outlines with
// size/24 on top of the fill.
#include <cairo.h>

#include <algorithm>
#include <vector>

#include "graphics/sk_canvas.h"

namespace {

constexpr SkScalar kUnderlineOffset = 1.f / 9;
constexpr SkScalar kStrikeThruOffset = -6.f / 21;
constexpr SkScalar kDecorationThickness = 1.f / 18;
constexpr SkScalar kFakeBoldStroke = 1.f / 24;
// Outlines of text reaching far are taken from glyphs no larger than this
// (pixels), which the font engine renders without trouble.
constexpr double kMaxFarGlyphSize = 4096;

struct text_args {
  cairo_font_face_t* face;
  SkScalar size;
  bool antiAlias;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<SkRect> decorations;
};

void setFont(cairo_t* cr, const text_args& a) {
  cairo_set_font_face(cr, a.face);
  cairo_set_font_size(cr, a.size);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_antialias(opts, a.antiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(opts, a.antiAlias ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, opts);
  cairo_font_options_destroy(opts);
}

void buildText(cairo_t* cr, const void* p) {
  const auto* a = static_cast<const text_args*>(p);
  setFont(cr, *a);
  cairo_glyph_path(cr, a->glyphs.data(), int(a->glyphs.size()));
  for (const SkRect& r : a->decorations) {
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, r.fLeft, r.fTop, double(r.width()), double(r.height()));
  }
}

}  // namespace

void SkCanvas::drawText(const char* text, size_t length, SkScalar x, SkScalar y, const SkPaint& paint) {
  if (!text || length == 0 || !std::isfinite(x) || !std::isfinite(y)) return;
  if (!ready()) return;
  auto strike = paint.strike();
  if (!strike) return;
  std::vector<SkPlacedGlyph> placed;
  SkScalar width = layoutText(paint, text, length, &placed);
  text_args a{strike->cairoFace(), paint.getTextSize(), paint.isAntiAlias(), {}, {}};
  if (!a.face) return;
  a.glyphs.reserve(placed.size());
  for (const SkPlacedGlyph& g : placed) a.glyphs.push_back(cairo_glyph_t{g.fID, double(x) + g.fX, double(y)});
  SkScalar start = x + (placed.empty() ? 0 : placed.front().fX);
  SkScalar size = paint.getTextSize(), thick = std::max(size * kDecorationThickness, 1.f);
  if (paint.isUnderlineText())
    a.decorations.push_back(SkRect::MakeLTRB(start, y + size * kUnderlineOffset, start + width,
                                             y + size * kUnderlineOffset + thick));
  if (paint.isStrikeThruText())
    a.decorations.push_back(SkRect::MakeLTRB(start, y + size * kStrikeThruOffset, start + width,
                                             y + size * kStrikeThruOffset + thick));
  const SkFontMetrics& m = strike->metrics();
  SkRect bounds = SkRect::MakeLTRB(start + std::min(0.f, m.fXMin) - size, y + std::min(m.fTop, -size) - size,
                                   start + width + std::max(0.f, m.fXMax) + size, y + std::max(m.fBottom, size) + size);
  if (paint.isFakeBoldText() || paint.getStyle() != SkPaint::kFill_Style || paint.getMaskFilter()) {
    SkPaint p(paint);
    SkPaint::Style style = paint.getStyle();
    if (paint.isFakeBoldText()) {
      p.setStrokeWidth(std::max(p.getStrokeWidth(), size * kFakeBoldStroke));
      if (style == SkPaint::kFill_Style) style = SkPaint::kStrokeAndFill_Style;
    }
    drawShape(p, style, bounds, false, buildText, &a, nullptr, kMaxFarGlyphSize / size);
    return;
  }
  if (reachesFar(bounds, 0)) {
    // Glyphs that large are filled as outlines, cut to the clip.
    drawShape(paint, SkPaint::kFill_Style, bounds, false, buildText, &a, nullptr, kMaxFarGlyphSize / size);
    return;
  }
  SkIRect dev = deviceBounds(bounds, 0);
  if (dev.isEmpty() || !setSource(paint, dev)) return;
  setCairoMatrix(fMatrix);
  setFont(fCr, a);
  cairo_show_glyphs(fCr, a.glyphs.data(), int(a.glyphs.size()));
  if (!a.decorations.empty()) {
    cairo_set_antialias(fCr, paint.isAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_new_path(fCr);
    for (const SkRect& r : a.decorations) cairo_rectangle(fCr, r.fLeft, r.fTop, double(r.width()), double(r.height()));
    cairo_fill(fCr);
  }
}
