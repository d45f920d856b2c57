/*
 * Checks tool::string, whose copies share one block of characters until one of them is written to.
 * Many tests compare block() as well as the text, since equal text alone wouldn't show whether a
 * block was shared, copied or grown.
 */
#include "core/str.h"

#include <gtest/gtest.h>

#include <string>

#include "core/wstr.h"

namespace qvtest {

using tool::string;

namespace {

// However an empty string comes about, it uses the common block; clear and set_length(0) must
// leave it there too.
TEST(String, EmptyStringsShareOneBlock) {
  string a, b(""), c(static_cast<const char*>(nullptr)), d("x", 0);
  EXPECT_EQ(a.block(), b.block());
  EXPECT_EQ(a.block(), c.block());
  EXPECT_EQ(a.block(), d.block());
  EXPECT_STREQ(a.c_str(), "");
  a.clear();
  a.set_length(0);
  EXPECT_EQ(a.block(), b.block());
}

TEST(String, CopiesShareUntilWritten) {
  using change = void (*)(string&);
  // Each entry is a different way to write. Handing out a reference or a buffer counts as one,
  // since the caller can write through it later.
  const change changes[] = {
      [](string& s) { s.at(0) = 'X'; },          [](string& s) { s.buffer()[1] = 'Y'; },
      [](string& s) { s.replace('c', 'Z'); },    [](string& s) { s.to_upper(); },
      [](string& s) { s.set_length(2); },        [](string& s) { s += "more"; },
  };
  for (change f : changes) {
    string a("abcdef");
    string b = a;
    EXPECT_EQ(a.block(), b.block());
    // b has to take a block of its own before the change, or a would change with it.
    f(b);
    EXPECT_EQ(a, "abcdef");
    EXPECT_NE(a.block(), b.block());
  }
}

TEST(String, AppendingGrowsByHalf) {
  string s;
  std::vector<int> at, caps;
  const void* block = s.block();
  for (int i = 1; i <= 12; ++i) {
    s += char('a' + i);
    // A new block address marks the moment of growth. The new capacity is the length needed plus
    // half of it, rounded down: length 4 no longer fits in 3 and gets 4 + 2 = 6, length 7 gets 7 +
    // 3 = 10.
    if (s.block() != block) {
      at.push_back(i);
      caps.push_back(s.capacity());
      block = s.block();
    }
  }
  EXPECT_EQ(at, (std::vector<int>{1, 2, 4, 7, 11}));
  EXPECT_EQ(caps, (std::vector<int>{1, 3, 6, 10, 16}));
}

// The source may lie in the very block that is being replaced, so its characters must be copied
// before that block is let go.
TEST(String, SelfAssignmentAndSelfAppendAreSafe) {
  string s("hello");
  s = s;
  EXPECT_EQ(s, "hello");
  s += s;
  EXPECT_EQ(s, "hellohello");
  s += s.c_str() + 5;  // own characters while the block grows
  EXPECT_EQ(s, "hellohellohello");
  s = s.c_str() + 10;  // own tail
  EXPECT_EQ(s, "hello");
  s.append(s.c_str() + 1, 3);
  EXPECT_EQ(s, "helloell");
}

TEST(String, Constructions) {
  // With a pointer and a count the length is 5 as asked, but copying stops at the zero and the
  // rest is zero-filled. A slice, below, keeps its full length as well.
  string bounded("ab\0cd", 5);
  EXPECT_EQ(bounded.length(), 5);
  EXPECT_EQ(std::string(bounded.c_str(), 5), std::string("ab\0\0\0", 5));
  EXPECT_EQ(string('z', 3), "zzz");
  EXPECT_EQ(string(tool::slice<char>("a\0b", 3)).length(), 3);
  string a("left"), empty;
  // Adding an empty string on either side shares the other's block and copies nothing.
  EXPECT_EQ((a + empty).block(), a.block());
  EXPECT_EQ((empty + a).block(), a.block());
  EXPECT_EQ(a + string("right"), "leftright");
}

TEST(String, Comparisons) {
  string s("Hello");
  EXPECT_TRUE(s == "Hello");
  EXPECT_TRUE("Hello" == s);
  EXPECT_FALSE(s == static_cast<const char*>(nullptr));
  EXPECT_TRUE(s.equals("hELLO", true));
  EXPECT_FALSE(s.equals("hELLO"));
  EXPECT_FALSE(s == string("Hell"));
}

// A negative start counts from the end and a length of -1 means up to the end. A range that
// doesn't fit is not cut short but gives nothing: 10 characters from 2, or a start of -7 in six
// characters.
TEST(String, SubstrRanges) {
  string s("abcdef");
  struct {
    int start, n;
    const char* want;
  } cases[] = {{-3, -1, "def"}, {2, 10, ""}, {6, 0, ""}, {0, -1, "abcdef"},
               {1, 2, "bc"},    {-7, 1, ""}, {2, -2, ""}, {5, 1, "f"}};
  for (auto& c : cases) EXPECT_EQ(s.substr(c.start, c.n), c.want) << c.start << "," << c.n;
}

// The second argument is where the backward search begins: from 2 the "ab" at 3 is passed over and
// the one at 0 found. A start past the end gives -1, and an empty pattern gives 0, unlike in
// slice.
TEST(String, LastIndexOf) {
  string s("abxab");
  EXPECT_EQ(s.last_index_of("ab"), 3);
  EXPECT_EQ(s.last_index_of("ab", 2), 0);
  EXPECT_EQ(s.last_index_of("ab", 9), -1);
  EXPECT_EQ(s.last_index_of(""), 0);
  EXPECT_EQ(s.last_index_of('x'), 2);
  EXPECT_EQ(s.last_index_of('b', 3), 1);
  EXPECT_EQ(s.last_index_of('\0'), -1);
}

// The byte C9 is a letter in some encodings but must stay as it is, or UTF-8 sequences would be
// damaged. replace returns how many characters it changed.
TEST(String, CaseAndReplaceTouchAsciiOnly) {
  string s("Ab\xC9z");
  s.to_lower();
  EXPECT_EQ(s, "ab\xC9z");
  s.to_upper();
  EXPECT_EQ(s, "AB\xC9Z");
  EXPECT_EQ(s.replace('B', 'b'), 1);
  EXPECT_EQ(s, "Ab\xC9Z");
}

TEST(String, FormatIsCutAt2048Bytes) {
  EXPECT_EQ(string::format("%d-%s", 42, "x"), "42-x");
  std::string big(3000, 'q');
  string s = string::format("%s", big.c_str());
  EXPECT_EQ(s.length(), 2048);
  // Reading through c_str without a length also shows that a terminator follows the cut.
  EXPECT_EQ(std::string(s.c_str()), big.substr(0, 2048));
}

TEST(String, WideTextBecomesUtf8) {
  EXPECT_EQ(string(u"caf\u00E9 \u20AC"), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(string(u"\U0001F600"), "\xF0\x9F\x98\x80");  // a pair is one code point
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  // A surrogate without its partner has no UTF-8 form and becomes '?'.
  EXPECT_EQ(string(lone), "a?b");
  EXPECT_EQ(string(u"abcdef", 3), "abc");
  EXPECT_EQ(string(tool::wstring(u"x\u00FF")), "x\xC3\xBF");
  EXPECT_EQ(string(static_cast<const char16_t*>(nullptr)), "");
  string s;
  // Assigning wide text differs from constructing from it: U+00E9 becomes the one byte E9 here,
  // but C3 A9 above.
  s = u"\u00E9\u0100";  // byte for byte; no byte for U+0100
  EXPECT_EQ(s, "\xE9?");
}

}  // namespace

}  // namespace qvtest
