#pragma once
// Number parsing, independent of any locale.
#include <cstdint>

#include "core/slice.h"

namespace tool {

// Decimal number of wide text: sign, digits, fraction, exponent. No digits
// give 0; end (if not null) receives the position after what was read.
double parse_double(const char16_t* text, const char16_t** end = nullptr);

// Decimal integer of wide text in 32 bits (overflow wraps); 0 without
// digits; end as above.
int32_t parse_int(const char16_t* text, const char16_t** end = nullptr);

// Integer of a wide slice in the given base (0: "0x" prefix for 16, a
// leading 0 for 8, else 10). On success text is left covering what was
// consumed after the sign; false when there are no digits.
bool parse_integer(slice<char16_t>& text, int base, int32_t& value);

// The C library's strtol and strtoul over the narrow text [text, end) with
// a 32-bit long: out-of-range values clamp to the type's limits. stop (if
// not null) receives the position after the number, or text when there is
// none. Bases 2 to 36, or 0 for the C prefixes.
int32_t parse_long(const char* text, const char* end, const char** stop, int base);
uint32_t parse_ulong(const char* text, const char* end, const char** stop, int base);

}  // namespace tool
