#pragma once
// UTF-8 text laid out inside a rectangle: broken into lines that fit its
// width, the block placed vertically by an alignment, each line
// horizontally by the paint's text alignment. Widths add up in 16.16 fixed
// point with the glyph cache's advances and a whole-pixel correction from
// the hinting deltas of neighbouring glyphs. A code point from 1 to 32 is a
// blank; line feeds are blanks too and never start a line of their own.
// A line is never empty while text remains; blanks at a break stay at the
// end of the line before it; a word wider than the box is split at the
// character that overflows. The paint is borrowed.
#include <cstddef>
#include <string>

#include "graphics/sk_canvas.h"
#include "graphics/sk_paint.h"

class SkWrappedText {
 public:
  // The first baseline, the step between baselines, the anchor x of the
  // paint's alignment and the metrics, as drawing computes them.
  struct layout {
    SkScalar x, y, step, height;
    SkFontMetrics metrics;
  };
  enum Mode : uint8_t { kOneLine_Mode = 0, kLineBreak_Mode = 1 };
  enum VerticalAlign : uint8_t { kStart_Align = 0, kCenter_Align = 1, kEnd_Align = 2 };

  void setBox(SkScalar left, SkScalar top, SkScalar right, SkScalar bottom) {
    fBox = SkRect::MakeLTRB(left, top, right, bottom);
  }
  const SkRect& box() const { return fBox; }
  void setMode(Mode mode) { fMode = mode; }
  void setVerticalAlign(VerticalAlign align) { fVerticalAlign = align; }
  void setSpacing(SkScalar mul, SkScalar add) { fSpacingMul = mul; fSpacingAdd = add; }
  void setText(const char* text, size_t length, const SkPaint* paint);
  const std::string& text() const { return fText; }
  const SkPaint* paint() const { return fPaint; }
  Mode mode() const { return fMode; }
  VerticalAlign verticalAlign() const { return fVerticalAlign; }

  // The whole-pixel correction (16.16) between two glyphs from the hinting
  // deltas (1/64 pixel) of the glyph and of the one before it.
  static int64_t hintCorrection(int lsbDelta, int previousRsbDelta) {
    return int64_t((lsbDelta - previousRsbDelta + 32) >> 6) * 65536;
  }
  // Bytes of the line that starts at start.
  static size_t breakLine(const char* start, const char* end, const SkPaint& paint, SkScalar width);
  // Lines of the text at the width: 0 for a width of 0 or less, 1 for an
  // empty text.
  static int countLinesIn(const char* text, size_t length, const SkPaint& paint, SkScalar width);
  int countLines() const;

  // Draws the text with this box's layout; lines wholly above the canvas's
  // top are skipped and drawing stops once a line's top reaches the box's
  // height measured from the canvas's top.
  void drawText(SkCanvas* canvas, const char* text, size_t length, const SkPaint& paint) const;
  void draw(SkCanvas* canvas) const;
  layout layoutFor(const char* text, size_t length, const SkPaint& paint) const;

  // The start of a line of the own text and its length in bytes. A line
  // after the end of the text starts at the end with length 0; null when
  // lines (the count, or -1 to have it counted) is below the lines walked.
  const char* lineStart(int line, size_t* length, int lines = -1) const;
  // The UTF-16 units a line of the own text decodes to, or -1 for a line
  // that has none.
  int lineCharCount(int line) const;

  // Caret mode (rect given, point null): the box of the character at
  // (line, column), from the ascent line to the baseline, and the caret's
  // position in UTF-16 units of the whole text. Hit mode (point given): the
  // line and column of the character under the point, its box and
  // position. Codes below 0: -1 a negative line or column, -2 a line past
  // the last, -3 no width or no text, -99 no visible line matched. Each
  // line's horizontal walk starts at the alignment's anchor.
  int locateCursor(int* line, int* column, SkRect* rect, const SkPoint* point) const;

 private:
  SkRect fBox;
  SkScalar fSpacingMul = 1;
  SkScalar fSpacingAdd = 0;
  Mode fMode = kLineBreak_Mode;
  VerticalAlign fVerticalAlign = kStart_Align;
  std::string fText;
  const SkPaint* fPaint = nullptr;
};
