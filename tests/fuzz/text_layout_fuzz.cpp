// Fuzzes the text layout and the caret: text of any bytes broken into lines
// at a box width the input picks (tiny, huge, negative), the line starts,
// character counts and caret locations of every line, and a sequence of
// caret keys and edits on a text view. A line is never empty while text
// remains and never runs past the end; the caret's position stays inside
// the text and off the middle of a surrogate pair; the text stays UTF-8.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "graphics/sk_wrapped_text.h"
#include "views/sk_text_view.h"
#include "views/text_units.h"

namespace {

constexpr size_t kMaxText = 512;
constexpr size_t kMaxSteps = 48;

SkScalar width_of(const std::string& settings) {
  if (settings.size() < 2) return 100;
  static constexpr SkScalar kScales[] = {1, 0.01f, 100, 1e6f, -1, 1e30f};
  return SkScalar(uint8_t(settings[0])) * kScales[uint8_t(settings[1]) % 6];
}

void check_lines(const std::string& text, const SkPaint& paint, SkScalar width) {
  const char* p = text.data();
  const char* end = p + text.size();
  int lines = 0;
  while (p < end) {
    size_t n = SkWrappedText::breakLine(p, end, paint, width);
    if (n == 0 || n > size_t(end - p)) std::abort();
    p += n;
    ++lines;
  }
  int counted = SkWrappedText::countLinesIn(text.data(), text.size(), paint, width);
  if (width > 0 && counted != (text.empty() ? 1 : lines)) std::abort();
  if (!(width > 0) && counted != 0) std::abort();
}

// After an edit the text is well-formed and the caret inside it, never
// between the halves of a pair.
void check_edited(SkTextView& view) {
  std::u16string units = text_units::fromUtf8(view.getText().data(), view.getText().size());
  if (text_units::toUtf8(units) != view.getText()) std::abort();
  int position = view.getCursorPosition();
  if (position < 0 || size_t(position) > units.size()) std::abort();
  if (text_units::snap(units, position) != size_t(position)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parts = qv_fuzz::split(data, size, 3);
  const std::string& settings = parts[0];
  std::string text = parts[1].substr(0, kMaxText);
  const std::string& steps = parts[2];
  SkPaint paint;
  if (settings.size() > 2) paint.setTextSize(SkScalar(uint8_t(settings[2]) % 64));
  if (settings.size() > 3) paint.setTextAlign(SkPaint::Align(uint8_t(settings[3]) % 3));
  SkScalar width = width_of(settings);
  check_lines(text, paint, width);

  SkWrappedText box;
  box.setBox(0, 0, width, 200);
  box.setText(text.data(), text.size(), &paint);
  int lines = box.countLines();
  for (int line = -1; line <= std::min(lines, 40); ++line) {
    size_t length = 0;
    const char* start = box.lineStart(line, &length);
    const std::string& own = box.text();
    if (start && (start < own.data() || start + length > own.data() + own.size())) std::abort();
    box.lineCharCount(line);
    int column = 1;
    SkRect r;
    int l = line;
    box.locateCursor(&l, &column, &r, nullptr);
    SkPoint point{SkScalar(line * 7), SkScalar(line * 5)};
    box.locateCursor(&l, &column, &r, &point);
  }

  // The view holds what scripts give it: UTF-8 made from UTF-16, so the
  // input's bytes go through the same conversion, and cuts of it fall on
  // character boundaries.
  std::u16string all = text_units::fromUtf8(text.data(), text.size());
  std::string valid = text_units::toUtf8(all);
  SkTextView view;
  view.setReadOnly(false);
  view.setPaint(&paint);
  view.setSize(std::fmin(std::fabs(width), 4096), 120);
  view.setText(valid.c_str());
  for (size_t i = 0; i < steps.size() && i < kMaxSteps; ++i) {
    uint8_t s = uint8_t(steps[i]);
    switch (s % 5) {
      case 0: view.moveCursor(s / 5 % 24); break;
      case 1:
        if (view.insertChar(s < 128 ? 'a' + s % 26 : 0xD800 + (s & 0x7) * 0x100)) check_edited(view);
        break;
      case 2:
        if (view.backspace()) check_edited(view);
        break;
      case 3:
        view.replaceChar(s * 4099);
        break;
      case 4: {
        size_t cut = text_units::snap(all, int(s % (all.size() + 1)));
        view.setText(text_units::toUtf8(all.substr(0, cut)).c_str());
        break;
      }
    }
    int line, column;
    view.getCursor(&line, &column);
    SkRect r;
    view.cursorRect(&r, true);
  }
  return 0;
}
