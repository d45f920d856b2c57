// Regular expressions over a 1 MB text: a global replace, a split and a
// search with a long alternation, each driven as the script side drives
// the regexp object.
#include <benchmark/benchmark.h>

#include <string>

#include "core/array.h"
#include "core/regexp.h"

namespace {

// Times the regexp object over texts of 1048576 UTF-16 units made by repeating a short piece. The
// replace walks from match to match with exec, while the split and the alternation collect all
// matches with exec_all and then read them by index. Texts and expressions are built before the
// timed loops.
constexpr int text_units = 1 << 20;

// Appends whole pieces until the size is reached, then cuts to the exact length, so the text may
// end inside a piece: the 24-unit banana piece leaves 16 units, "banana bread and".
tool::wstring make_text(const std::u16string& piece) {
  std::u16string s;
  while (s.size() < size_t(text_units)) s += piece;
  s.resize(size_t(text_units));
  return tool::wstring(s.c_str(), int(s.size()));
}

// Returns the length of the result.
int replace_all(tool::regexp& r, const tool::wstring& text, tool::slice<char16_t> tmpl) {
  tool::array<char16_t> out;
  // Doubling is enough here: each of the 7 a's in a 24-unit piece grows from one unit to three,
  // making 38 units.
  out.set_size(text.length() * 2);  // room for the result, as a string stream would have
  out.set_size(0);
  int copied = 0;
  // The first call takes the text and starts the search; calls without an argument go on to the
  // next match.
  for (bool ok = r.exec(text); ok; ok = r.exec()) {
    out.push(text.c_str() + copied, r.match_start(0) - copied);
    tool::wstring sub = r.substitute(tmpl);
    out.push(sub.c_str(), sub.length());
    copied = r.match_end(0);
  }
  // Copies what follows the last match, or the whole text when nothing matched.
  out.push(text.c_str() + copied, text.length() - copied);
  return out.size();
}

void BM_RegexGlobalReplaceA(benchmark::State& state) {
  tool::wstring text = make_text(u"banana bread and a cat, ");
  tool::regexp r(u"a", false, true);
  // In the template $& stands for the matched text, so each a becomes [a].
  for (auto _ : state) benchmark::DoNotOptimize(replace_all(r, text, tool::slice<char16_t>(u"[$&]")));
  state.SetBytesProcessed(int64_t(state.iterations()) * text_units * 2);
}
BENCHMARK(BM_RegexGlobalReplaceA)->Unit(benchmark::kMillisecond);

void BM_RegexSplitComma(benchmark::State& state) {
  tool::wstring text = make_text(u"alpha,beta,,gamma delta,");
  tool::regexp r(u",", false, true);
  for (auto _ : state) {
    r.exec_all(text);
    int pieces = 0, from = 0;
    for (int i = 0; i < r.match_count(); ++i) {
      tool::wstring piece(text.c_str() + from, r.match_start(i) - from);
      // True for every piece, so empty ones count too, such as the one between the two commas
      // after beta.
      pieces += piece.length() >= 0;
      from = r.match_end(i);
    }
    benchmark::DoNotOptimize(pieces);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text_units * 2);
}
BENCHMARK(BM_RegexSplitComma)->Unit(benchmark::kMillisecond);

void BM_RegexAlternation60(benchmark::State& state) {
  std::u16string pattern;
  // Makes 60 alternatives from wordaa (i = 0) through wordba (i = 26) to wordch (i = 59). The
  // text's wordbx and wordcg are numbers 49 and 58, so they sit late in the list, while its bare
  // "word" shares the prefix and then fails.
  for (int i = 0; i < 60; ++i) {
    if (i) pattern += u"|";
    pattern += u"word";
    pattern += char16_t(u'a' + i / 26);
    pattern += char16_t(u'a' + i % 26);
  }
  tool::wstring text = make_text(u"some text with wordbx and wordcg in it, and a word or two. ");
  tool::regexp r(pattern.c_str(), false, true);
  for (auto _ : state) {
    r.exec_all(text);
    benchmark::DoNotOptimize(r.match_count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text_units * 2);
}
BENCHMARK(BM_RegexAlternation60)->Unit(benchmark::kMillisecond);

}  // namespace
