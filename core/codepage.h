#pragma once
// Conversions between the two string widths. The system's "ANSI code page"
// is UTF-8 here; narrowing byte for byte keeps units 0 to 255.
#include "core/str.h"

namespace tool {

// Wide to the ANSI code page: UTF-8, surrogate pairs joined; a lone
// surrogate has no form and becomes '?'. n < 0: up to the terminating zero.
string ansi_from_wide(const char16_t* text, int n);
// Each unit 0 to 255 becomes the byte of the same value; others become '?'.
string latin1_from_wide(const char16_t* text, int n);

}  // namespace tool
