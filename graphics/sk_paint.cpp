/*
 * Copies paints and measures, breaks and lays out text. The text functions get a strike from the
 * paint, decode the UTF-8 into characters and add up glyph advances in 16.16 fixed point,
 * converting to float only for results so that rounding does not build up along a line. Sharing
 * the strike and the sum keeps measured widths in step with the laid-out ones.
 */
#include "graphics/sk_paint.h"

#include <algorithm>

SkPaint::SkPaint(const SkPaint& o) : SkRefCnt() { *this = o; }

// Leaves the SkRefCnt base alone, so each paint keeps its own reference count. The members are
// listed by hand: a new one must be added here or copies, and reset, will miss it.
SkPaint& SkPaint::operator=(const SkPaint& o) {
  fTypeface = o.fTypeface;
  fShader = o.fShader;
  fColorFilter = o.fColorFilter;
  fMaskFilter = o.fMaskFilter;
  fColor = o.fColor;
  fStrokeWidth = o.fStrokeWidth;
  fMiterLimit = o.fMiterLimit;
  fTextSize = o.fTextSize;
  fFlags = o.fFlags;
  fStyle = o.fStyle;
  fCap = o.fCap;
  fJoin = o.fJoin;
  fAlign = o.fAlign;
  return *this;
}

std::shared_ptr<font_strike> SkPaint::strike() const {
  sk_sp<SkTypeface> face = fTypeface;
  if (!face) face = sk_sp<SkTypeface>(SkTypeface::RefDefault());
  if (!face) return nullptr;
  // Of the paint's flags, just these two take part in choosing the strike.
  unsigned flags = (isAntiAlias() ? font_strike::kAntiAlias : 0u) | (isLinearText() ? font_strike::kLinearText : 0u);
  return font_strike::find(*face, fTextSize, flags);
}

SkScalar SkPaint::getFontMetrics(SkFontMetrics* metrics) const {
  SkFontMetrics m;
  if (auto s = strike()) m = s->metrics();
  if (metrics) *metrics = m;
  // The ascent is subtracted because it is negative above the baseline: -10, 3 and a leading of 1
  // give 14.
  return m.fDescent - m.fAscent + m.fLeading;
}

SkScalar layoutText(const SkPaint& paint, const char* text, size_t length, std::vector<SkPlacedGlyph>* glyphs) {
  if (glyphs) glyphs->clear();
  auto strike = paint.strike();
  if (!strike || !text || length == 0) return 0;
  int64_t x = 0;  // 16.16
  for (uint32_t cp : decodeUtf8(text, length)) {
    const SkGlyph& g = strike->glyphForChar(cp);
    if (glyphs) glyphs->push_back(SkPlacedGlyph{g.fID, SkScalar(double(x) / 65536)});
    x += g.fAdvanceX;
  }
  SkScalar width = SkScalar(double(x) / 65536);
  SkScalar shift = paint.getTextAlign() == SkPaint::kRight_Align ? width
                   : paint.getTextAlign() == SkPaint::kCenter_Align ? width / 2
                                                                     : 0;
  if (glyphs && shift != 0)
    for (auto& g : *glyphs) g.fX -= shift;
  return width;
}

SkScalar SkPaint::measureText(const char* text, size_t length, SkRect* bounds) const {
  if (bounds) bounds->setEmpty();
  auto s = strike();
  if (!s || !text || length == 0) return 0;
  int64_t x = 0;
  bool any = false;
  SkRect r{};
  for (uint32_t cp : decodeUtf8(text, length)) {
    const SkGlyph& g = s->glyphForChar(cp);
    // Glyphs without area, such as spaces, advance x but must not stretch the bounds.
    if (g.fWidth > 0 && g.fHeight > 0) {
      SkScalar gx = SkScalar(double(x) / 65536);
      SkRect b = SkRect::MakeLTRB(gx + g.fLeft, g.fTop, gx + g.fLeft + g.fWidth, g.fTop + g.fHeight);
      if (!any) {
        r = b;
        any = true;
      } else {
        r = SkRect::MakeLTRB(std::min(r.fLeft, b.fLeft), std::min(r.fTop, b.fTop), std::max(r.fRight, b.fRight),
                             std::max(r.fBottom, b.fBottom));
      }
    }
    x += g.fAdvanceX;
  }
  if (bounds && any) *bounds = r;
  return SkScalar(double(x) / 65536);
}

size_t SkPaint::breakText(const char* text, size_t length, SkScalar maxWidth, SkScalar* measuredWidth) const {
  if (measuredWidth) *measuredWidth = 0;
  if (!text || length == 0 || !(maxWidth >= 0)) return 0;
  auto s = strike();
  if (!s) return length;  // glyphs without a face take no room
  std::vector<size_t> ends;
  std::vector<uint32_t> cps = decodeUtf8(text, length, &ends);
  // The cap of 1e9 lets an infinite width convert to 64-bit fixed point without overflow.
  int64_t x = 0, limit = int64_t(std::min<double>(double(maxWidth), 1e9) * 65536);
  size_t taken = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    int64_t adv = s->glyphForChar(cps[i]).fAdvanceX;
    // Stops at the first character that does not fit, even if a later one is narrower, as the
    // result is a prefix length.
    if (x + adv > limit) break;
    x += adv;
    taken = ends[i];
  }
  if (measuredWidth) *measuredWidth = SkScalar(double(x) / 65536);
  return taken;
}
