#pragma once
// The few helpers that zero-terminated UTF-16 text needs; the C library's
// wide functions work on 32-bit units and on the locale, so none is used.
#include "core/types.h"

namespace tool {

// Units up to the terminating zero; 0 for null.
int str_length(const char16_t* s);
// <0, 0, >0 by unsigned code unit; null reads as the empty text.
int str_compare(const char16_t* a, const char16_t* b);

// White space of text operations: the ASCII controls 9 to 13, the space, and
// the Unicode space, line and paragraph separators.
bool is_space(char16_t c);

}  // namespace tool
