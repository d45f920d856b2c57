// The character predicates of patterns (\d, \s, ...): each letter names a
// set of Unicode categories.
#include <iterator>

#include "core/regex_program.h"
#include "core/unicase.h"

namespace tool::reimpl {
namespace {

constexpr predicate predicates[] = {
    {u'a', 0x7C000, 0},             // letters
    {u'b', 0x40, 0},                // space separators
    {u'c', 0x600, 0},               // controls and formats
    {u'd', 0x8, 0},                 // decimal digits
    {u'g', 0x0FFFC03F, 0x18000},    // marks, numbers, letters, punctuation, symbols
    {u'l', 0x8000, 0},              // lower-case letters
    {u'm', 0x7C008, 0},             // letters and decimal digits
    {u'n', 0xF00000, 0x18000},      // punctuation but connectors
    {u'p', 0x0FFFC07F, 0x18000},    // as g, and space separators
    {u's', 0x2040, 0},              // space separators (Cn has no ranges)
    {u'u', 0x4000, 0},              // upper-case letters
    {u'w', 0x40, 0},                // space separators
    {u'x', 0, 0x400},               // a category without ranges: never true
};

}  // namespace

int find_predicate(uint32_t lower_letter) {
  for (size_t i = 0; i < std::size(predicates); ++i)
    if (predicates[i].letter == lower_letter) return int(i);
  return -1;
}

bool test_predicate(uint32_t index, uint32_t code) {
  const predicate& p = predicates[index];
  return in_categories(code, p.mask1, p.mask2);
}

const ascii_set& predicate_ascii(uint32_t index) {
  struct table {
    ascii_set sets[std::size(predicates)];
    table() {
      for (uint32_t i = 0; i < std::size(predicates); ++i)
        for (uint32_t c = 0; c < 0x80; ++c)
          if (test_predicate(i, c)) sets[i].add(c);
    }
  };
  static const table members;  // built once, on first use
  return members.sets[index];
}

}  // namespace tool::reimpl
