#pragma once
// The glyph cache: one strike per typeface, text size and rendering flags,
// holding each glyph's index, hinted advance (16.16 pixels), hinting deltas
// (1/64 pixel), integer box and the size's font metrics. Measuring and
// drawing load glyphs with the same FreeType flags (light hinting with
// anti-aliasing, monochrome hinting without), so what is measured is what is
// drawn. A strike for the empty typeface, for a font that cannot be opened or
// for a size outside (0, kMaxTextSize] is null; the first failure to open a
// face at a size writes "Error loading font!" through the font host.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "graphics/sk_typeface.h"
#include "graphics/sk_types.h"

struct FT_FaceRec_;

struct SkGlyph {
  uint32_t fID = 0;  // glyph index; 0 for a character the font lacks
  int32_t fAdvanceX = 0;
  int8_t fLsbDelta = 0;
  int8_t fRsbDelta = 0;
  // The box, relative to the glyph's origin on the baseline (y down).
  int16_t fLeft = 0;
  int16_t fTop = 0;
  int16_t fWidth = 0;
  int16_t fHeight = 0;
};

// Values in pixels, y down: top and ascent are negative for a font that
// rises above the baseline.
struct SkFontMetrics {
  SkScalar fTop = 0;
  SkScalar fAscent = 0;
  SkScalar fDescent = 0;
  SkScalar fBottom = 0;
  SkScalar fLeading = 0;
  SkScalar fAvgCharWidth = 0;
  SkScalar fXMin = 0;
  SkScalar fXMax = 0;
  SkScalar fXHeight = 0;
};

inline constexpr SkScalar kMaxTextSize = 2048;

class font_strike {
 public:
  enum Flags : unsigned { kAntiAlias = 1, kLinearText = 2 };

  static std::shared_ptr<font_strike> find(const SkTypeface& face, SkScalar size, unsigned flags);
  // Drops every strike (tests, and a font host that was configured anew).
  static void purgeAll();

  ~font_strike();
  font_strike(const font_strike&) = delete;
  font_strike& operator=(const font_strike&) = delete;

  const SkGlyph& glyphForChar(uint32_t codePoint);
  const SkFontMetrics& metrics() const { return fMetrics; }
  SkScalar size() const { return fSize; }
  // The face for drawing these glyphs with Cairo (owned by the strike).
  cairo_font_face_t* cairoFace();
  bool antiAlias() const { return (fFlags & kAntiAlias) != 0; }

 private:
  font_strike(struct FT_FaceRec_* face, const SkTypeface& typeface, SkScalar size, unsigned flags);
  SkGlyph load(uint32_t codePoint);

  struct FT_FaceRec_* fFace;
  std::string fPath;
  SkScalar fSize;
  unsigned fFlags;
  int fLoadFlags;
  SkFontMetrics fMetrics;
  SkGlyph fAscii[128];
  bool fAsciiLoaded[128] = {};
  std::unordered_map<uint32_t, SkGlyph> fOthers;
  cairo_font_face_t* fCairoFace = nullptr;
};

// Decodes UTF-8 text to code points; ill-formed sequences become U+FFFD.
// ends (when given) gets the byte offset just past each code point.
std::vector<uint32_t> decodeUtf8(const char* text, size_t length, std::vector<size_t>* ends = nullptr);
