/*
 * Fits UTF-8 text into a box line by line, then places, draws, counts and hit-tests the lines. No
 * line table is kept: a walk starts at the first byte and calls breakLine for each line, so
 * drawing, counting and caret lookup agree as long as they use the same paint and box width.
 * layoutFor gives the first baseline and the step, which drawText and locateCursor advance in the
 * same way. The walks move in bytes, while columns and positions handed to callers are in UTF-16
 * units.
 */
#include "graphics/sk_wrapped_text.h"

#include <algorithm>
#include <cmath>

#include "core/utf8.h"

namespace {

struct cursor {
  const unsigned char* p;
  const unsigned char* end;
  // Gives -1 past the end, so a truncated sequence is never read beyond the buffer.
  int peek(int k) const { return p + k < end ? p[k] : -1; }
  void skip(int n) { p = (end - p < n) ? end : p + n; }
};

// The cursor must not be at its end: the -1 from peek would pass the ASCII test and come back as
// 0xFFFFFFFF.
uint32_t next(cursor& c) {
  int b = c.peek(0);
  if (b < 0x80) {
    c.skip(1);
    return uint32_t(b);
  }
  uint32_t cp = tool::utf8_decode(c);
  return cp > 0x10FFFF ? 0xFFFD : cp;
}

// Code point 0 is not a blank, so an embedded NUL counts as part of a word.
bool isBlank(uint32_t u) { return u >= 1 && u <= 32; }

// Pixel limit in 16.16, without an undefined conversion for huge widths.
int64_t fixedLimit(SkScalar width) {
  // fmin also turns a NaN width into the cap; a width of 100 gives a limit of 6553600.
  double w = std::fmin(double(width), 1e9);
  return int64_t(w * 65536);
}

}  // namespace

void SkWrappedText::setText(const char* text, size_t length, const SkPaint* paint) {
  fText.assign(text ? text : "", text ? length : 0);
  fPaint = paint;
}

// Adds glyph widths until the sum passes the limit, then chooses where to cut. With 10-pixel
// glyphs, no hinting deltas and a width of 30, "ab cd" overflows at "c" (40), so the cut goes back
// to the start of "cd" and the line is the 3 bytes "ab ".
size_t SkWrappedText::breakLine(const char* startText, const char* endText, const SkPaint& paint, SkScalar width) {
  auto strike = paint.strike();
  const auto* start = reinterpret_cast<const unsigned char*>(startText);
  cursor c{start, reinterpret_cast<const unsigned char*>(endText)};
  int64_t limit = fixedLimit(width), w = 0;
  const unsigned char* wordStart = start;
  // Starting as if after a blank makes a first word begin at start, which the cut below tests for.
  bool previousBlank = true;
  int previousRsb = 0;
  while (c.p < c.end) {
    const unsigned char* q = c.p;
    uint32_t u = next(c);
    bool blank = isBlank(u);
    SkGlyph g = strike ? strike->glyphForChar(u) : SkGlyph{};
    if (!blank && previousBlank) wordStart = q;
    previousBlank = blank;
    int64_t k = hintCorrection(g.fLsbDelta, previousRsb);
    previousRsb = g.fRsbDelta;
    w += k + g.fAdvanceX;
    if (w > limit) {
      if (blank) {
        // The whole run of blanks stays on this line, so the next line begins with a word.
        while (c.p < c.end) {
          cursor look = c;
          if (!isBlank(next(look))) break;
          c = look;
        }
      } else if (wordStart == start) {
        // An overflowing first character is kept even though it does not fit; a line of 0 bytes
        // would make the callers' loops endless.
        if (q > start) c.p = q;
      } else {
        c.p = wordStart;
      }
      break;
    }
  }
  return size_t(c.p - start);
}

int SkWrappedText::countLinesIn(const char* text, size_t length, const SkPaint& paint, SkScalar width) {
  if (!(width > 0)) return 0;
  const char* p = text;
  const char* end = text + length;
  int count = 0;
  // The body runs before the test, which is what makes an empty text count as one line.
  do {
    ++count;
    p += breakLine(p, end, paint, width);
  } while (p < end);
  return count;
}

int SkWrappedText::countLines() const {
  if (!fPaint) return 0;
  return countLinesIn(fText.data(), fText.size(), *fPaint, fBox.width());
}

SkWrappedText::layout SkWrappedText::layoutFor(const char* text, size_t length, const SkPaint& paint) const {
  SkScalar width = fBox.width();
  layout l{};
  l.x = fBox.fLeft + (paint.getTextAlign() == SkPaint::kCenter_Align  ? width / 2
                      : paint.getTextAlign() == SkPaint::kRight_Align ? width
                                                                       : 0);
  SkScalar f = paint.getFontMetrics(&l.metrics);
  l.step = f * fSpacingMul + fSpacingAdd;
  l.height = fBox.height();
  SkScalar total = f;
  // The mode matters only here: one-line mode places the block as a single line, while drawText
  // and locateCursor still break at the width.
  if (fMode == kLineBreak_Mode && fVerticalAlign != kStart_Align)
    total += SkScalar(countLinesIn(text, length, paint, width) - 1) * l.step;
  // For a centred block with height 100, line height and step 20 and 3 lines, total is 60 and the
  // block starts 20 below the box's top; an ascent of -16 then puts the first baseline at 36.
  l.y = (fVerticalAlign == kCenter_Align ? (l.height - total) / 2
         : fVerticalAlign == kEnd_Align  ? l.height - total
                                         : 0) +
        fBox.fTop - l.metrics.fAscent;
  return l;
}

void SkWrappedText::drawText(SkCanvas* canvas, const char* text, size_t length, const SkPaint& paint) const {
  SkScalar width = fBox.width();
  if (!canvas || !(width > 0) || length == 0 || !text) return;
  layout l = layoutFor(text, length, paint);
  if (!std::isfinite(l.y) || !std::isfinite(l.step)) return;
  const SkFontMetrics& m = l.metrics;
  const char* p = text;
  const char* end = text + length;
  SkScalar y = l.y;
  // A step that does not move down would never reach the height.
  int guard = l.step > 0 ? INT32_MAX : 1;
  while (guard-- > 0) {
    size_t n = breakLine(p, end, paint, width);
    // A line above the top is still measured, because the next line's start depends on its length.
    if (y + m.fDescent + m.fLeading > 0) canvas->drawText(p, n, l.x, y, paint);
    p += n;
    if (p >= end) break;
    y += l.step;
    if (y + m.fAscent >= l.height) break;
  }
}

void SkWrappedText::draw(SkCanvas* canvas) const {
  if (fPaint) drawText(canvas, fText.data(), fText.size(), *fPaint);
}

namespace {

// UTF-16 units of UTF-8 bytes.
int unitsOf(const char* text, size_t length) {
  int units = 0;
  for (uint32_t cp : decodeUtf8(text, length)) units += cp > 0xFFFF ? 2 : 1;
  return units;
}

// Bytes of the first `units` UTF-16 units from p (stopping at end).
size_t bytesOfUnits(const char* p, const char* end, int units) {
  cursor c{reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end)};
  // A count that ends inside a surrogate pair takes the whole character: 1 unit before U+1F600
  // gives 4 bytes.
  for (int u = 0; u < units && c.p < c.end;) u += next(c) > 0xFFFF ? 2 : 1;
  return size_t(c.p - reinterpret_cast<const unsigned char*>(p));
}

// The character at p (0 at the end) and its width with the whole-pixel
// correction of its left hinting delta.
SkScalar charBox(const SkPaint& paint, const char* p, const char* end, SkScalar* correction) {
  cursor c{reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end)};
  uint32_t u = c.p < c.end ? next(c) : 0;
  auto strike = paint.strike();
  SkGlyph g = strike ? strike->glyphForChar(u) : SkGlyph{};
  *correction = SkScalar(double(SkWrappedText::hintCorrection(g.fLsbDelta, 0)) / 65536);
  return SkScalar(double(g.fAdvanceX) / 65536);
}

}  // namespace

const char* SkWrappedText::lineStart(int line, size_t* length, int lines) const {
  *length = 0;
  if (!fPaint) return nullptr;
  if (lines < 0) lines = countLines();
  const char* p = fText.data();
  const char* end = p + fText.size();
  SkScalar width = fBox.width();
  int i = 0;
  for (;;) {
    *length = breakLine(p, end, *fPaint, width);
    p += *length;
    if (p >= end || i + 1 >= line) break;
    ++i;
  }
  if (line == i) return p - *length;
  if (lines < i) return nullptr;
  *length = breakLine(p, end, *fPaint, width);
  return p;
}

int SkWrappedText::lineCharCount(int line) const {
  size_t length;
  const char* start = lineStart(line, &length, -1);
  if (!start || length < 1) return -1;
  return unitsOf(start, length);
}

int SkWrappedText::locateCursor(int* line, int* column, SkRect* rect, const SkPoint* point) const {
  bool caret = point == nullptr;
  if (caret) {
    if (*line < 0 || *column < 0) return -1;
    // Without a paint or a width the count is 0, so caret mode answers -2 before the -3 test is
    // reached.
    if (*line >= countLines()) return -2;
  }
  SkScalar width = fBox.width();
  if (!fPaint || !(width > 0) || fText.empty()) return -3;
  SkPaint paint(*fPaint);
  const char* text = fText.data();
  const char* end = text + fText.size();
  layout l = layoutFor(text, fText.size(), paint);
  const SkFontMetrics& m = l.metrics;
  SkScalar y = l.y;
  const char* p = text;
  int offset = 0;
  SkRect r;
  int guard = l.step > 0 ? INT32_MAX : 1;
  for (int i = 0; guard-- > 0; ++i) {
    size_t n = breakLine(p, end, paint, width);
    if (y + m.fDescent + m.fLeading > 0) {
      // The top holds the baseline and the bottom the ascent line. Hit mode sorts the edges before
      // comparing; caret mode hands them out in this order.
      r = SkRect::MakeLTRB(l.x, y, l.x, y + m.fAscent);
      SkScalar k;
      if (caret && i == *line) {
        size_t b = bytesOfUnits(p, end, *column);
        if (paint.getTextAlign() != SkPaint::kRight_Align && *column >= 1) r.fLeft += paint.measureText(p, b);
        SkScalar advance = charBox(paint, p + b, end, &k);
        r.fRight = r.fLeft + (paint.getTextAlign() == SkPaint::kRight_Align ? k : advance + k);
        *rect = r;
        return offset + *column;
      }
      if (!caret) {
        SkScalar fitted = 0;
        // Finds the characters that fit left of the point, then boxes the next one: with 10-pixel
        // glyphs and a point 25 from the anchor, two fit and the box spans 20 to 30.
        size_t b = paint.breakText(p, n, point->fX - r.fLeft, &fitted);
        r.fLeft += fitted;
        SkScalar advance = charBox(paint, p + b, end, &k);
        r.fRight = r.fLeft + advance + k;
        r = SkRect::MakeLTRB(std::min(r.fLeft, r.fRight), std::min(r.fTop, r.fBottom), std::max(r.fLeft, r.fRight),
                             std::max(r.fTop, r.fBottom));
        if (point->fX >= r.fLeft && point->fX < r.fRight && point->fY >= r.fTop && point->fY < r.fBottom) {
          *line = i;
          *column = unitsOf(p, b);
          if (rect) *rect = r;
          return offset + *column;
        }
      }
    }
    // Blanks at the line's end count too, so offset stays a position in the whole text.
    offset += unitsOf(p, n);
    p += n;
    if (p >= end) break;
    y += l.step;
    if (y + m.fAscent >= l.height) break;
  }
  return -99;
}
