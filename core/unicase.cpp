/*
 * Category tests and case mapping are binary searches over sorted tables. Mapping first asks
 * in_category what kind of letter the unit is, then searches just that kind's part of case_table:
 * upper, lower, then title case. A unit of another kind, or without a triple, comes back
 * unchanged.
 */
#include "core/unicase.h"

#include "core/unicode_tables.h"

namespace tool {

using namespace unicode;

namespace {

constexpr int title_first = case_upper_words + case_lower_words;
constexpr int title_last = int(case_table_words) - 3;

}  // namespace

// A category's ranges end where those of the next used category begin; 0xFFFF marks an unused one,
// so a used entry must follow the last category.
bool in_category(uint32_t code, int cat) {
  if (cat < 0 || cat >= category_count) return false;
  int low = category_index[cat];
  if (low == 0xFFFF) return false;
  int end = 0xFFFF;
  for (int next = cat + 1; end == 0xFFFF; ++next) end = category_index[next];
  int high = end - 1;
  while (low <= high) {
    // Ranges are pairs of first and last code, so the middle is made even: 4 and 7 give 5, then 4.
    int middle = ((low + high) / 2) & ~1;
    if (code > category_ranges[middle + 1])
      low = middle + 2;
    else if (code < category_ranges[middle])
      high = middle - 2;
    else
      return true;
  }
  return false;
}

bool in_categories(uint32_t code, uint32_t mask1, uint32_t mask2) {
  for (int n = 0; mask1 != 0 && n < 32; ++n, mask1 >>= 1)
    if ((mask1 & 1) && in_category(code, n)) return true;
  for (int n = 32; mask2 != 0 && n < category_count; ++n, mask2 >>= 1)
    if ((mask2 & 1) && in_category(code, n)) return true;
  return false;
}

uint32_t case_table_lookup(uint32_t code, int first, int last, int column) {
  while (first <= last) {
    int middle = (first + last) / 2;
    // Back to the first word of a triple: 0 and 9 give 4, then 3. Triples must therefore start at
    // multiples of three.
    middle -= middle % 3;
    uint32_t key = case_table[middle];
    if (code > key)
      first = middle + 3;
    else if (code < key)
      last = middle - 3;
    else
      return case_table[middle + column];
  }
  return code;
}

char16_t to_lower_beyond_ascii(char16_t c) {
  if (in_category(c, category::upper_letter))
    return char16_t(case_table_lookup(c, 0, case_upper_words - 3, 1));
  // Title-case triples hold the upper-case form in word 1 and the lower-case form in word 2.
  if (in_category(c, category::title_letter))
    return char16_t(case_table_lookup(c, title_first, title_last, 2));
  return c;
}

char16_t to_upper_beyond_ascii(char16_t c) {
  if (in_category(c, category::lower_letter))
    return char16_t(case_table_lookup(c, case_upper_words, title_first - 3, 1));
  if (in_category(c, category::title_letter))
    return char16_t(case_table_lookup(c, title_first, title_last, 1));
  return c;
}

}  // namespace tool
