#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/regex_engine.h"
#include "core/regex_threads.h"

namespace qvtest {

namespace re = tool::reimpl;

namespace {

struct program_deleter {
  void operator()(re::program* p) const { re::free(p); }
};
using program_ptr = std::unique_ptr<re::program, program_deleter>;

program_ptr compile(const std::u16string& pattern, bool fold = false) {
  return program_ptr(re::compile(pattern.c_str(), fold));
}

// The text is copied into a buffer of exactly its length, without a
// terminator, so that a read past its end is caught by the sanitizer.
struct found {
  int result;
  std::vector<std::pair<int, int>> spans;  // slot offsets; -1 when unset
};

found search(const std::u16string& pattern, const std::u16string& text, int slots = 4) {
  program_ptr p = compile(pattern);
  std::unique_ptr<char16_t[]> buf(new char16_t[text.size()]);
  std::copy(text.begin(), text.end(), buf.get());
  std::vector<re::match_slot> s(static_cast<size_t>(slots));
  found f;
  f.result = re::exec(p.get(), buf.get(), int(text.size()), s.data(), slots);
  for (const re::match_slot& m : s)
    f.spans.push_back({m.start ? int(m.start - buf.get()) : -1, m.end ? int(m.end - buf.get()) : -1});
  return f;
}

// "start,end" of the whole match, or "none".
std::string span_of(const std::u16string& pattern, const std::u16string& text) {
  found f = search(pattern, text, 1);
  if (f.result != 1) return "none";
  return std::to_string(f.spans[0].first) + "," + std::to_string(f.spans[0].second);
}

struct match_case {
  const char16_t* pattern;
  const char16_t* text;
  const char* span;
};

template <size_t n>
void expect_spans(const match_case (&cases)[n]) {
  for (const match_case& c : cases)
    EXPECT_EQ(span_of(c.pattern, c.text), c.span) << "pattern size " << std::u16string(c.pattern).size();
}

TEST(RegexMatch, Table) {
  const match_case cases[] = {
      {u"", u"abc", "0,0"},
      {u"a|b|c", u"a", "0,1"},
      {u"a|b|c", u"xb", "1,2"},
      {u"a|b|c", u"xxc", "2,3"},
      {u"a|b|c", u"xyz", "none"},
      {u"a|ab", u"abc", "0,2"},
      {u"ab|a", u"abc", "0,2"},
      {u"a*", u"baaa", "0,0"},
      {u"a+", u"baaa", "1,4"},
      {u"ba?c", u"xbcx", "1,3"},
      {u"ba?c", u"xbacx", "1,4"},
      {u"(a|ab)(c|bcd)", u"abcd", "0,4"},
      {u"x(a|b)*y", u"zxababby", "1,8"},
      {u"(a*)*b", u"aab", "0,3"},
      {u"(a*)+$", u"aa", "0,2"},
      {u"[-a]", u"-", "0,1"},
      {u"[-a]+", u"x-a-", "1,4"},
      {u"[]", u"abc", "none"},
      {u"[]|b", u"abc", "1,2"},
      {u"[^a]", u"\n", "none"},
      {u"[^a]", u"ab", "1,2"},
      {u"[^]", u"\nx", "1,2"},
      {u"[z-a]", u"az", "none"},
      {u"[a-cx]+", u"zzbcaxd", "2,6"},
      {u"[ca-b]+", u"abc", "0,3"},
      {u"[a\\]]+", u"x]a]", "1,4"},
      {u"[\\d]", u"1d", "1,2"},
      {u".", u"\n", "none"},
      {u".+", u"ab\ncd", "0,2"},
      {u"^b", u"a\nb", "2,3"},
      {u"a$", u"a\nb", "0,1"},
      {u"b$", u"ab", "1,2"},
      {u"^", u"", "0,0"},
      {u"$", u"abc", "3,3"},
      {u"a{2}", u"aa{2}", "1,5"},
      {u"\\(a\\)", u"(a)", "0,3"},
      {u"\\d+", u"x\u0661\u0662\u0663y", "1,4"},
      {u"\\d+", u"x0123y", "1,5"},
      {u"\\D+", u"12ab3", "2,4"},
      {u"\\s", u"\t", "none"},
      {u"\\s", u"a b", "1,2"},
      {u"\\S+", u"\t\r\n", "0,3"},
      {u"\\x", u"abc", "none"},
      {u"\\X+", u"ab\n", "0,3"},
      {u"\\a+", u"1\u00e9t\u00e92", "1,4"},
      {u"\\u\\l", u"aBcD", "1,3"},
      {u"\\n", u"a,b", "1,2"},
      {u"\\q", u"aqb", "1,2"},
      {u"\\.", u"a.", "1,2"},
      {u"a.b", u"a\U0001F600b", "0,4"},
      {u"\U0001F600+", u"x\U0001F600\U0001F600", "1,5"},
      {u"[\U0001F600]", u"x\U0001F600", "1,3"},
      {u"[^\U0001F600]", u"\U0001F600a", "2,3"},
      {u"ab", u"aab", "1,3"},
  };
  expect_spans(cases);
}

// Searches skip to where one of a pattern's possible first characters
// stands; every way into the pattern must be covered.
TEST(RegexMatch, SkipsToPossibleFirstCharacters) {
  const match_case cases[] = {
      {u"(a|b)c", u"xxbc", "2,4"},
      {u"a*b", u"xxb", "2,3"},
      {u"a*b", u"xaab", "1,4"},
      {u"(ab|cd)+e", u"zcdabe", "1,6"},
      {u"a?b", u"xb", "1,2"},
      {u"(a|b|c|d|e|f|g|h|i)z", u"xxiz", "2,4"},
      {u"\uFF21b", u"x\uFF21b", "1,3"},
      {u"\U0001F600|b", u"x\U0001F600", "1,3"},
      {u"x*", u"abc", "0,0"},
      {u"(a|\\d)b", u"x5b", "1,3"},
      {u"b|^a", u"ca\nab", "3,4"},
      {u"[0-9]+", u"ab123cd", "2,5"},
      {u"[a-c]x|\u00E9y", u"zzz\u00E9y", "3,5"},
      {u"[\u0400-\u04FF]+", u"ab\u0416\u0417c", "2,4"},
      {u"[x\U0001F600-\U0001F64F]", u"ab\U0001F601", "2,4"},
      {u"[x\U0001F600-\U0001F64F]", u"ab\U0001F680", "none"},
      {u"[^0-9]x", u"1ax", "1,3"},
      {u"[0-9]", u"abc", "none"},
  };
  expect_spans(cases);
}

// More first characters than the start set keeps: the search looks at
// every place instead, and still finds the match.
TEST(RegexMatch, ManyFirstCharactersStillMatch) {
  std::u16string pattern;
  for (char16_t c = 0x100; c < 0x100 + 2 * 70; c += 2) pattern += (pattern.empty() ? u"" : u"|") + std::u16string(1, c);
  EXPECT_EQ(span_of(pattern, u"ab\u0100"), "2,3");
  EXPECT_EQ(span_of(pattern, u"ab\u0188"), "2,3");
  EXPECT_EQ(span_of(pattern, u"ab\u0101"), "none");
}

// A thread that an alternation moves to an earlier start after its place
// was already taken in a step must go on from there with that start:
// otherwise the leftmost-longest match is lost to a later, shorter one.
TEST(RegexMatch, EarlierStartReachedLateStillWins) {
  const match_case cases[] = {
      {u"b\\D+.", u"bcbxx", "0,5"},
      {u"b\\D+.", u"bcb\nxx", "0,6"},
      {u"[^b]\\D+a", u"\n1bAb a", "1,7"},
  };
  expect_spans(cases);
  // The same through the threads that record groups.
  found f = search(u"\\a([^b])+a", u"c\xD800 caa");
  ASSERT_EQ(f.result, 1);
  EXPECT_EQ(f.spans[0], std::make_pair(0, 6));
  EXPECT_EQ(f.spans[1], std::make_pair(4, 5));
}

// Searches that want the whole match alone go from a taken character
// straight to what follows it, and run a character loop without stepping
// once a match is found; line tests inside a loop are walked instead.
TEST(RegexMatch, WholeMatchQuickPathsAndTheirFallBacks) {
  const match_case cases[] = {
      {u"[0-9]+", u"ab1234cd", "2,6"},
      {u"\\d+", u"x\u0661\u0662y", "1,3"},
      {u".+", u"a\U0001F600b\nc", "0,4"},
      {u"a|ab\\d+", u"abx", "0,1"},    // the loop entered without a match of its own
      {u"a|ab\\d+", u"ab12x", "0,4"},
      {u"ab*", u"abbbc", "0,4"},
      {u"(a$|b)+", u"bba", "0,3"},      // a line test inside the loop: walked
      {u"(\n^a)+", u"x\na\na", "1,5"},
      {u"x*$", u"abxx", "2,4"},
      {u"^a*", u"aab", "0,2"},
  };
  expect_spans(cases);
}

TEST(RegexMatch, CharacterLoopStopsAtAZeroUnit) {
  const char16_t text[] = {u'a', u'b', 0, u'c'};
  program_ptr p = compile(u"a.*");
  re::match_slot s[1];
  EXPECT_EQ(re::exec(p.get(), text, 4, s, 1), 1);
  EXPECT_EQ(s[0].end - text, 2);
}

TEST(RegexMatch, GroupsAreRecorded) {
  found f = search(u"a(b)?(c)", u"xacx");
  ASSERT_EQ(f.result, 1);
  EXPECT_EQ(f.spans[0], std::make_pair(1, 3));
  EXPECT_EQ(f.spans[1], std::make_pair(-1, -1));
  EXPECT_EQ(f.spans[2], std::make_pair(2, 3));
  EXPECT_EQ(f.spans[3], std::make_pair(-1, -1));

  f = search(u"(a)|(b)", u"b");
  EXPECT_EQ(f.spans[1], std::make_pair(-1, -1));
  EXPECT_EQ(f.spans[2], std::make_pair(0, 1));
}

TEST(RegexMatch, ThirtyOneGroups) {
  std::u16string pattern, text;
  for (int i = 0; i < 31; ++i) {
    pattern += u"(.)";
    text += char16_t(u'A' + i % 26);
  }
  found f = search(pattern, text, 40);
  ASSERT_EQ(f.result, 1);
  EXPECT_EQ(f.spans[31], std::make_pair(30, 31));
  EXPECT_EQ(f.spans[32], std::make_pair(-1, -1));  // slots past 32 stay unset
}

TEST(RegexMatch, NoSlotsStillReportsTheMatch) {
  program_ptr p = compile(u"b");
  EXPECT_EQ(re::exec(p.get(), u"abc", nullptr, 0), 1);
  EXPECT_EQ(re::exec(p.get(), u"xyz", nullptr, 0), 0);
}

TEST(RegexMatch, ZeroUnitEndsTheText) {
  const char16_t text[] = {u'a', 0, u'b'};
  program_ptr p = compile(u"b");
  re::match_slot s[1];
  EXPECT_EQ(re::exec(p.get(), text, 3, s, 1), 0);
  program_ptr any = compile(u"a.*$");
  EXPECT_EQ(re::exec(any.get(), text, 3, s, 1), 1);
  EXPECT_EQ(s[0].end - text, 1);
}

// A high surrogate pairs only with a following low surrogate; at the end of
// a text or a pattern it stays a character of its own.
TEST(RegexMatch, LoneHighSurrogateAtTheEnd) {
  EXPECT_EQ(span_of(u".$", u"a\xD800"), "1,2");
  EXPECT_EQ(span_of(u"\xD800", u"a\xD800"), "1,2");
  EXPECT_EQ(span_of(u"a\xD800", u"xa\xD800"), "1,3");
  EXPECT_EQ(span_of(u"\xD800.", u"\xD800" u"b"), "0,2");
  EXPECT_EQ(span_of(u"[\xDBFF]", u"a\xDBFF"), "1,2");

  // The pattern in a buffer of exactly its length plus terminator.
  std::unique_ptr<char16_t[]> pattern(new char16_t[2]{0xD800, 0});
  program_ptr p(re::compile(pattern.get()));
  re::match_slot s[1];
  const char16_t text[] = {u'x', 0xD800};
  EXPECT_EQ(re::exec(p.get(), text, 2, s, 1), 1);
  EXPECT_EQ(s[0].start - text, 1);
}

TEST(RegexMatch, LineStartAfterEveryLineFeed) {
  EXPECT_EQ(span_of(u"^b", u"\nb"), "1,2");
  EXPECT_EQ(span_of(u"^b", u"a\n\nb"), "3,4");
  EXPECT_EQ(span_of(u"^b", u"b"), "0,1");
  EXPECT_EQ(span_of(u"^b", u"ab\nab\n"), "none");
  EXPECT_EQ(span_of(u"^$", u"a\n\nb"), "2,2");
  EXPECT_EQ(span_of(u"x|^b", u"a\nb"), "2,3");
}

TEST(RegexMatch, LongAlternationMatches) {
  std::u16string pattern, last;
  for (int i = 0; i < 60; ++i) {
    std::u16string w = u"word";
    w += char16_t(u'A' + i / 10);
    w += char16_t(u'0' + i % 10);
    if (i) pattern += u"|";
    pattern += w;
    last = w;
  }
  std::u16string text = u"some text before " + last + u" after";
  EXPECT_EQ(span_of(pattern, text), "17,23");
  EXPECT_EQ(span_of(u"(" + pattern + u")+", u"x" + last + u"wordA0"), "1,13");
  EXPECT_EQ(span_of(pattern, u"no words here"), "none");
}

TEST(RegexMatch, FoldedCompileLowersOnlyLiterals) {
  struct fold_case {
    const char16_t* pattern;
    const char16_t* text;  // already lower-cased
    bool matches;
  };
  const fold_case cases[] = {
      {u"ABC", u"xabc", true},   {u"\\D", u"12", false}, {u"\\D", u"1a", true},  {u"\\S", u" ", false},
      {u"\\Q", u"q", true},      {u"[A-C]+", u"b", true}, {u"[^A]", u"a", false}, {u"\\U", u"a", true},
      {u"\u00C9t\u00C9", u"\u00e9t\u00e9", true},
  };
  for (const fold_case& c : cases) {
    program_ptr p = compile(c.pattern, true);
    EXPECT_EQ(re::exec(p.get(), c.text, nullptr, 0), c.matches ? 1 : 0) << std::u16string(c.pattern).size();
  }
}

TEST(RegexMatch, WorkspaceIsReusedAcrossPrograms) {
  // One workspace serves programs of different sizes one after another.
  re::workspace ws;
  program_ptr big = compile(u"(a|b|c|d|e|f|g|h|i|j|k)+z");
  program_ptr small = compile(u"q");
  re::match_slot s[2];
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(re::exec(big.get(), u"xxabcz", 6, s, 2, &ws), 1);
    EXPECT_EQ(s[0].start - s[0].end, -4);
    EXPECT_EQ(s[1].end - s[1].start, 1);
    EXPECT_EQ(re::exec(small.get(), u"aq", 2, s, 2, &ws), 1);
    EXPECT_EQ(re::exec(big.get(), u"abab", 4, s, 2, &ws), 0);
  }
}

}  // namespace

}  // namespace qvtest
