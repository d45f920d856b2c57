#pragma once
// A view showing a block of wrapped text inside its margins, able to size
// itself to the text and to edit it at a caret. The caret blinks while the
// view is editable and focused, moves with the six caret keys (home, end
// and the four arrows) and with "click" events, and each move is reported
// to the bound object's "onCursorChanged" (position, line, column). The
// bound object's "onDrawCursor" draws the caret when it exists; otherwise it
// is a 2-pixel black line at the right edge of the caret's rectangle.
//
// Positions and columns count UTF-16 units. The caret never sits inside a
// surrogate pair: moves step over a pair as one character, deleting removes
// the whole pair, and a high surrogate given to insertChar waits for its
// low partner. The position is clamped into the text before every edit
// (a new text does not move the caret, so it may point past the end), and
// a caret moved onto a line that cannot be located (below the box, no
// width) still gets the position of its line and column.
//
// The blink reads an injectable clock (the host's by default), so tests
// decide when 500 ms have passed.
#include <cstdint>
#include <string>

#include "graphics/sk_paint.h"
#include "graphics/sk_wrapped_text.h"
#include "views/sk_view.h"

class Clock;

class SkTextView : public SkView {
 public:
  enum AutoSize : uint8_t { kFixed_AutoSize = 0, kWidth_AutoSize = 1, kHeight_AutoSize = 2 };
  // A blink phase lasts more than this many milliseconds.
  static constexpr uint32_t kBlinkMs = 500;

  SkTextView();
  ~SkTextView() override;

  // ---- text, paint and layout ----
  void setText(const char* utf8);
  void setTextString(const std::string& utf8);
  const std::string& getText() const { return fTextBox.text(); }
  // The assigned paint when there is one, else the own paint.
  SkPaint* getPaint() const { return fAssignedPaint ? fAssignedPaint.get() : fOwnPaint.get(); }
  // Shares the paint (a reference is kept); null goes back to the own paint.
  void setPaint(SkPaint* paint);
  void setMargin(SkScalar x, SkScalar y);
  SkPoint getMargin() const { return fMargin; }
  void setAutoSize(int mode);
  int getAutoSize() const { return fAutoSize; }
  void applyAutoSize();
  void setMultiLine(bool on);
  bool isMultiLine() const { return fTextBox.mode() == SkWrappedText::kLineBreak_Mode; }
  void setVerticalAlign(SkWrappedText::VerticalAlign align) { fTextBox.setVerticalAlign(align); }
  SkWrappedText::VerticalAlign getVerticalAlign() const { return fTextBox.verticalAlign(); }
  const SkWrappedText& textBox() const { return fTextBox; }

  // ---- caret ----
  void setReadOnly(bool on) { fReadOnly = on; }
  bool isReadOnly() const { return fReadOnly; }
  bool isCaretVisible() const { return fCaretVisible; }
  int getCursor(int* line, int* column) const {
    *line = fLine;
    *column = fColumn;
    return 0;
  }
  int getCursorPosition() const { return fPosition; }
  // The caret's rectangle in view coordinates and its position (or the text
  // box's negative code). Without recompute a stored rectangle is answered
  // as it is; a caret that cannot be located gets a 1 x 20 rectangle at
  // the margins.
  int cursorRect(SkRect* out, bool recompute);
  // A device key code: home 3, end 6, up 19, down 20, left 21, right 22
  // move the caret; 0 answers true and does nothing; others answer false.
  bool moveCursor(int key);
  bool backspace(bool unused = true);
  bool insertChar(int code);
  bool replaceChar(int code);
  void notifyCursorChanged();
  // The blink's clock; null: the host's (the system clock without a host).
  void setClock(Clock* clock) { fClock = clock; }

  // ---- view operations ----
  bool handleEvent(const SkEvent& event) override;
  int process() override;
  void drawContent(ViewCanvas& canvas) override;
  void sizeChanged() override;

 private:
  uint32_t nowMs() const;
  std::u16string text16() const;
  std::u16string lineUnits(int line) const;
  // Line and column of a position; at a line's end the caret stays on
  // preferLine when that line ends there, else it goes to the next line.
  void lineAndColumnOf(int position, int preferLine, int* line, int* column) const;
  // The units before (line, column), the column limited to its line.
  int positionOf(int line, int column) const;
  // Locates the caret after a move: position, event, rectangle, redraw.
  void settleCaret(const SkRect& old);
  void storeEdited(const std::u16string& text, int position);
  void drawCaret(ViewCanvas& canvas);

  SkWrappedText fTextBox;
  SkPoint fMargin;
  sk_sp<SkPaint> fOwnPaint;
  sk_sp<SkPaint> fAssignedPaint;
  uint8_t fAutoSize = kFixed_AutoSize;
  bool fReadOnly = true;
  bool fCaretVisible = true;
  int32_t fLine = 0;
  int32_t fColumn = 0;
  int32_t fPosition = 0;
  uint32_t fLastBlink = 0;
  SkRect fCaretRect;
  char16_t fPendingHigh = 0;
  Clock* fClock = nullptr;
};
