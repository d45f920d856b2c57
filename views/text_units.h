#pragma once
// Edited text is UTF-16, stored text UTF-8. Converting keeps supplementary
// characters as whole surrogate pairs; anything that cannot stand for a
// character (ill-formed UTF-8, a surrogate without its partner) becomes
// U+FFFD, so the stored text is always valid UTF-8. An index into UTF-16
// text is snapped so that it never falls between the two halves of a pair.
#include <cstddef>
#include <string>

namespace text_units {

inline bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

std::u16string fromUtf8(const char* text, size_t length);
std::string toUtf8(const std::u16string& text);
// The UTF-8 of one code point; surrogates and values beyond U+10FFFF give
// U+FFFD.
std::string encode(uint32_t codePoint);

// The index clamped to [0, size] and moved back to the start of the pair
// it would split.
size_t snap(const std::u16string& text, long long index);
// The units of the character that ends at index (0 at the start): 2 for a
// whole pair, else 1.
int unitsBefore(const std::u16string& text, size_t index);
// The units of the character that starts at index (0 at the end).
int unitsAt(const std::u16string& text, size_t index);

}  // namespace text_units
