// Calendar fields of many instants (the path of every Date getter), ISO
// parsing, URL combination and tokenizing a large markup document.
#include <benchmark/benchmark.h>

#include <string>

#include "core/date_time.h"
#include "core/markup.h"
#include "core/url.h"

namespace {

// Times core date, URL and markup routines, with each timed iteration running a large batch.
// Inputs are fixed and made before the loop, and results go to DoNotOptimize so that the work is
// not discarded. The markup benchmark feeds its document to the scanner through text_source, one
// character at a time, and counts tokens until the scanner stops returning a positive value.
void BM_DateLocalFields(benchmark::State& state) {
  tool::int64 start = tool::date_time(2012, 6, 1).value;
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < 1'000'000; ++i) {
      // Each step lands on another instant, so no conversion repeats the one before. The offset
      // reaches about 7.8e15, far beyond 32 bits.
      tool::date_time t(start + tool::int64(i) * 7'777'777'777);
      t.to_local();
      sum += t.get_parts().day;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_DateLocalFields)->Unit(benchmark::kMillisecond);

void BM_DateParseIso(benchmark::State& state) {
  for (auto _ : state) {
    int flags = 0;
    for (int i = 0; i < 100'000; ++i) benchmark::DoNotOptimize(tool::date_time::parse_iso("2012-06-01T10:30:15+02:00", flags));
  }
}
BENCHMARK(BM_DateParseIso)->Unit(benchmark::kMillisecond);

void BM_CombineUrl(benchmark::State& state) {
  tool::string base("http://host:8080/a/b/c/page.html");
  // Under the usual rules for relative URLs this resolves to the path /a/img/p.png with the query
  // q=1, so both dot forms and climbing are exercised.
  tool::string rel("../../img/./x/../p.png?q=1");
  for (auto _ : state)
    for (int i = 0; i < 100'000; ++i) benchmark::DoNotOptimize(tool::combine_url(base, rel));
}
BENCHMARK(BM_CombineUrl)->Unit(benchmark::kMillisecond);

class text_source : public tool::markup::instream<char16_t> {
 public:
  explicit text_source(const std::u16string& text) : text_(text) {}
  // Past the end it keeps returning 0, since pos_ stops at the text's size.
  char16_t get_char() override { return pos_ < text_.size() ? text_[pos_++] : 0; }

 private:
  // Held by reference, so the string must outlive the source.
  const std::u16string& text_;
  size_t pos_ = 0;
};

void BM_MarkupTokens(benchmark::State& state) {
  std::u16string doc;
  for (int i = 0; i < 20'000; ++i)
    doc += u"<item id='n42' class=big>Some text &amp; more text<!-- note --><b>bold</b></item>\n";
  for (auto _ : state) {
    // The source only moves forward, so each iteration needs a new one, with a new scanner over
    // it, to read the document from its start.
    text_source in(doc);
    tool::markup::scanner s(in);
    int n = 0;
    while (s.get_token(state.range(0) != 0) > 0) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_MarkupTokens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
