// The printf engine: many small formats into a buffer and into a sink.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <string>

#include "core/printf.h"

namespace {

// Times a million small formats per iteration, once into a fixed char buffer and once through a
// sink that takes the output a character at a time and appends it to a string. Both format an
// integer, a two-decimal number and a short word, so the two paths can be compared. The variadic
// to_sink packs its arguments into the va_list that vprintf takes.
class memory_sink : public tool::printf_output_stream {
public:
  bool put(int ch) override {
    text.push_back(static_cast<char16_t>(ch));
    return true;
  }
  std::u16string text;
};

int to_sink(tool::printf_output_stream& sink, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = tool::vprintf(sink, format, args);
  va_end(args);
  return n;
}

void BM_PrintfIntoBuffer(benchmark::State& state) {
  // The longest result, "999999|249999.75|label", is 22 characters, so nothing is cut off.
  char buffer[256];
  for (auto _ : state) {
    for (int i = 0; i < 1000000; ++i)
      tool::snprintf(buffer, sizeof buffer, "%d|%.2f|%s", i, i * 0.25, "label");
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_PrintfIntoBuffer)->Unit(benchmark::kMillisecond);

void BM_PrintfIntoSink(benchmark::State& state) {
  memory_sink sink;
  for (auto _ : state) {
    // Without this the string would grow by a million results on every iteration.
    sink.text.clear();
    for (int i = 0; i < 1000000; ++i) to_sink(sink, u"%d|%.2f|%s", i, i * 0.25, u"label");
    benchmark::DoNotOptimize(sink.text.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_PrintfIntoSink)->Unit(benchmark::kMillisecond);

}  // namespace
