/*
 * Turns a typeface, size and flags into a cached strike that measures characters and supplies a
 * Cairo face to draw them. font_strike::find opens the font file and sets its size before the
 * constructor derives the metrics; glyphs are then loaded one by one as they are asked for. Each
 * strike owns one FreeType face for measuring, and a second one is opened for Cairo on the first
 * call of cairoFace. Text passes through decodeUtf8 to become the code points that glyphForChar
 * takes.
 */
#include "graphics/font_strike.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "core/utf8.h"
#include "graphics/font_host.h"
#include "graphics/font_library.h"

namespace {

constexpr const char* kErrorLoadingFont = "Error loading font!";
constexpr size_t kMaxStrikes = 64;

using strike_key = std::tuple<uint32_t, uint32_t, unsigned>;  // face id, size bits, flags

// A null entry is a remembered failure, not a missing one.
std::map<strike_key, std::shared_ptr<font_strike>>& strikes() {
  static std::map<strike_key, std::shared_ptr<font_strike>> cache;
  return cache;
}

// Cairo tells user data apart by the address of the key; its content does not matter.
const cairo_user_data_key_t kFaceKey{};

void doneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

int16_t clamp16(long v) { return int16_t(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

// The reader handed to tool::utf8_decode. Past the end peek answers -1 and skip stops, so a
// sequence cut off by the end of the text cannot read beyond it.
struct byte_source {
  const unsigned char* p;
  size_t left;
  int peek(int k) const { return size_t(k) < left ? p[k] : -1; }
  void skip(int n) {
    size_t s = std::min(left, size_t(n));
    p += s;
    left -= s;
  }
};

}  // namespace

std::vector<uint32_t> decodeUtf8(const char* text, size_t length, std::vector<size_t>* ends) {
  std::vector<uint32_t> out;
  out.reserve(length);
  if (ends) ends->clear();
  byte_source src{reinterpret_cast<const unsigned char*>(text), length};
  while (src.left) {
    int b = src.peek(0);
    if (b < 0x80) {
      out.push_back(uint32_t(b));
      src.skip(1);
    } else {
      uint32_t cp = tool::utf8_decode(src);
      out.push_back(cp > 0x10FFFF ? 0xFFFD : cp);
    }
    // Offsets count from the start of the text: "aé" in UTF-8 gives 1 and 3.
    if (ends) ends->push_back(length - src.left);
  }
  return out;
}

std::shared_ptr<font_strike> font_strike::find(const SkTypeface& face, SkScalar size, unsigned flags) {
  // Written as a negation so that NaN is refused too.
  if (!(size > 0) || size > kMaxTextSize) return nullptr;
  uint32_t bits;
  // The key holds the exact bits of the size, so 12 and 12.5 get separate strikes.
  std::memcpy(&bits, &size, sizeof bits);
  strike_key key{face.uniqueID(), bits, flags};
  auto& cache = strikes();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // A full cache is emptied whole; strikes that callers still hold live on through their shared
  // pointers.
  if (cache.size() >= kMaxStrikes) cache.clear();
  std::shared_ptr<font_strike> strike;
  FT_Face ft = nullptr;
  FT_Library lib = fontLibrary();
  if (!face.isEmptyTypeface() && lib && FT_New_Face(lib, face.path().c_str(), 0, &ft) == 0) {
    // FreeType takes the size in 1/64 point, and at 72 dpi a point is a pixel: 12.5 becomes 800.
    // On success the strike takes over the face; otherwise it is closed here.
    if (FT_Set_Char_Size(ft, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72) == 0)
      strike.reset(new font_strike(ft, face, size, flags));
    else
      FT_Done_Face(ft);
  }
  if (!strike) fontHostWarn(kErrorLoadingFont);
  cache[key] = strike;  // a failure is remembered too, so it is reported once
  return strike;
}

void font_strike::purgeAll() { strikes().clear(); }

font_strike::font_strike(FT_Face face, const SkTypeface& typeface, SkScalar size, unsigned flags)
    : fFace(face), fPath(typeface.path()), fSize(size), fFlags(flags) {
  fLoadFlags = (flags & kAntiAlias) ? int(FT_LOAD_TARGET_LIGHT) : int(FT_LOAD_TARGET_MONO);
  fLoadFlags |= FT_LOAD_NO_BITMAP;
  // Converts font units to pixels: 2048 units per em at size 16 give 1/128. FreeType's y axis
  // points up, so the vertical metrics below change sign. The fallback of 1000 avoids a division
  // by zero.
  double scale = double(size) / (face->units_per_EM ? face->units_per_EM : 1000);
  SkFontMetrics& m = fMetrics;
  m.fTop = SkScalar(-face->bbox.yMax * scale);
  m.fAscent = SkScalar(-face->ascender * scale);
  m.fDescent = SkScalar(-face->descender * scale);
  m.fBottom = SkScalar(-face->bbox.yMin * scale);
  // The descender is negative here, so a height of 2400 with 1900 and -500 leaves no leading.
  m.fLeading = SkScalar((face->height - face->ascender + face->descender) * scale);
  m.fXMin = SkScalar(face->bbox.xMin * scale);
  m.fXMax = SkScalar(face->bbox.xMax * scale);
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    m.fAvgCharWidth = SkScalar(os2->xAvgCharWidth * scale);
    if (os2->version >= 2 && os2->sxHeight > 0) m.fXHeight = SkScalar(os2->sxHeight * scale);
  }
  if (m.fXHeight == 0) {
    // Measures the letter x instead. This needs fLoadFlags, set above, as it loads a glyph through
    // this strike.
    const SkGlyph& x = glyphForChar('x');
    m.fXHeight = SkScalar(-x.fTop);
  }
}

font_strike::~font_strike() {
  if (fCairoFace) cairo_font_face_destroy(fCairoFace);
  // Frees only the measuring face; the one Cairo draws with is closed by doneFace when the Cairo
  // face goes.
  FT_Done_Face(fFace);
}

SkGlyph font_strike::load(uint32_t cp) {
  SkGlyph g;
  g.fID = FT_Get_Char_Index(fFace, cp);
  // On failure the glyph keeps its index but has no advance and an empty box, and glyphForChar
  // caches it like that.
  if (FT_Load_Glyph(fFace, g.fID, fLoadFlags) != 0) return g;
  FT_GlyphSlot slot = fFace->glyph;
  // Both forms end up in 16.16 pixels. The hinted advance comes in 1/64 pixel, hence the factor
  // 1024: 10 pixels are 640, which gives 655360.
  g.fAdvanceX = (fFlags & kLinearText) ? int32_t(slot->linearHoriAdvance) : int32_t(slot->advance.x * 1024);
  g.fLsbDelta = int8_t(std::clamp<long>(slot->lsb_delta, -128, 127));
  g.fRsbDelta = int8_t(std::clamp<long>(slot->rsb_delta, -128, 127));
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Rounds outwards to whole pixels and flips y. An xMin of -10 and xMax of 130 give -1 to 3,
    // width 4; a yMax of 700 and yMin of -20 give -11 to 1, height 12.
    long l = box.xMin >> 6, r = (box.xMax + 63) >> 6, t = -((box.yMax + 63) >> 6), b = -(box.yMin >> 6);
    g.fLeft = clamp16(l);
    g.fTop = clamp16(t);
    g.fWidth = clamp16(r - l);
    g.fHeight = clamp16(b - t);
  }
  return g;
}

// The reference stays valid as long as the strike: the array is a member, and an unordered_map
// does not move its elements when it grows.
const SkGlyph& font_strike::glyphForChar(uint32_t cp) {
  if (cp < 128) {
    if (!fAsciiLoaded[cp]) {
      fAscii[cp] = load(cp);
      fAsciiLoaded[cp] = true;
    }
    return fAscii[cp];
  }
  auto it = fOthers.find(cp);
  if (it == fOthers.end()) it = fOthers.emplace(cp, load(cp)).first;
  return it->second;
}

cairo_font_face_t* font_strike::cairoFace() {
  if (fCairoFace) return fCairoFace;
  // Cairo sets the size of the face it draws with, so it gets its own.
  FT_Face own = nullptr;
  if (FT_New_Face(fontLibrary(), fPath.c_str(), 0, &own) != 0) return nullptr;
  // Uses the load flags of the measuring face, so drawn glyphs are hinted like measured ones.
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(own, fLoadFlags);
  if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(cf, &kFaceKey, own, doneFace) != CAIRO_STATUS_SUCCESS) {
    // doneFace is not attached on this path, so the FreeType face must be closed by hand, after
    // the Cairo face that uses it. fCairoFace stays null, so a later call tries again.
    cairo_font_face_destroy(cf);
    FT_Done_Face(own);
    return nullptr;
  }
  fCairoFace = cf;
  return fCairoFace;
}
