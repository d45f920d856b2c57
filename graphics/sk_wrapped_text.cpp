#include "graphics/sk_wrapped_text.h"

#include <cmath>

#include "core/utf8.h"

namespace {

struct cursor {
  const unsigned char* p;
  const unsigned char* end;
  int peek(int k) const { return p + k < end ? p[k] : -1; }
  void skip(int n) { p = (end - p < n) ? end : p + n; }
};

uint32_t next(cursor& c) {
  int b = c.peek(0);
  if (b < 0x80) {
    c.skip(1);
    return uint32_t(b);
  }
  uint32_t cp = tool::utf8_decode(c);
  return cp > 0x10FFFF ? 0xFFFD : cp;
}

bool isBlank(uint32_t u) { return u >= 1 && u <= 32; }

// Pixel limit in 16.16, without an undefined conversion for huge widths.
int64_t fixedLimit(SkScalar width) {
  double w = std::fmin(double(width), 1e9);
  return int64_t(w * 65536);
}

}  // namespace

void SkWrappedText::setText(const char* text, size_t length, const SkPaint* paint) {
  fText.assign(text ? text : "", text ? length : 0);
  fPaint = paint;
}

size_t SkWrappedText::breakLine(const char* startText, const char* endText, const SkPaint& paint, SkScalar width) {
  auto strike = paint.strike();
  const auto* start = reinterpret_cast<const unsigned char*>(startText);
  cursor c{start, reinterpret_cast<const unsigned char*>(endText)};
  int64_t limit = fixedLimit(width), w = 0;
  const unsigned char* wordStart = start;
  bool previousBlank = true;
  int previousRsb = 0;
  while (c.p < c.end) {
    const unsigned char* q = c.p;
    uint32_t u = next(c);
    bool blank = isBlank(u);
    SkGlyph g = strike ? strike->glyphForChar(u) : SkGlyph{};
    if (!blank && previousBlank) wordStart = q;
    previousBlank = blank;
    int64_t k = int64_t((g.fLsbDelta - previousRsb + 32) >> 6) * 65536;
    previousRsb = g.fRsbDelta;
    w += k + g.fAdvanceX;
    if (w > limit) {
      if (blank) {
        while (c.p < c.end) {
          cursor look = c;
          if (!isBlank(next(look))) break;
          c = look;
        }
      } else if (wordStart == start) {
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

void SkWrappedText::drawText(SkCanvas* canvas, const char* text, size_t length, const SkPaint& paint) const {
  SkScalar width = fBox.width();
  if (!canvas || !(width > 0) || length == 0 || !text) return;
  SkScalar x = fBox.fLeft + (paint.getTextAlign() == SkPaint::kCenter_Align  ? width / 2
                             : paint.getTextAlign() == SkPaint::kRight_Align ? width
                                                                              : 0);
  SkFontMetrics m;
  SkScalar f = paint.getFontMetrics(&m);
  SkScalar step = f * fSpacingMul + fSpacingAdd, height = fBox.height();
  SkScalar total = f;
  if (fMode == kLineBreak_Mode && fVerticalAlign != kStart_Align)
    total += SkScalar(countLinesIn(text, length, paint, width) - 1) * step;
  SkScalar y = (fVerticalAlign == kCenter_Align ? (height - total) / 2
                : fVerticalAlign == kEnd_Align  ? height - total
                                                : 0) +
               fBox.fTop - m.fAscent;
  if (!std::isfinite(y) || !std::isfinite(step)) return;
  const char* p = text;
  const char* end = text + length;
  // A step that does not move down would never reach the height.
  int guard = step > 0 ? INT32_MAX : 1;
  while (guard-- > 0) {
    size_t n = breakLine(p, end, paint, width);
    if (y + m.fDescent + m.fLeading > 0) canvas->drawText(p, n, x, y, paint);
    p += n;
    if (p >= end) break;
    y += step;
    if (y + m.fAscent >= height) break;
  }
}

void SkWrappedText::draw(SkCanvas* canvas) const {
  if (fPaint) drawText(canvas, fText.data(), fText.size(), *fPaint);
}
