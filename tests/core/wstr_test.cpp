/*
 * Checks the wide string, whose copies share one block of text until one of them is written to.
 * Several tests compare c_str pointers, since an equal address shows that the block is shared and
 * not merely equal in content. The others fix how negative, oversized and empty arguments are
 * treated by searching, cutting, replacing and formatting.
 */
#include "core/wstr.h"

#include <gtest/gtest.h>

#include "core/char16.h"

namespace qvtest {

using tool::wstring;

namespace {

TEST(Wstring, EmptyStringsShareOneBlock) {
  wstring a, b(u""), c(static_cast<const char16_t*>(nullptr)), d(u"xy", 0);
  EXPECT_EQ(a.c_str(), b.c_str());
  EXPECT_EQ(a.c_str(), c.c_str());
  EXPECT_EQ(a.c_str(), d.c_str());
  EXPECT_EQ(a.length(), 0);
  EXPECT_EQ(a.c_str()[0], 0);
}

TEST(Wstring, CopiesShareUntilWritten) {
  wstring a(u"abcdef");
  wstring b = a;
  EXPECT_EQ(a.c_str(), b.c_str());
  // Asking for the writable buffer gives b a block of its own first; without that the write would
  // show in a as well.
  b.buffer()[0] = u'X';
  EXPECT_EQ(a, u"abcdef");
  EXPECT_EQ(b, u"Xbcdef");
  wstring c = a;
  c.replace(u'a', u'z');
  EXPECT_EQ(a, u"abcdef");
  wstring d = a;
  d.replace(u"XY", 0, 2);  // same length, but shared: a new block
  EXPECT_EQ(a, u"abcdef");
  EXPECT_EQ(d, u"XYcdef");
  // Assigning a string to itself must not release the block it is about to take over.
  d = d;
  EXPECT_EQ(d, u"XYcdef");
}

TEST(Wstring, AllocKeepsAnUnsharedBlockOfTheSameLength) {
  wstring a(u"abc");
  const char16_t* before = a.c_str();
  EXPECT_EQ(a.alloc(3), before);
  wstring b = a;
  // The block is now shared with b, so even the same length needs a new one, or filling it would
  // change b.
  EXPECT_NE(a.alloc(3), before);
  EXPECT_EQ(b, u"abc");
  a.alloc(0);
  EXPECT_TRUE(a.is_empty());
}

TEST(Wstring, NarrowTextWidensEachByte) {
  wstring w("\xE9\x41");
  ASSERT_EQ(w.length(), 2);
  EXPECT_EQ(w[0], 0x00E9);
  EXPECT_EQ(w[1], 0x0041);
  EXPECT_EQ(wstring("abcdef", 3), u"abc");
  // A zero unit ends the text even though the count goes on past it.
  EXPECT_EQ(wstring("ab\0cd", 5), u"ab");
  EXPECT_EQ(wstring(tool::string("\xFF")), u"\u00FF");
}

TEST(Wstring, Utf8RoundTrip) {
  // The count is in bytes: 3 for the mark, which is dropped, 3 for "caf", 2 for the accented
  // letter, 1 for the space and 4 for the last character.
  wstring w = wstring::from_utf8("\xEF\xBB\xBF" "caf\xC3\xA9 \xF0\x9F\x98\x80", 13);
  EXPECT_EQ(w, u"caf\u00E9 \U0001F600");
  // The pair is written as two three-byte halves, and from_utf8 joins them again on the next line.
  EXPECT_EQ(w.utf8(), "caf\xC3\xA9 \xED\xA0\xBD\xED\xB8\x80");
  EXPECT_EQ(wstring::from_utf8(w.utf8().c_str(), w.utf8().length()), w);
  // Here a count of 0 means no text, unlike in wide_from_utf8, where it means up to the
  // terminating zero.
  EXPECT_TRUE(wstring::from_utf8("abc", 0).is_empty());
}

TEST(Wstring, Concatenation) {
  wstring a(u"ab");
  wstring empty;
  // Adding an empty string on either side hands back the same block instead of copying it.
  EXPECT_EQ((a + empty).c_str(), a.c_str());
  EXPECT_EQ((empty + a).c_str(), a.c_str());
  EXPECT_EQ((u"" + a).c_str(), a.c_str());
  EXPECT_EQ(a + u"cd", u"abcd");
  EXPECT_EQ(u"<" + a, u"<ab");
  EXPECT_EQ(a + u'!', u"ab!");
  // The source is the string's own block, so it must stay readable until the copy is done.
  a += a;
  a += u"x";
  a += u'y';
  EXPECT_EQ(a, u"ababxy");
}

TEST(Wstring, Ordering) {
  EXPECT_TRUE(wstring(u"ab") < wstring(u"abc"));
  EXPECT_FALSE(wstring(u"abc") < wstring(u"ab"));
  // Units compare as unsigned values; as a signed number 0xFFFF would be -1 and come first.
  EXPECT_TRUE(wstring(u"a\u00E9") < wstring(u"a\uFFFF"));
  EXPECT_FALSE(wstring(u"x") < wstring(u"x"));
}

TEST(Wstring, Searches) {
  wstring abc(u"abc");
  EXPECT_EQ(abc.index_of(u'c', -1), 2);
  EXPECT_EQ(abc.index_of(u'a', 1), -1);
  EXPECT_EQ(abc.index_of(u'a', 3), -1);
  // The terminating zero is not part of the text and is not found.
  EXPECT_EQ(abc.index_of(u'\0'), -1);
  EXPECT_EQ(abc.index_of(u"bc"), 1);
  EXPECT_EQ(abc.index_of(u"", 2), 2);
  EXPECT_EQ(abc.index_of(wstring(u"c"), -2), 2);
  EXPECT_EQ(wstring(u"abca").last_index_of(u'a', -1), 3);
  wstring abxab(u"abxab");
  EXPECT_EQ(abxab.last_index_of(u"ab", -1), 3);
  EXPECT_EQ(abxab.last_index_of(u"ab", 2), 0);
  EXPECT_EQ(abxab.last_index_of(u"", 4), 0);
  EXPECT_FALSE(abc.starts_with(u""));
  EXPECT_FALSE(abc.ends_with(u""));
  EXPECT_FALSE(abc.starts_with(u"abcd"));
  EXPECT_TRUE(abc.starts_with(u"ab"));
  EXPECT_TRUE(abc.ends_with(u"bc"));
}

TEST(Wstring, SubstrRanges) {
  wstring s(u"abcdef");
  // A negative start counts from the end, 6 - 3 = 3, and a length of -1 takes the rest.
  EXPECT_EQ(s.substr(-3, -1), u"def");
  // A length that runs past the end gives an empty string, not the shorter piece.
  EXPECT_TRUE(s.substr(2, 10).is_empty());
  EXPECT_TRUE(s.substr(6, 0).is_empty());
  EXPECT_EQ(s.substr(1, 2), u"bc");
}

TEST(Wstring, InsertAndReplace) {
  // Position -1 lies before the last unit, 3 - 1 = 2. Positions beyond either end are moved to
  // that end.
  EXPECT_EQ(wstring(u"abc").insert(u"X", -1), u"abXc");
  EXPECT_EQ(wstring(u"abc").insert(u"X", 99), u"abcX");
  EXPECT_EQ(wstring(u"abc").insert(u"X", -99), u"Xabc");
  EXPECT_EQ(wstring(u"abc").insert(u"", 1), u"abc");
  struct {
    const char16_t* text;
    // A negative n removes everything up to the end. A start of -2 is 6 - 2 = 4, so one unit, 'e',
    // is replaced.
    int start, n;
    const char16_t* want;
  } cases[] = {
      {u"XY", 1, 1, u"aXYcdef"}, {u"", 1, -1, u"a"},     {u"Z", -2, 1, u"abcdZf"},
      {u"Q", 4, 99, u"abcdQ"},   {u"Q", 99, 1, u"abcdefQ"}, {u"Q", -99, 2, u"Qcdef"},
      {u"xyz", 0, 3, u"xyzdef"},
  };
  for (auto& c : cases) {
    wstring s(u"abcdef");
    EXPECT_EQ(s.replace(c.text, c.start, c.n), c.want) << c.start << "," << c.n;
  }
  wstring self(u"abcdef");
  // The 'c' gives way to the whole old text: "ab", "abcdef", "def".
  self.replace(self.as_slice(), 2, 1);  // its own units
  EXPECT_EQ(self, u"ababcdefdef");
}

TEST(Wstring, ReplaceAll) {
  wstring s(u"aaaa");
  // Matches are taken from left to right without overlap, at 0 and 2, though "aa" also occurs at
  // 1.
  EXPECT_EQ(s.replace_all(u"aa", u"b"), 2);
  EXPECT_EQ(s, u"bb");
  EXPECT_EQ(s.replace_all(u"", u"x"), 0);
  EXPECT_EQ(s, u"bb");
  EXPECT_EQ(s.replace_all(u"q", u"x"), 0);
  wstring t(u"a.b.c");
  EXPECT_EQ(t.replace_all(u".", u"::"), 2);
  EXPECT_EQ(t, u"a::b::c");
  wstring u(u"xx");
  EXPECT_EQ(u.replace_all(u"x", u""), 2);
  EXPECT_TRUE(u.is_empty());
}

TEST(Wstring, Trim) {
  EXPECT_EQ(wstring(u" \t\r\n abc \u3000\u00A0").trim(), u"abc");
  EXPECT_TRUE(wstring(u" \u2028\u2029 ").trim().is_empty());
  EXPECT_EQ(wstring(u"a b").trim(), u"a b");
  EXPECT_FALSE(tool::is_space(u'x'));
  // The zero-width space does not count as a space, so trim leaves it.
  EXPECT_FALSE(tool::is_space(u'\u200B'));
}

TEST(Wstring, AssignmentForms) {
  wstring s;
  s = u'q';
  EXPECT_EQ(s, u"q");
  s = u"longer text";
  EXPECT_EQ(s, u"longer text");
  s = static_cast<const char16_t*>(nullptr);
  EXPECT_TRUE(s.is_empty());
  s.clear();
  EXPECT_EQ(s.length(), 0);
}

}  // namespace

namespace {

TEST(Wstring, CaseMappingDetachesAndMapsEveryUnit) {
  wstring a(u"Ab\u00C9\u0391z");
  wstring b = a;
  b.to_upper();
  EXPECT_EQ(b, u"AB\u00C9\u0391Z");
  EXPECT_EQ(a, u"Ab\u00C9\u0391z");
  b.to_lower();
  EXPECT_EQ(b, u"ab\u00E9\u03B1z");
  char16_t text[] = u"xY";
  tool::to_upper(tool::slice<char16_t>(text, 2));
  EXPECT_EQ(std::u16string(text), u"XY");
  // The slice covers only the first unit, so the 'Y' stays upper case.
  tool::to_lower(tool::slice<char16_t>(text, 1));
  EXPECT_EQ(std::u16string(text), u"xY");
}

TEST(Wstring, FormatKeepsAtMost2047Units) {
  EXPECT_EQ(wstring::format(u"%d:%s", 7, u"seven"), u"7:seven");
  std::u16string big(3000, u'w');
  wstring f = wstring::format(u"%s", big.c_str());
  // Longer output is cut, not refused: 3000 units become 2047.
  EXPECT_EQ(f.length(), 2047);
  wstring p(u"old");
  p.printf(u"%s", big.c_str());
  EXPECT_EQ(p.length(), 2047);
  // An empty format empties the string and does not leave the old text.
  p.printf(u"");
  EXPECT_TRUE(p.is_empty());
  p.printf(u"%c%d", u'n', 5);
  EXPECT_EQ(p, u"n5");
}

}  // namespace

namespace {

TEST(Wstring, LikeMatchesTheWholeText) {
  // The pattern must cover the text to its end, so a trailing ".bak" fails. In the narrow form "#"
  // accepts the digit 1 but not the letter b.
  EXPECT_TRUE(wstring(u"report.txt").like(u"*.txt"));
  EXPECT_FALSE(wstring(u"report.txt.bak").like(u"*.txt"));
  EXPECT_TRUE(tool::string("a1c").like("a#c"));
  EXPECT_FALSE(tool::string("abc").like("a#c"));
}

}  // namespace

}  // namespace qvtest
