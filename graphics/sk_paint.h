#pragma once
// How to draw: colour, style, stroke, text and effect settings. Paints are
// reference-counted, so a script's Paint object and the text views that draw
// with the same paint share it and it lives while any of them does. The
// defaults: opaque black, fill, hairline stroke (width 0), butt caps, miter
// joins (limit 4), text size 12, left aligned, every flag off, no typeface,
// shader or filters. Negative or non-finite stroke widths and text sizes
// are ignored. Text is UTF-8; text without a typeface uses the default face.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/font_strike.h"
#include "graphics/sk_color.h"
#include "graphics/sk_color_filter.h"
#include "graphics/sk_mask_filter.h"
#include "graphics/sk_refcnt.h"
#include "graphics/sk_shader.h"
#include "graphics/sk_typeface.h"
#include "graphics/sk_types.h"

class SkPaint : public SkRefCnt {
 public:
  enum Flags : uint32_t {
    kAntiAlias_Flag = 0x01,
    kFilterBitmap_Flag = 0x02,
    kUnderlineText_Flag = 0x08,
    kStrikeThruText_Flag = 0x10,
    kFakeBoldText_Flag = 0x20,
    kLinearText_Flag = 0x40,
    kSubpixelText_Flag = 0x80,
  };
  enum Style { kFill_Style, kStroke_Style, kStrokeAndFill_Style };
  enum Cap { kButt_Cap, kRound_Cap, kSquare_Cap };
  enum Join { kMiter_Join, kRound_Join, kBevel_Join };
  enum Align { kLeft_Align, kCenter_Align, kRight_Align };

  SkPaint() = default;
  // A copy shares the typeface, shader and filters.
  SkPaint(const SkPaint& other);
  SkPaint& operator=(const SkPaint& other);

  void reset() { *this = SkPaint(); }

  uint32_t getFlags() const { return fFlags; }
  void setFlags(uint32_t flags) { fFlags = flags; }
  bool isAntiAlias() const { return fFlags & kAntiAlias_Flag; }
  void setAntiAlias(bool on) { setFlag(kAntiAlias_Flag, on); }
  bool isFilterBitmap() const { return fFlags & kFilterBitmap_Flag; }
  void setFilterBitmap(bool on) { setFlag(kFilterBitmap_Flag, on); }
  bool isUnderlineText() const { return fFlags & kUnderlineText_Flag; }
  void setUnderlineText(bool on) { setFlag(kUnderlineText_Flag, on); }
  bool isStrikeThruText() const { return fFlags & kStrikeThruText_Flag; }
  void setStrikeThruText(bool on) { setFlag(kStrikeThruText_Flag, on); }
  bool isFakeBoldText() const { return fFlags & kFakeBoldText_Flag; }
  void setFakeBoldText(bool on) { setFlag(kFakeBoldText_Flag, on); }
  bool isLinearText() const { return fFlags & kLinearText_Flag; }
  void setLinearText(bool on) { setFlag(kLinearText_Flag, on); }
  bool isSubpixelText() const { return fFlags & kSubpixelText_Flag; }
  void setSubpixelText(bool on) { setFlag(kSubpixelText_Flag, on); }

  SkColor getColor() const { return fColor; }
  void setColor(SkColor c) { fColor = c; }
  unsigned getAlpha() const { return SkColorGetA(fColor); }
  void setAlpha(unsigned a) { fColor = SkColor(a & 0xFF) << 24 | (fColor & 0x00FFFFFF); }

  Style getStyle() const { return fStyle; }
  void setStyle(Style s) { fStyle = s; }
  SkScalar getStrokeWidth() const { return fStrokeWidth; }
  void setStrokeWidth(SkScalar w) { if (w >= 0 && std::isfinite(w)) fStrokeWidth = w; }
  SkScalar getStrokeMiter() const { return fMiterLimit; }
  Cap getStrokeCap() const { return fCap; }
  void setStrokeCap(Cap c) { fCap = c; }
  Join getStrokeJoin() const { return fJoin; }
  void setStrokeJoin(Join j) { fJoin = j; }

  SkScalar getTextSize() const { return fTextSize; }
  void setTextSize(SkScalar s) { if (s >= 0 && std::isfinite(s)) fTextSize = s; }
  Align getTextAlign() const { return fAlign; }
  void setTextAlign(Align a) { fAlign = a; }

  SkTypeface* getTypeface() const { return fTypeface.get(); }
  void setTypeface(SkTypeface* t) { fTypeface = sk_ref_sp(t); }
  SkShader* getShader() const { return fShader.get(); }
  void setShader(SkShader* s) { fShader = sk_ref_sp(s); }
  SkColorFilter* getColorFilter() const { return fColorFilter.get(); }
  void setColorFilter(SkColorFilter* f) { fColorFilter = sk_ref_sp(f); }
  SkMaskFilter* getMaskFilter() const { return fMaskFilter.get(); }
  void setMaskFilter(SkMaskFilter* f) { fMaskFilter = sk_ref_sp(f); }

  // The strike text is measured and drawn with; null when the face cannot
  // give glyphs or the size is 0.
  std::shared_ptr<font_strike> strike() const;
  // The metrics of the face at the text size (all zero without a strike);
  // answers the recommended distance between baselines.
  SkScalar getFontMetrics(SkFontMetrics* metrics) const;
  SkScalar getFontSpacing() const { return getFontMetrics(nullptr); }
  // The advance width of the text; bounds (when asked) gets the union of the
  // glyph boxes relative to the start of the baseline.
  SkScalar measureText(const char* text, size_t length, SkRect* bounds = nullptr) const;
  // How many bytes of the text fit in maxWidth (whole characters); the
  // width of those goes to measuredWidth when asked.
  size_t breakText(const char* text, size_t length, SkScalar maxWidth, SkScalar* measuredWidth = nullptr) const;

 private:
  void setFlag(uint32_t flag, bool on) { fFlags = on ? fFlags | flag : fFlags & ~flag; }

  sk_sp<SkTypeface> fTypeface;
  sk_sp<SkShader> fShader;
  sk_sp<SkColorFilter> fColorFilter;
  sk_sp<SkMaskFilter> fMaskFilter;
  SkColor fColor = SK_ColorBLACK;
  SkScalar fStrokeWidth = 0;
  SkScalar fMiterLimit = 4;
  SkScalar fTextSize = 12;
  uint32_t fFlags = 0;
  Style fStyle = kFill_Style;
  Cap fCap = kButt_Cap;
  Join fJoin = kMiter_Join;
  Align fAlign = kLeft_Align;
};

// A glyph of laid-out text: its index and its origin relative to the start
// of the baseline, after the alignment offset.
struct SkPlacedGlyph {
  uint32_t fID;
  SkScalar fX;
};

// Lays the text out with the paint's strike: every glyph at the sum of the
// advances before it, shifted left by the whole advance (right alignment) or
// half of it (centre). Answers the advance width; no strike, no glyphs.
SkScalar layoutText(const SkPaint& paint, const char* text, size_t length, std::vector<SkPlacedGlyph>* glyphs);
