// A page of wrapped text (about 3 KB of prose in a 240 x 320 box at 12 px):
// breaking it into lines, drawing the page, and the caret work of a text
// view over it (one caret key, one inserted character).
#include <benchmark/benchmark.h>

#include <string>

#include "graphics/font_host.h"
#include "graphics/font_strike.h"
#include "graphics/sk_canvas.h"
#include "graphics/sk_wrapped_text.h"
#include "views/key_names.h"
#include "views/sk_text_view.h"

namespace {

// Times text layout over one page of prose at three levels: counting the wrapped lines, drawing a
// wrapped box into a bitmap, and moving and typing in a text view. Each benchmark calls useFonts
// first, so the font host is configured before any text is measured. The page, the paint and the
// view are prepared outside the timed loops.
constexpr int kWidth = 240, kHeight = 320;

// The sentence is 85 characters with its trailing space, so 36 copies are needed to pass 3000,
// giving 3060.
std::string page() {
  std::string text;
  const char* sentence = "The quick brown fox jumps over the lazy dog, then rests in the shade of a tall tree. ";
  while (text.size() < 3000) text += sentence;
  return text;
}

void useFonts() { configureFontHost(font_sources{{kSystemFontFolder}, {}, kDefaultFontList, nullptr, {}}); }

void BM_WrappedTextLayout(benchmark::State& state) {
  useFonts();
  std::string text = page();
  SkPaint paint;
  paint.setAntiAlias(state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(SkWrappedText::countLinesIn(text.data(), text.size(), paint, kWidth));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WrappedTextLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WrappedTextPage(benchmark::State& state) {
  useFonts();
  std::string text = page();
  SkPaint paint;
  paint.setAntiAlias(state.range(0) != 0);
  SkBitmap frame;
  frame.setConfig(SkBitmap::kARGB_8888_Config, kWidth, kHeight);
  frame.allocPixels();
  SkWrappedText box;
  box.setBox(0, 0, kWidth, kHeight);
  box.setVerticalAlign(SkWrappedText::kCenter_Align);
  // The paint is passed by address; being declared before the box, it outlives it.
  box.setText(text.data(), text.size(), &paint);
  for (auto _ : state) {
    // Each iteration starts from a white page; otherwise the text would be blended over that of
    // the previous one.
    frame.eraseColor(0xFFFFFFFF);
    SkCanvas canvas(frame);
    box.draw(&canvas);
  }
}
BENCHMARK(BM_WrappedTextPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TextViewCaretKeyAndInsert(benchmark::State& state) {
  useFonts();
  SkTextView view;
  view.setReadOnly(false);
  view.setSize(kWidth, kHeight);
  view.setText(page().c_str());
  view.moveCursor(key_codes::down);
  for (auto _ : state) {
    view.moveCursor(key_codes::right);
    // The inserted character is taken out again right after, so the text keeps its length across
    // iterations while the caret key moves the position on.
    view.insertChar('x');
    view.backspace();
  }
}
BENCHMARK(BM_TextViewCaretKeyAndInsert)->Unit(benchmark::kMicrosecond);

}  // namespace
