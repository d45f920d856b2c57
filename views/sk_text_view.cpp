/*
 * Shows and edits text with a caret. The text box holds the UTF-8 text and breaks it into lines,
 * while the caret is kept both as a UTF-16 position and as a line and column, so edits convert the
 * text, change it and convert it back. Inserting and deleting go through storeEdited, which stores
 * the text first, then finds the caret's line and column in the new line breaks, and lets
 * settleCaret repaint and notify. Setting text from outside leaves the caret fields as they are,
 * so each edit first snaps the position to the current text.
 */
#include "views/sk_text_view.h"

#include <algorithm>
#include <cmath>

#include "graphics/canvas_event.h"
#include "host/clock.h"
#include "graphics/graphics_module.h"
#include "host/shell_host.h"
#include "views/key_names.h"
#include "views/sk_event.h"
#include "views/text_units.h"
#include "views/view_canvas.h"

namespace {

constexpr char kClickEventType[] = "click";
constexpr SkScalar kFallbackCaretHeight = 20;

SkRect sorted(const SkRect& r) {
  return SkRect::MakeLTRB(std::fmin(r.fLeft, r.fRight), std::fmin(r.fTop, r.fBottom), std::fmax(r.fLeft, r.fRight),
                          std::fmax(r.fTop, r.fBottom));
}

SkRect outset(const SkRect& r, SkScalar d) { return SkRect::MakeLTRB(r.fLeft - d, r.fTop - d, r.fRight + d, r.fBottom + d); }

SkRect unite(const SkRect& a, const SkRect& b) {
  // An empty rectangle is skipped, since joining a default one at the origin would stretch the
  // result to there.
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  return SkRect::MakeLTRB(std::fmin(a.fLeft, b.fLeft), std::fmin(a.fTop, b.fTop), std::fmax(a.fRight, b.fRight),
                          std::fmax(a.fBottom, b.fBottom));
}

}  // namespace

SkTextView::SkTextView() : SkView(0), fOwnPaint(new SkPaint()) {
  fTextBox.setText("", 0, fOwnPaint.get());
}

SkTextView::~SkTextView() = default;

uint32_t SkTextView::nowMs() const {
  // Cutting the time to 32 bits lets it wrap after about 49.7 days; callers must only compare
  // times by unsigned difference.
  if (fClock) return uint32_t(fClock->now());
  quorvin::Host* host = quorvin::Host::instance();
  return uint32_t(host ? host->clock().now() : systemClock().now());
}

// ---- text, paint and layout ----

void SkTextView::setText(const char* utf8) { setTextString(utf8 ? std::string(utf8) : std::string()); }

void SkTextView::setTextString(const std::string& utf8) {
  // Resizing can reach other code through sizeChanged, so the view is held until its last
  // statement here.
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  fTextBox.setText(utf8.data(), utf8.size(), getPaint());
  applyAutoSize();
  invalidateAll();
}

void SkTextView::setPaint(SkPaint* paint) {
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  fAssignedPaint = sk_ref_sp(paint);
  const std::string& text = fTextBox.text();
  // The box is given the text again because the paint is handed over together with it; line breaks
  // and sizes depend on both.
  fTextBox.setText(text.data(), text.size(), getPaint());
  applyAutoSize();
  invalidateAll();
}

void SkTextView::setMargin(SkScalar x, SkScalar y) {
  if (x == fMargin.fX && y == fMargin.fY) return;
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  fMargin.set(x, y);
  applyAutoSize();
  invalidateAll();
}

void SkTextView::setAutoSize(int mode) {
  // Values outside the enum's range are ignored, so fAutoSize always names a mode applyAutoSize
  // knows.
  if (mode < kFixed_AutoSize || mode > kHeight_AutoSize || mode == fAutoSize) return;
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  fAutoSize = uint8_t(mode);
  applyAutoSize();
}

void SkTextView::setMultiLine(bool on) {
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  fTextBox.setMode(on ? SkWrappedText::kLineBreak_Mode : SkWrappedText::kOneLine_Mode);
  applyAutoSize();
}

void SkTextView::applyAutoSize() {
  const SkPaint& paint = *getPaint();
  const std::string& text = fTextBox.text();
  if (fAutoSize == kWidth_AutoSize) {
    SkScalar w = paint.measureText(text.data(), text.size());
    // Text 80 wide with a margin of 5 makes the view 90 wide and leaves the box exactly 80. Text
    // that measures 0 keeps the old width, so an empty view does not collapse.
    if (w != 0) setWidth(w + 2 * fMargin.fX);
  } else if (fAutoSize == kHeight_AutoSize) {
    SkScalar available = getWidth() - 2 * fMargin.fX;
    // Lines are counted at the width inside the margins: 3 lines with a spacing of 16 and a margin
    // of 4 give a height of 56. Without any width the count is 0 and only the margins remain.
    int lines = available > 0 ? SkWrappedText::countLinesIn(text.data(), text.size(), paint, available) : 0;
    setHeight(SkScalar(lines) * paint.getFontSpacing() + 2 * fMargin.fY);
  }
  // Must come last, as the box takes the width and height set above.
  fTextBox.setBox(fMargin.fX, fMargin.fY, getWidth() - fMargin.fX, getHeight() - fMargin.fY);
}

void SkTextView::sizeChanged() {
  // The text box is fitted to the new size before the base class reacts to it.
  applyAutoSize();
  SkView::sizeChanged();
}

// ---- caret geometry ----

std::u16string SkTextView::text16() const {
  const std::string& text = fTextBox.text();
  return text_units::fromUtf8(text.data(), text.size());
}

std::u16string SkTextView::lineUnits(int line) const {
  size_t length = 0;
  const char* start = fTextBox.lineStart(line, &length);
  return start ? text_units::fromUtf8(start, length) : std::u16string();
}

void SkTextView::lineAndColumnOf(int position, int preferLine, int* line, int* column) const {
  const std::string& text = fTextBox.text();
  const SkPaint* paint = fTextBox.paint();
  SkScalar width = fTextBox.box().width();
  *line = 0;
  *column = std::max(position, 0);
  if (!paint || !(width > 0) || text.empty()) return;
  const char* p = text.data();
  const char* end = p + text.size();
  int offset = 0;
  for (int i = 0;; ++i) {
    size_t n = SkWrappedText::breakLine(p, end, *paint, width);
    int units = int(text_units::fromUtf8(p, n).size());
    p += n;
    bool last = p >= end || n == 0;
    if (position <= offset + units && (last || position < offset + units || preferLine == i)) {
      *line = i;
      *column = std::max(position - offset, 0);
      return;
    }
    // A position beyond the text ends up at the end of the last line.
    if (last) {
      *line = i;
      *column = units;
      return;
    }
    offset += units;
  }
}

int SkTextView::positionOf(int line, int column) const {
  const std::string& text = fTextBox.text();
  const SkPaint* paint = fTextBox.paint();
  SkScalar width = fTextBox.box().width();
  int total = int(text16().size());
  if (!paint || !(width > 0) || text.empty()) return std::clamp(column, 0, total);
  const char* p = text.data();
  const char* end = p + text.size();
  int offset = 0;
  for (int i = 0; p < end; ++i) {
    size_t n = SkWrappedText::breakLine(p, end, *paint, width);
    int units = int(text_units::fromUtf8(p, n).size());
    if (i >= line) return offset + std::clamp(column, 0, units);
    offset += units;
    p += n;
    // A break that takes nothing would repeat forever.
    if (n == 0) break;
  }
  return total;
}

int SkTextView::cursorRect(SkRect* out, bool recompute) {
  if (!recompute && !fCaretRect.isEmpty()) {
    *out = fCaretRect;
    return fPosition;
  }
  // locateCursor takes pointers to line and column, so it works on copies and the caret's own
  // fields stay untouched.
  int line = fLine, column = fColumn;
  SkRect r;
  int answer = fTextBox.locateCursor(&line, &column, &r, nullptr);
  if (answer < 0)
    r = SkRect::MakeLTRB(fMargin.fX, fMargin.fY, fMargin.fX + 1, fMargin.fY + kFallbackCaretHeight);
  // The rectangle is cached even if the caret was not located; the negative return value is what
  // tells the caller so.
  fCaretRect = sorted(r);
  *out = fCaretRect;
  return answer;
}

void SkTextView::notifyCursorChanged() {
  nolvek_value args[3] = {nolvek::make_int(fPosition), nolvek::make_int(fLine), nolvek::make_int(fColumn)};
  callHandler("onCursorChanged", args, 3, nullptr);
}

void SkTextView::settleCaret(const SkRect& old) {
  SkRect grown = outset(old, 1);
  invalidate(&grown, false);
  int line = fLine, column = fColumn;
  SkRect r;
  int answer = fTextBox.locateCursor(&line, &column, &r, nullptr);
  // A caret that cannot be located (below the box, no width) still takes
  // the position of its line and column, so edits land where it is.
  fPosition = answer >= 0 ? answer : positionOf(fLine, fColumn);
  // The handler runs after the position is settled but before the new rectangle is computed, so
  // that rectangle reflects whatever the handler did to the caret or text.
  notifyCursorChanged();
  if (answer < 0) return;
  SkRect now;
  cursorRect(&now, true);
  SkRect both = unite(grown, outset(now, 1));
  invalidate(&both, false);
}

bool SkTextView::moveCursor(int key) {
  // Key 0 moves nothing and reports success; insertChar and replaceChar end with it.
  if (key == 0) return true;
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  SkRect old = fCaretRect;
  int lines = fTextBox.countLines();
  // A line's characters; -1 for an empty or missing line.
  auto chars = [this](int line) { return fTextBox.lineCharCount(line); };
  // The column limited to the line's last character, never inside a pair.
  auto fit = [this, &chars](int line, int column) {
    // In a line of 5 characters the column goes up to 4. An empty line reports -1, and the outer
    // max turns the resulting -2 into 0.
    int limited = std::max(std::min(column, chars(line) - 1), 0);
    return int(text_units::snap(lineUnits(line), limited));
  };
  bool moved = false;
  if (lines == 0) {
    // A box without width has no lines: the caret walks the text as one.
    std::u16string text = text16();
    int from = int(text_units::snap(text, fPosition)), at = from;
    if (key == key_codes::home) at = 0;
    if (key == key_codes::end) at = int(text.size());
    if (key == key_codes::left) at -= text_units::unitsBefore(text, size_t(at));
    if (key == key_codes::right) at += text_units::unitsAt(text, size_t(at));
    // Home and End count as handled even if the caret is already there; Left and Right at the end
    // of their way do not.
    if (key != key_codes::home && key != key_codes::end && at == from) return false;
    fLine = 0;
    fColumn = at;
    fPendingHigh = 0;
    settleCaret(old);
    return true;
  }
  switch (key) {
    case key_codes::home:
      fLine = fColumn = fPosition = 0;
      moved = true;
      break;
    case key_codes::end:
      fLine = std::max(lines - 1, 0);
      fColumn = std::max(chars(fLine), 0);
      fPosition = int(text16().size());
      applyAutoSize();
      moved = true;
      break;
    case key_codes::down:
      if (fLine < lines - 1) {
        fColumn = fit(++fLine, fColumn);
        moved = true;
      }
      break;
    case key_codes::up:
      if (fLine > 0) {
        fLine = std::min(fLine - 1, std::max(lines - 1, 0));
        fColumn = fit(fLine, fColumn);
        moved = true;
      }
      break;
    case key_codes::right:
      // In a line of 5 characters Right goes from column 4 to 5, behind the last one, and from
      // there to column 0 of the next line. Behind the last line nothing moves.
      if (fColumn > chars(fLine) - 1) {
        if (fLine < lines - 1) {
          ++fLine;
          fColumn = 0;
          moved = true;
        }
      } else {
        // A surrogate pair is stepped over as a whole. The minimum of 1 makes the caret advance
        // even if no unit is reported.
        fColumn += std::max(text_units::unitsAt(lineUnits(fLine), size_t(std::max(fColumn, 0))), 1);
        moved = true;
      }
      break;
    case key_codes::left:
      if (fColumn < 0) break;
      if (fColumn == 0) {
        if (fLine > 0) {
          fLine = std::min(fLine - 1, std::max(lines - 1, 0));
          // Goes to the column before the previous line's last character, not behind it: 4 in a
          // line of 5.
          fColumn = fit(fLine, chars(fLine) - 1);
          moved = true;
        }
      } else {
        fColumn -= std::max(text_units::unitsBefore(lineUnits(fLine), size_t(fColumn)), 1);
        moved = true;
      }
      break;
    default:
      break;
  }
  if (!moved) return false;
  // Moving the caret drops a waiting first half, which belonged to the old place.
  fPendingHigh = 0;
  settleCaret(old);
  return true;
}

// ---- editing ----

void SkTextView::storeEdited(const std::u16string& text, int position) {
  int line = fLine;
  SkRect old = fCaretRect;
  // The text goes in first, since the new line breaks, and possibly a new size, decide the line
  // and column found next. The caret's former line wins a tie at a wrap, so typing at the end of a
  // line keeps the caret there.
  setTextString(text_units::toUtf8(text));
  lineAndColumnOf(position, line, &fLine, &fColumn);
  settleCaret(old);
}

bool SkTextView::backspace(bool) {
  if (fReadOnly) return false;
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  fPendingHigh = 0;
  std::u16string text = text16();
  size_t at = text_units::snap(text, fPosition);
  if (at == 0) return false;
  // A surrogate pair counts as 2 units and is deleted whole, so the text never keeps one half.
  int n = text_units::unitsBefore(text, at);
  text.erase(at - size_t(n), size_t(n));
  storeEdited(text, int(at) - n);
  return true;
}

bool SkTextView::insertChar(int code) {
  if (fReadOnly) return false;
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  // Takes one UTF-16 unit per call, so a character beyond 0xFFFF needs two: U+1F600 arrives as
  // 0xD83D, which is kept back, and then 0xDE00, which inserts both.
  auto unit = char16_t(code & 0xFFFF);
  // The first half of a pair waits for its partner, so the text never
  // holds half a character and the caret never sits inside one.
  if (text_units::isHigh(unit)) {
    fPendingHigh = unit;
    // Still an edit: the caret is clamped as before any other (the text
    // may have been replaced under it).
    fPosition = int(text_units::snap(text16(), fPosition));
    return true;
  }
  std::u16string inserted;
  if (text_units::isLow(unit)) {
    // A second half without a first becomes the replacement character. Likewise, a waiting first
    // half followed by an ordinary "A" gives U+FFFD and then "A".
    inserted = fPendingHigh ? std::u16string{fPendingHigh, unit} : std::u16string(1, u'\uFFFD');
  } else {
    if (fPendingHigh) inserted = u"\uFFFD";
    inserted += unit;
  }
  fPendingHigh = 0;
  std::u16string text = text16();
  size_t at = text_units::snap(text, fPosition);
  text.insert(at, inserted);
  storeEdited(text, int(at + inserted.size()));
  return moveCursor(0);
}

bool SkTextView::replaceChar(int code) {
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  fPendingHigh = 0;
  std::u16string text = text16();
  size_t at = text_units::snap(text, fPosition);
  // Unlike insertChar this takes a whole code point in one call, and the replacement may have
  // another number of units than the character it replaces. Position, line and column of the caret
  // stay as they are.
  std::string encoded = text_units::encode(uint32_t(code));
  std::u16string with = text_units::fromUtf8(encoded.data(), encoded.size());
  text.replace(at, size_t(text_units::unitsAt(text, at)), with);
  setTextString(text_units::toUtf8(text));
  return moveCursor(0);
}

// ---- events, blink and drawing ----

bool SkTextView::handleEvent(const SkEvent& event) {
  if (!fReadOnly && event.hasType(kClickEventType)) {
    SkPoint point;
    // Both coordinates must be present; otherwise, or if the point hits no caret place, the click
    // goes on to the base class.
    if (event.findScalar("x", &point.fX) && event.findScalar("y", &point.fY)) {
      int line = 0, column = 0;
      SkRect r;
      int answer = fTextBox.locateCursor(&line, &column, &r, &point);
      if (answer >= 0) {
        sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
        fPendingHigh = 0;
        fLine = line;
        fColumn = column;
        fPosition = answer;
        notifyCursorChanged();
        // Recomputed only after the handler has run, so the cached rectangle matches the caret's
        // final place.
        cursorRect(&r, true);
        invalidateAll();
        return true;
      }
    }
  }
  return SkView::handleEvent(event);
}

int SkTextView::process() {
  if (!fReadOnly && hasFocus()) {
    uint32_t now = nowMs();
    // The unsigned difference stays right across a wrap of the clock: from 0xFFFFFFFB to 5 it is
    // 10.
    if (uint32_t(now - fLastBlink) > kBlinkMs) {
      fCaretVisible = !fCaretVisible;
      fLastBlink = now;
      // Only the caret's own area is repainted, grown by 1 pixel for the width of its stroke.
      SkRect r = outset(fCaretRect, 1);
      invalidate(&r, false);
    }
  }
  return SkView::process();
}

void SkTextView::drawContent(ViewCanvas& canvas) {
  SkView::drawContent(canvas);
  fTextBox.draw(&canvas.sk());
  // Drawn after the text so that the caret lies on top of it.
  if (!fReadOnly && fCaretVisible && hasFocus()) drawCaret(canvas);
}

void SkTextView::drawCaret(ViewCanvas& canvas) {
  SkRect r;
  if (cursorRect(&r, false) < 0) return;
  if (scriptObject.is_set()) {
    nolvek_vm* vm = scriptObject.vm;
    nolvek_value fn = nolvek::fetch_prop_by_name(vm, scriptObject.get(), "onDrawCursor");
    // A script handler replaces the built-in caret entirely. It gets a canvas, or null if none can
    // be made, and the rectangle rounded to whole pixels.
    if (fn && nolvek::value_is_function(fn)) {
      GraphicsModule* group = GraphicsModule::of(vm);
      canvas_event open(&canvas.sk());
      nolvek_value args[5] = {group ? group->newCanvas(&canvas.sk()) : nolvek::make_null(),
                              nolvek::make_int(SkScalarRoundToInt(r.fLeft)),
                              nolvek::make_int(SkScalarRoundToInt(r.fTop)),
                              nolvek::make_int(SkScalarRoundToInt(r.fRight)),
                              nolvek::make_int(SkScalarRoundToInt(r.fBottom))};
      if (!args[0]) args[0] = nolvek::make_null();
      // The handler may save the canvas state without restoring it; returning to this depth keeps
      // its clips and transforms out of later drawing.
      int depth = canvas.saveCount();
      callHandler("onDrawCursor", args, 5, nullptr);
      canvas.restoreToCount(depth);
      return;
    }
  }
  SkPaint line;
  line.setColor(0xFF000000);
  line.setStyle(SkPaint::kStroke_Style);
  line.setStrokeWidth(2);
  canvas.sk().drawLine(r.fRight, r.fTop, r.fRight, r.fBottom, line);
}
