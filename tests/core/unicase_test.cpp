/*
 * Checks case mapping and character categories, both through the public functions and against the
 * tables behind them. The case table is made of triples in three sections, for upper, lower and
 * title case, and a lookup is told which section and column to use. The category table holds pairs
 * of first and last code, found through an index by category number.
 */
#include "core/unicase.h"

#include <gtest/gtest.h>

#include "core/unicode_tables.h"

namespace qvtest {

namespace {

using namespace tool;

// One character with the expected results of to_lower and to_upper. A result equal to the input
// means that no mapping applies.
struct case_pair {
  char16_t in, lower, upper;
};

TEST(CaseMapping, SingleCharacters) {
  const case_pair cases[] = {
      {u'A', u'a', u'A'},          {u'a', u'a', u'A'},
      {u'1', u'1', u'1'},          {u' ', u' ', u' '},
      {0x00FF, 0x00FF, 0x0178},    {0x0178, 0x00FF, 0x0178},
      {0x01C5, 0x01C6, 0x01C4},    // title-case digraph
      {0x00DF, 0x00DF, 0x00DF},    // no simple upper-case form
      {0x0130, u'i', 0x0130},      {0x0131, 0x0131, u'I'},
      {0x03C2, 0x03C2, 0x03A3},    {0x03D2, 0x03D2, 0x03D2},
      {0x1F88, 0x1F88, 0x1F88},    // title case with its triple in the upper section
      {0x00B5, 0x00B5, 0x039C},    {0x0410, 0x0430, 0x0410},
      {0x1E9E, 0x00DF, 0x1E9E},    // capital sharp s, new in 5.1
      {0x2160, 0x2160, 0x2160},    // roman numeral: a letter number, not Lu
      {0xFF21, 0xFF41, 0xFF21},    {0xFF41, 0xFF41, 0xFF21},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_lower(c.in), c.lower) << std::hex << int(c.in);
    EXPECT_EQ(to_upper(c.in), c.upper) << std::hex << int(c.in);
  }
}

TEST(CaseMapping, MappingsAddedAfterUnicode51AreLeftOut) {
  EXPECT_EQ(to_upper(0x10D0), 0x10D0);  // Georgian: Mtavruli came in 11.0
  EXPECT_EQ(to_lower(0x13A0), 0x13A0);  // Cherokee lower case came in 8.0
  EXPECT_EQ(to_upper(0xA7B5), 0xA7B5);  // a letter of a later version
}

// The ASCII shortcut must agree with the tables it bypasses.
TEST(CaseMapping, AsciiShortcutMatchesTables) {
  using namespace unicode;
  for (char16_t c = 0; c < 0x80; ++c) {
    // Digits, punctuation and controls fall in neither category, so for them both expectations
    // stay the character itself.
    char16_t lower = c, upper = c;
    // The bounds are the offsets of the first and the last triple of a section, hence the minus 3.
    // Column 1 holds the mapped code.
    if (in_category(c, category::upper_letter)) lower = char16_t(case_table_lookup(c, 0, case_upper_words - 3, 1));
    if (in_category(c, category::lower_letter))
      upper = char16_t(case_table_lookup(c, case_upper_words, case_upper_words + case_lower_words - 3, 1));
    EXPECT_EQ(to_lower(c), lower) << int(c);
    EXPECT_EQ(to_upper(c), upper) << int(c);
    EXPECT_EQ(to_lower_beyond_ascii(c), lower) << int(c);
    EXPECT_EQ(to_upper_beyond_ascii(c), upper) << int(c);
  }
}

TEST(CaseTable, LayoutAndOrder) {
  using namespace unicode;
  EXPECT_EQ(case_upper_words, 3057);
  EXPECT_EQ(case_lower_words, 3081);
  // 3057 and 3081 words make 6138, which leaves 12 words for the four title-case triples.
  EXPECT_EQ(case_table_words, 6150u);
  const int starts[] = {0, case_upper_words, case_upper_words + case_lower_words, int(case_table_words)};
  // Each section is ordered on its own: 0x10427 opens the last upper triple, and the lower section
  // starts again at 0x61. The strict comparison also rules out duplicates.
  for (int s = 0; s < 3; ++s)
    for (int w = starts[s] + 3; w < starts[s + 1]; w += 3) EXPECT_LT(case_table[w - 3], case_table[w]) << w;
  EXPECT_EQ(case_table[0], 0x41u);
  EXPECT_EQ(case_table[case_upper_words - 3], 0x10427u);
  EXPECT_EQ(case_table[case_upper_words], 0x61u);
  EXPECT_EQ(case_table[starts[2] - 3], 0x1044Fu);
  const uint32_t titles[] = {0x01C5, 0x01C8, 0x01CB, 0x01F2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(case_table[starts[2] + 3 * i], titles[i]);
}

TEST(CaseTable, LookupOutsideTheSectionReturnsTheCode) {
  // Deseret is reached only through the lookup, never through to_lower.
  EXPECT_EQ(case_table_lookup(0x10400, 0, unicode::case_upper_words - 3, 1), 0x10428u);
  // An upper-case code is not in the lower section, so it comes back unchanged. 6135 is the last
  // triple there: 3057 + 3081 - 3.
  EXPECT_EQ(case_table_lookup(0x10400, unicode::case_upper_words, 6135, 1), 0x10400u);
  // In a title-case triple column 1 is the upper form and column 2 the lower.
  EXPECT_EQ(case_table_lookup(0x01C5, 6138, 6147, 1), 0x01C4u);
  EXPECT_EQ(case_table_lookup(0x01C5, 6138, 6147, 2), 0x01C6u);
}

TEST(Categories, SingleAndMasks) {
  EXPECT_TRUE(in_category(u'_', category::connector_punct));
  EXPECT_FALSE(in_category(u'_', category::other_punct));
  EXPECT_TRUE(in_category(0x00AB, category::initial_punct));
  EXPECT_FALSE(in_category(0x00AB, category::other_punct));
  EXPECT_TRUE(in_category(0x00BB, category::final_punct));
  EXPECT_TRUE(in_category(u'7', category::decimal_digit));
  EXPECT_TRUE(in_category(0x0663, category::decimal_digit));
  // The code must be looked up whole. Cut to 16 bits it would be 0xFFFF, which gives the opposite
  // answer on the next line.
  EXPECT_TRUE(in_category(0x10FFFF, 11));
  EXPECT_FALSE(in_category(0xFFFF, 11));
  EXPECT_FALSE(in_category(u'a', 13));  // Cn has no ranges
  EXPECT_FALSE(in_category(u'a', 99));
  for (uint32_t c : {0u, 0x41u, 0x61u, 0x3000u, 0x10000u}) EXPECT_FALSE(in_categories(c, 0, 0)) << c;
  // The first mask covers categories 0 to 31 and the second those from 32 on, so category 42 is
  // bit 10 of the second.
  EXPECT_FALSE(in_categories(u'a', 0, 1u << (42 - 32)));
  EXPECT_TRUE(in_categories(u'a', upper_letter_mask | lower_letter_mask, 0));
  EXPECT_FALSE(in_categories(u'1', upper_letter_mask | lower_letter_mask, 0));
  EXPECT_TRUE(in_categories(0x00BB, 0, 1u << (category::final_punct - 32)));
  EXPECT_TRUE(in_categories(0x01C5, title_letter_mask, 0));
}

TEST(Categories, RangesSortedAndDisjoint) {
  using namespace unicode;
  for (int c = 0; c < category_count; ++c) {
    int start = category_index[c];
    if (start == 0xFFFF) continue;
    int end = 0xFFFF;
    // The ranges end where the next category that has any begins. The extra entry after the last
    // category stops this scan at the latest, which is why its value is checked at the end.
    for (int n = c + 1; end == 0xFFFF; ++n) end = category_index[n];
    for (int w = start; w < end; w += 2) {
      EXPECT_LE(category_ranges[w], category_ranges[w + 1]);
      if (w > start) {
        // Touching ranges must be merged: 10-12 followed by 13-15 would fail, since 12 + 1 is not
        // less than 13.
        EXPECT_LT(category_ranges[w - 1] + 1, category_ranges[w]) << c;
      }
      EXPECT_TRUE(in_category(category_ranges[w], c));
      EXPECT_TRUE(in_category(category_ranges[w + 1], c));
    }
  }
  EXPECT_EQ(category_index[category_count], category_words);
}

}  // namespace

}  // namespace qvtest
