/*
 * Checks which patterns the regex compiler accepts and the exact message it throws for the others,
 * along with its limits on groups, classes and nesting. Most cases go through one helper that
 * reduces a compile to its message or "ok".
 */
#include <gtest/gtest.h>

#include <string>

#include "core/regex_engine.h"

namespace qvtest {

using tool::reimpl::ReError;

namespace {

// The compile error's message, or "ok" when the pattern compiles.
std::u16string compile_error(const std::u16string& pattern) {
  try {
    // The program belongs to the caller, so it is freed at once. When compile throws there is no
    // program to free.
    tool::reimpl::free(tool::reimpl::compile(pattern.c_str()));
    return u"ok";
  } catch (const ReError& e) {
    return e.message();
  }
}

std::u16string repeat(const std::u16string& s, int n) {
  std::u16string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct error_case {
  const char16_t* pattern;
  const char16_t* message;
};

TEST(RegexCompile, ErrorMessagesAreExact) {
  const error_case cases[] = {
      {u"(a", u"unmatched left paren"},
      {u"((a)", u"unmatched left paren"},
      {u"a)", u"unmatched right paren"},
      {u"(a))", u"unmatched right paren"},
      {u"*a", u"missing operand for *"},
      {u"+", u"missing operand for +"},
      {u"?", u"missing operand for ?"},
      {u"a||b", u"missing operand for |"},
      {u"|a", u"missing operand for |"},
      {u"a|", u"missing operand for |"},
      {u"()", u"missing operand for ("},
      {u"(", u"missing operand for ("},
      {u"(a|)", u"missing operand for |"},
      {u"a(*", u"missing operand for "},
      {u"[a-]", u"malformed '[]'"},
      {u"[abc", u"malformed '[]'"},
      {u"[", u"malformed '[]'"},
      {u"[a-", u"malformed '[]'"},
      {u"[a\\", u"malformed '[]'"},
  };
  // A failure prints only the pattern's length, as the pattern itself is UTF-16.
  for (const error_case& c : cases) EXPECT_EQ(compile_error(c.pattern), c.message) << std::u16string(c.pattern).size();
}

// The compiler is lenient here: it takes a repeated '*', empty classes, a trailing backslash, a
// reversed range and unpaired surrogates.
TEST(RegexCompile, AcceptedForms) {
  const char16_t* ok[] = {
      u"", u"a", u"a|b|c", u"a**", u"(a)*", u"[-a]", u"[]", u"[^]", u"a{2}", u"a\\", u"\\", u"[a\\]]", u"x\\(",
      u"[z-a]", u"^$", u"\xD800", u"a\xDBFF",
  };
  for (const char16_t* p : ok) EXPECT_EQ(compile_error(p), u"ok") << std::u16string(p).size();
}

TEST(RegexCompile, GroupLimit) {
  EXPECT_EQ(compile_error(repeat(u"(a)", 31)), u"ok");
  EXPECT_EQ(compile_error(repeat(u"(a)", 32)), u"too many subexpressions");
}

TEST(RegexCompile, ClassLimit) {
  EXPECT_EQ(compile_error(repeat(u"[a]", 32)), u"ok");
  EXPECT_EQ(compile_error(repeat(u"[a]", 33)), u"too many character classes; limitP");
}

TEST(RegexCompile, NestingLimit) {
  // The operator stack holds twenty entries, one of them the floor below
  // every operator.
  EXPECT_EQ(compile_error(repeat(u"(", 19) + u"a" + repeat(u")", 19)), u"ok");
  EXPECT_EQ(compile_error(repeat(u"(", 20) + u"a" + repeat(u")", 20)), u"can't happen: operator stack overflow");
}

TEST(RegexCompile, ErrorTextIsAlsoNarrow) {
  try {
    tool::reimpl::compile(u"(a");
    // Reached only if nothing was thrown, which fails the test.
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "unmatched left paren");
  }
}

// A null pattern compiles like an empty one and matches any text, here with a result of 1. Freeing
// a null program is allowed.
TEST(RegexCompile, NullPatternIsEmpty) {
  tool::reimpl::program* p = tool::reimpl::compile(nullptr);
  tool::reimpl::match_slot s[1];
  EXPECT_EQ(tool::reimpl::exec(p, u"x", s, 1), 1);
  tool::reimpl::free(p);
  tool::reimpl::free(nullptr);
}

}  // namespace

}  // namespace qvtest
