/*
 * Exercises tool::regexp, the layer over the matching engine that remembers its input and its
 * place in it. A call of exec with a text starts a search sequence, exec without one goes on from
 * the remembered place, and exec_all gathers the whole matches of a text in one go. Results are
 * read back as offsets, as text or through substitute, so the order of calls matters: each search
 * replaces the matches of the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/regexp.h"

namespace qvtest {

using tool::regexp;
using tool::wstring;

namespace {

// A slice may have a null start, so an empty literal takes its place and the string constructor
// gets a real pointer.
std::u16string str(tool::slice<char16_t> s) { return std::u16string(s.start ? s.start : u"", size_t(s.length)); }
std::u16string str(const wstring& s) { return std::u16string(s.c_str(), size_t(s.length())); }

// After exec the entries are the whole match and then its groups; after exec_all there is one
// entry per match. A group that took no part shows as "-1,-1".
std::string spans(const regexp& r) {
  std::string out;
  for (int i = 0; i < r.match_count(); ++i)
    out += (i ? " " : "") + std::to_string(r.match(i).start) + "," + std::to_string(r.match(i).end);
  return out;
}

// Every match of a global search sequence, as the script side drives it.
std::string sequence(regexp& r, const char16_t* text) {
  // Only a failed exec ends the loop, so the regexp must be global: one that isn't would find its
  // first match again and again.
  std::string out;
  for (bool ok = r.exec(wstring(text)); ok; ok = r.exec()) out += "[" + spans(r) + "]";
  return out;
}

// A global replace built from exec and substitute.
std::u16string replace_all(regexp& r, const std::u16string& text, const char16_t* tmpl) {
  // The offset copied is the end of the last match. Each round adds the text between it and the
  // next match, then the filled-in template. With an empty pattern, "abc" and "-" the matches 0,0
  // 1,1 2,2 give "-", "a-", "b-" and the rest "c".
  std::u16string out;
  int copied = 0;
  // Asking global() first ends the loop after one replacement when the regexp isn't global.
  for (bool ok = r.exec(wstring(text.c_str(), int(text.size()))); ok; ok = r.global() && r.exec()) {
    out.append(text, size_t(copied), size_t(r.match_start(0) - copied));
    out += str(r.substitute(tool::slice<char16_t>(tmpl)));
    copied = r.match_end(0);
  }
  // Without a match copied is still 0 and the text comes back whole.
  return out + text.substr(size_t(copied));
}

// Case is ignored for finding the match only: offsets, match text and substitutions show "B" as it
// stands in the input, and pattern() returns what was passed in.
TEST(Regexp, IgnoreCaseReportsTheInputText) {
  regexp r(u"b", true, false);
  ASSERT_TRUE(r.exec(wstring(u"ABC")));
  EXPECT_EQ(spans(r), "1,2");
  EXPECT_EQ(str(r.match_text(0)), u"B");
  EXPECT_EQ(str(r.substitute(tool::slice<char16_t>(u"[$&]"))), u"[B]");
  EXPECT_EQ(replace_all(r, u"ABC", u"<$0>"), u"A<B>C");
  EXPECT_EQ(str(r.pattern()), u"b");
  EXPECT_EQ(str(r.input()), u"ABC");
}

// An escape's letter must keep its case, since the two cases mean opposite classes. Were \D
// lowered to \d, the first search would give 0,2 for "12" instead of 2,4 for "ab"; \S lowered to
// \s would find " 7" at 1,3.
TEST(Regexp, IgnoreCaseKeepsEscapeLetters) {
  regexp r(u"\\D+", true, false);
  ASSERT_TRUE(r.exec(wstring(u"12ab3")));
  EXPECT_EQ(spans(r), "2,4");
  regexp s(u"\\S\\d", true, false);
  ASSERT_TRUE(s.exec(wstring(u"X 7 Y8")));
  EXPECT_EQ(spans(s), "4,6");
  regexp u(u"\\U", true, false);  // not upper case: the text is lower-cased
  ASSERT_TRUE(u.exec(wstring(u"AB")));
  EXPECT_EQ(spans(u), "0,1");
  regexp x(u"A\\X", true, false);
  ASSERT_TRUE(x.exec(wstring(u"za!")));
  EXPECT_EQ(spans(x), "1,3");
}

// A group that took no part still holds its place when a later one matched, so group numbers stay
// true. With none after it, as in a(b)?c, it isn't counted, yet asking for it or for group 5 gives
// -1 or an empty text.
TEST(Regexp, UnmatchedGroupsBeforeALaterOne) {
  regexp r(u"(a)|(b)", false, false);
  ASSERT_TRUE(r.exec(wstring(u"b")));
  EXPECT_EQ(r.match_count(), 3);
  EXPECT_EQ(spans(r), "0,1 -1,-1 0,1");
  EXPECT_TRUE(r.match_text(1).is_empty());
  EXPECT_EQ(str(r.match_text(2)), u"b");

  regexp t(u"a(b)?c", false, false);
  ASSERT_TRUE(t.exec(wstring(u"xacx")));
  EXPECT_EQ(spans(t), "1,3");
  EXPECT_EQ(t.match(1).start, -1);
  EXPECT_TRUE(t.match_text(5).is_empty());
}

// The failed third search sets last_index back to 0 and drops the matches but keeps the input, so
// the next exec starts the same sequence over.
TEST(Regexp, GlobalSequence) {
  regexp r(u"a", false, true);
  EXPECT_TRUE(r.exec(wstring(u"aXa")));
  EXPECT_EQ(spans(r), "0,1");
  EXPECT_TRUE(r.exec());
  EXPECT_EQ(spans(r), "2,3");
  EXPECT_FALSE(r.exec());
  EXPECT_EQ(r.last_index(), 0);
  EXPECT_EQ(r.match_count(), 0);
  EXPECT_TRUE(r.exec());
  EXPECT_EQ(spans(r), "0,1");
}

// Without the global flag no place is remembered, and exec without a text finds 0,1 a second time.
TEST(Regexp, NonGlobalContinuesFromTheStart) {
  regexp r(u"a", false, false);
  EXPECT_TRUE(r.exec(wstring(u"aXa")));
  EXPECT_TRUE(r.exec());
  EXPECT_EQ(spans(r), "0,1");
}

// The global flag makes no difference to exec_all, and groups are left out: (o)(x)? on "oo" gives
// two entries, one for each match.
TEST(Regexp, ExecAllRecordsWholeMatches) {
  regexp r(u"o", false, false);
  EXPECT_TRUE(r.exec_all(wstring(u"foo boo")));
  EXPECT_EQ(spans(r), "1,2 2,3 5,6 6,7");
  EXPECT_EQ(r.last_index(), 0);
  regexp g(u"(o)(x)?", false, true);
  EXPECT_TRUE(g.exec_all(wstring(u"oo")));
  EXPECT_EQ(spans(g), "0,1 1,2");
  EXPECT_FALSE(g.exec_all(wstring(u"abc")));
  EXPECT_EQ(g.match_count(), 0);
}

// Every search sequence moves on after an empty match: one unit, or two
// across a surrogate pair.
TEST(Regexp, EmptyMatchesMoveOn) {
  // Nothing is reported at the very end of the text: "ab" gives 0,0 and 1,1 but no 2,2.
  regexp r(u"x*", false, true);
  EXPECT_TRUE(r.exec_all(wstring(u"ab")));
  EXPECT_EQ(spans(r), "0,0 1,1");
  EXPECT_TRUE(r.exec_all(wstring(u"\U0001F600a")));
  EXPECT_EQ(spans(r), "0,0 2,2");
  EXPECT_EQ(sequence(r, u"axxb"), "[0,0][1,3][3,3]");
  EXPECT_EQ(sequence(r, u"\U0001F600\U0001F600"), "[0,0][2,2]");

  regexp e(u"", false, true);
  EXPECT_EQ(sequence(e, u"abc"), "[0,0][1,1][2,2]");
  EXPECT_EQ(replace_all(e, u"abc", u"-"), u"-a-b-c");
}

TEST(Regexp, LineStartsInAGlobalSearch) {
  regexp r(u"^x", false, true);
  EXPECT_TRUE(r.exec_all(wstring(u"x\nx\n\nx")));
  EXPECT_EQ(spans(r), "0,1 2,3 5,6");
  // Each continuation is where the engine's text starts.
  regexp a(u"^a", false, true);
  EXPECT_EQ(sequence(a, u"aa"), "[0,1][1,2]");
}

// The engine itself finds "^" in an empty text at 0,0; regexp answers false for these patterns,
// though each can match without taking a character.
TEST(Regexp, EmptyTextNeverMatches) {
  const char16_t* patterns[] = {u"", u"a*", u"^", u"$", u"x|"};
  for (const char16_t* p : patterns) {
    regexp r(p, false, true);
    EXPECT_FALSE(r.exec(wstring()));
    EXPECT_FALSE(r.exec_all(wstring()));
  }
}

// The match is "ac" with group 1 "a" and group 2 unset. A group reference takes one digit, so $12
// is group 1 followed by "2". Unset and absent groups give nothing, $$ gives one dollar, and a
// dollar before another character or at the end is dropped.
TEST(Regexp, Substitute) {
  regexp r(u"(a)(b)?c", false, false);
  ASSERT_TRUE(r.exec(wstring(u"xacy")));
  struct sub_case {
    const char16_t* tmpl;
    const char16_t* out;
  };
  const sub_case cases[] = {
      {u"$x", u"x"},   {u"cost: $", u"cost: "}, {u"$$1", u"$1"},         {u"$12", u"a2"},
      {u"<$2>", u"<>"}, {u"$9$&$0", u"acac"},     {u"plain", u"plain"}, {u"", u""},
  };
  for (const sub_case& c : cases)
    EXPECT_EQ(str(r.substitute(tool::slice<char16_t>(c.tmpl))), c.out) << std::u16string(c.tmpl).size();
}

// A failed compile leaves no program behind, not even the earlier one: after "[a" the text "a" no
// longer matches. The object can be compiled again after an error.
TEST(Regexp, CompileErrors) {
  regexp r(u"(a", false, false);
  EXPECT_FALSE(r.has_program());
  EXPECT_EQ(str(r.error_message()), u"unmatched left paren");
  EXPECT_FALSE(r.exec(wstring(u"a")));
  EXPECT_TRUE(r.compile(u"a", false, false));
  EXPECT_TRUE(r.exec(wstring(u"a")));
  EXPECT_FALSE(r.compile(u"[a", false, false));
  EXPECT_EQ(str(r.error_message()), u"malformed '[]'");
  EXPECT_FALSE(r.exec(wstring(u"a")));
  EXPECT_EQ(r.match_count(), 0);

  regexp none;
  EXPECT_FALSE(none.has_program());
  EXPECT_FALSE(none.exec(wstring(u"a")));
  EXPECT_FALSE(none.exec_all(wstring(u"a")));
}

TEST(Regexp, LongAlternationInAGlobalReplace) {
  std::u16string pattern;
  std::vector<std::u16string> words;
  for (int i = 0; i < 60; ++i) {
    std::u16string w = u"k";
    w += char16_t(u'a' + i / 26);
    w += char16_t(u'a' + i % 26);
    words.push_back(w);
    pattern += (i ? u"|" : u"") + w;
  }
  // The text holds the last alternative, "kch", and the first, "kaa", so both ends of the
  // alternation are reached.
  regexp r(pattern.c_str(), false, true);
  EXPECT_EQ(replace_all(r, u"x " + words[59] + u" " + words[0] + u" y", u"#"), u"x # # y");
}

}  // namespace

}  // namespace qvtest
