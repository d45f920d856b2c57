/*
 * Checks slice, a pointer and length over elements held elsewhere: how its length is set, how it
 * answers outside its range, and how it searches and splits. Misses give plain values, -1 for a
 * search and an empty slice for a split.
 */
#include "core/slice.h"

#include <gtest/gtest.h>

#include <string>

#include "core/wstr.h"

namespace qvtest {

using tool::slice;

namespace {

std::string text(slice<char> s) { return std::string(s.start ? s.start : "", size_t(s.length)); }

TEST(Slice, Construction) {
  const char* abc = "abc";
  EXPECT_EQ(slice<char>(abc).length, 3);
  EXPECT_EQ(slice<char>(static_cast<const char*>(nullptr)).length, 0);
  EXPECT_EQ(slice<char>(abc + 1, abc + 3).length, 2);
  // An end before the start gives an empty slice, not a negative length.
  EXPECT_EQ(slice<char>(abc + 3, abc + 1).length, 0);
  EXPECT_EQ(slice<char16_t>(u"\u20ACx").length, 2);
}

// The zero element is the type's own default: 0 for char, an empty string for wstring.
TEST(Slice, AtGivesAZeroElementOutside) {
  slice<char> s("ab");
  EXPECT_EQ(s.at(1), 'b');
  EXPECT_EQ(s.at(2), 0);
  EXPECT_EQ(s.at(-1), 0);
  tool::wstring words[] = {u"one", u"two"};
  slice<tool::wstring> w(words, 2);
  EXPECT_EQ(w.at(1), u"two");
  EXPECT_TRUE(w.at(5).is_empty());
}

TEST(Slice, PatternSearches) {
  slice<char> s("abcabc");
  EXPECT_EQ(s.index_of(slice<char>("bc")), 1);
  EXPECT_EQ(s.last_index_of(slice<char>("bc")), 4);  // ends at the last element
  EXPECT_EQ(s.index_of(slice<char>("abcabc")), 0);
  EXPECT_EQ(s.index_of(slice<char>("abcabcd")), -1);
  // An empty pattern is found nowhere, from either end.
  EXPECT_EQ(s.index_of(slice<char>("")), -1);
  EXPECT_EQ(s.last_index_of(slice<char>("")), -1);
  // The search begins at index 3, but the result still counts from the start of the slice.
  EXPECT_EQ(s.index_of('c', 3), 5);
  EXPECT_EQ(s.last_index_of('a'), 3);
  EXPECT_EQ(s.index_of('z'), -1);
}

// head and tail split at the first separator, r_head and r_tail at the last, and the separator
// goes to neither side. Without a separator both sides are empty.
TEST(Slice, HeadsAndTails) {
  slice<char> s("a=b=c");
  EXPECT_EQ(text(s.tail('=')), "b=c");
  EXPECT_EQ(text(s.head('=')), "a");
  EXPECT_EQ(text(s.r_tail('=')), "c");
  EXPECT_EQ(text(s.r_head('=')), "a=b");
  EXPECT_EQ(text(slice<char>("a=b").tail('=')), "b");
  EXPECT_EQ(slice<char>("abc").head('x').length, 0);
  EXPECT_EQ(slice<char>("abc").tail('x').length, 0);
  slice<char> path("x::y::z");
  EXPECT_EQ(text(path.tail(slice<char>("::"))), "y::z");
  EXPECT_EQ(text(path.r_head(slice<char>("::"))), "x::y");
  EXPECT_EQ(text(path.r_tail(slice<char>("::"))), "z");
}

}  // namespace

}  // namespace qvtest
