/*
 * Checks how two tokenizers cut text, with helpers that call next until it returns false and
 * gather the pieces for comparison. In both, an empty piece before or between separators is kept,
 * but none is given after a trailing separator.
 */
#include "core/tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qvtest {

namespace {

using namespace tool;

std::vector<std::string> split(const char* text, const char* delimiters) {
  tokenizer t(text, int(std::strlen(text)), delimiters);
  std::vector<std::string> out;
  // The token is a start and a length, so the copy below goes by the length.
  slice<char> token;
  while (t.next(token)) out.emplace_back(token.start, size_t(token.length));
  return out;
}

std::vector<std::string> split_string(const char* text, char separator) {
  string_tokenizer t(text, separator);
  std::vector<std::string> out;
  string token;
  while (t.next(token)) out.emplace_back(token.c_str(), size_t(token.length()));
  return out;
}

using list = std::vector<std::string>;

TEST(Tokenizer, DelimiterSets) {
  EXPECT_EQ(split("a.b..c", "."), (list{"a", "b", "", "c"}));
  EXPECT_EQ(split("a.b.", "."), (list{"a", "b"}));
  EXPECT_EQ(split(".a", "."), (list{"", "a"}));
  EXPECT_EQ(split("", "."), list{});
  EXPECT_EQ(split("abc", "."), list{"abc"});
  EXPECT_EQ(split("a,b;c", ",;"), (list{"a", "b", "c"}));
}

TEST(Tokenizer, StopsAtTheCount) {
  // The count covers just "a.b", so the ".c" behind it must not be read.
  tokenizer t("a.b.c", 3, ".");
  slice<char> token;
  ASSERT_TRUE(t.next(token));
  ASSERT_TRUE(t.next(token));
  EXPECT_EQ(std::string(token.start, size_t(token.length)), "b");
  EXPECT_FALSE(t.next(token));
}

TEST(StringTokenizer, Separators) {
  EXPECT_EQ(split_string(",a", ','), (list{"", "a"}));
  EXPECT_EQ(split_string("a,,b", ','), (list{"a", "", "b"}));
  EXPECT_EQ(split_string("a,b,", ','), (list{"a", "b"}));
  // The empty piece before the comma counts and nothing follows it, which makes one piece, not
  // two.
  EXPECT_EQ(split_string(",", ','), list{""});
  EXPECT_EQ(split_string("", ','), list{});
  EXPECT_EQ(split_string("/usr/lib", '/'), (list{"", "usr", "lib"}));
}

}  // namespace

}  // namespace qvtest
