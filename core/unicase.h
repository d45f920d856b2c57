#pragma once
// Simple (one-to-one) case mapping and Unicode category tests over the
// Unicode 5.1.0 tables, with no help from the operating system or locale.
#include <cstdint>

namespace tool {

// Category numbers of the category table.
namespace category {
inline constexpr int decimal_digit = 3;       // Nd
inline constexpr int space_separator = 6;     // Zs
inline constexpr int upper_letter = 14;       // Lu
inline constexpr int lower_letter = 15;       // Ll
inline constexpr int title_letter = 16;       // Lt
inline constexpr int connector_punct = 19;    // Pc
inline constexpr int other_punct = 23;        // Po
inline constexpr int initial_punct = 47;      // Pi
inline constexpr int final_punct = 48;        // Pf
}  // namespace category

// Masks of a category set: category n < 32 is bit n of the first mask,
// category n >= 32 is bit n - 32 of the second.
inline constexpr uint32_t upper_letter_mask = 1u << category::upper_letter;
inline constexpr uint32_t lower_letter_mask = 1u << category::lower_letter;
inline constexpr uint32_t title_letter_mask = 1u << category::title_letter;

bool in_category(uint32_t code, int category);
bool in_categories(uint32_t code, uint32_t mask1, uint32_t mask2);

// Word `column` (1 or 2) of the case triple whose first word equals code,
// searching the triples that start at word indexes first..last; code itself
// when none does.
uint32_t case_table_lookup(uint32_t code, int first, int last, int column);

// Outside ASCII, by the tables.
char16_t to_lower_beyond_ascii(char16_t c);
char16_t to_upper_beyond_ascii(char16_t c);

inline char16_t to_lower(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
  return to_lower_beyond_ascii(c);
}
inline char16_t to_upper(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
  return to_upper_beyond_ascii(c);
}

}  // namespace tool
