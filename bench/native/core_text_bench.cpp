// Glob, case mapping, sorting, name interning and number parsing.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/glob.h"
#include "core/number_parse.h"
#include "core/sort.h"
#include "core/symbol_table.h"
#include "core/unicase.h"

namespace {

// A set after a star is tried again at every position of the text.
void BM_GlobSetAfterStar(benchmark::State& state) {
  // Every character satisfies the set but no x follows anywhere, so no position can complete the
  // match and the scan runs through the whole text.
  std::u16string text(100000, u'a');
  for (auto _ : state)
    benchmark::DoNotOptimize(tool::match_index(tool::slice<char16_t>(text.data(), int(text.size())), u"*[a-z]x"));
}
BENCHMARK(BM_GlobSetAfterStar);

void BM_GlobLiteralAfterStar(benchmark::State& state) {
  std::u16string text(100000, u'a');
  // The literal occurs once, in the last four of 100004 characters, so the star has to cover all
  // the rest first.
  text += u".dll";
  for (auto _ : state)
    benchmark::DoNotOptimize(tool::match_index(tool::slice<char16_t>(text.data(), int(text.size())), u"*.dll"));
}
BENCHMARK(BM_GlobLiteralAfterStar);

void to_upper_text(benchmark::State& state, char16_t first, int span) {
  std::u16string text(1 << 20, u' ');
  // Cycles through span consecutive code units: with first = 'a' and span = 26, index 27 holds
  // 'b'.
  for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(first + i % unsigned(span));
  for (auto _ : state) {
    for (auto& c : text) c = tool::to_upper(c);
    // Makes the compiler treat the text as read here, so the stores above cannot be dropped.
    benchmark::ClobberMemory();
  }
  // Each UTF-16 unit counts as two bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()) * 2);
}
void BM_ToUpperAscii1M(benchmark::State& state) { to_upper_text(state, u'a', 26); }
// U+0430 to U+044F are the 32 basic lowercase Cyrillic letters.
void BM_ToUpperCyrillic1M(benchmark::State& state) { to_upper_text(state, 0x0430, 32); }
BENCHMARK(BM_ToUpperAscii1M);
BENCHMARK(BM_ToUpperCyrillic1M);

void BM_SortInts(benchmark::State& state) {
  // A fixed seed gives the same numbers on every run, so timings stay comparable.
  std::mt19937 rng(1);
  std::vector<int> base(size_t(state.range(0)));
  for (auto& x : base) x = int(rng());
  for (auto _ : state) {
    // The sort works in place, so each iteration needs a fresh unsorted copy; the timer is paused
    // to keep the copying out of the result.
    state.PauseTiming();
    std::vector<int> v = base;
    state.ResumeTiming();
    tool::sort(v.data(), int(v.size()), [](int a, int b) { return a < b; });
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_SortInts)->Arg(100000)->Arg(1000000);

void BM_SymbolIntern(benchmark::State& state) {
  std::vector<std::string> names;
  // The multiplier keeps the numbers distinct and spreads them out; the largest, 9999 * 7919 =
  // 79182081, fits an int.
  for (int i = 0; i < 10000; ++i) names.push_back("member_name_" + std::to_string(i * 7919));
  tool::symbol_table table;
  // All names are interned once before timing, so the loop measures finding names that are already
  // present, not adding them.
  for (auto& n : names) table.intern(n.c_str());
  for (auto _ : state)
    for (auto& n : names) benchmark::DoNotOptimize(table.intern(n.c_str()));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK(BM_SymbolIntern);

void BM_ParseDouble(benchmark::State& state) {
  const char16_t* texts[] = {u"3.14159", u"-12.5e2", u"1e-7", u"123456789.125", u"0.000001"};
  for (auto _ : state)
    for (auto t : texts) benchmark::DoNotOptimize(tool::parse_double(t));
  // Five is the number of entries in texts and must change with it.
  state.SetItemsProcessed(int64_t(state.iterations()) * 5);
}
BENCHMARK(BM_ParseDouble);

}  // namespace
