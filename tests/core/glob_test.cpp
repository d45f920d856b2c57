/*
 * Checks the wildcard matcher through one table of text, pattern and expected result, run first
 * with narrow and then with UTF-16 text so that both forms must agree. Separate tests cover what
 * the table cannot hold: embedded zero units and values beyond ASCII.
 */
#include "core/glob.h"

#include <gtest/gtest.h>

#include <string>

namespace qvtest {

namespace {

using namespace tool;

struct glob_case {
  const char* text;
  const char* pattern;
  bool matches;
};

// Empty text fails even against "*" or an empty pattern. '#' takes a digit or itself, and '^'
// negates a set, while '!' does not: "[!-]]" is the range from '!' to ']'. Reversed ranges such as
// "[c-a]" match nothing, and an unclosed set still works. A '*' finds a later literal, but not a
// later set or '#': "a1" matches "*1" and fails "*[0-9]".
const glob_case cases[] = {
    {"plugin.dll", "*.dll", true},  {"plugin.dlx", "*.dll", false}, {"x", "*", true},
    {"anything at all", "*", true}, {"", "*", false},               {"", "", false},
    {"abc", "a?c", true},           {"ac", "a?c", false},           {"1x", "#x", true},
    {"#x", "#x", true},             {"ax", "#x", false},            {"bx", "[a-c]x", true},
    {"dx", "[a-c]x", false},        {"dx", "[^a-c]x", true},        {"ax", "[^a-c]x", false},
    {"-", "[-a]", true},            {"a", "[-a]", true},            {"b", "[-a]", false},
    {"a1", "*[0-9]", false},        {"a1", "*1", true},             {"1", "*[0-9]", true},
    {"abc", "abc", true},           {"abcd", "abc", false},         {"ab", "abc", false},
    {"ABC", "abc", false},          {"abc", "a*", true},            {"abc", "a**", true},
    {"aXbXc", "a*b*c", true},       {"aXbXd", "a*b*c", false},      {"mississippi", "*sip*", true},
    {"]", "[]]", false},            {"]", "[a-]]", false},           {"]", "[!-]]", true},           {"b", "[c-a]", false},
    {"x", "[x", true},              {"x1", "*#", false},            {"1", "*#", true},             {"xa", "*#", false},
    {"a*c", "a[*]c", true},         {"a?c", "a[?]c", true},         {"abc", "a[?]c", false},
};

TEST(Glob, NarrowPatterns) {
  for (const auto& c : cases)
    EXPECT_EQ(match(string(c.text), c.pattern), c.matches) << c.text << " like " << c.pattern;
  EXPECT_EQ(match_index(slice<char>("abc"), nullptr), -1);
}

TEST(Glob, WidePatternsAgree) {
  for (const auto& c : cases) {
    std::u16string text(c.text, c.text + std::char_traits<char>::length(c.text));
    std::u16string pattern(c.pattern, c.pattern + std::char_traits<char>::length(c.pattern));
    EXPECT_EQ(match(slice<char16_t>(text.data(), int(text.size())), pattern.c_str()), c.matches)
        << c.text << " like " << c.pattern;
  }
}

TEST(Glob, TextStopsAtAZeroUnit) {
  const char16_t text[] = {u'a', u'b', 0, u'c'};
  EXPECT_TRUE(match(slice<char16_t>(text, 4), u"ab"));
  // Would match if the zero counted as a unit for '?' to take.
  EXPECT_FALSE(match(slice<char16_t>(text, 4), u"ab?c"));
}

TEST(Glob, SetsCompareUnitsUnsigned) {
  // Text and pattern bytes must be widened alike: a signed 0xE9 is -23, outside 192 to 255.
  EXPECT_TRUE(match(slice<char>("\xE9"), "[\xC0-\xFF]"));
  EXPECT_FALSE(match(slice<char>("a"), "[\xC0-\xFF]"));
  EXPECT_TRUE(match(wstring(u"\u4E2D"), u"[\u4E00-\u9FFF]"));
  // 0xFFFF is an ordinary unit here, not an end mark.
  EXPECT_TRUE(match(wstring(u"\uFFFF"), u"[^a-z]"));
}

}  // namespace

}  // namespace qvtest
