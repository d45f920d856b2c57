#pragma once
// Conversions between the two string widths. The system's "ANSI code page"
// is UTF-8 here; narrowing byte for byte keeps units 0 to 255.
#include <string>
#include <string_view>

#include "core/str.h"
#include "core/wstr.h"

namespace tool {

// Wide to the ANSI code page: UTF-8, surrogate pairs joined; a lone
// surrogate has no form and becomes '?'. n < 0: up to the terminating zero.
string ansi_from_wide(const char16_t* text, int n);
// Each unit 0 to 255 becomes the byte of the same value; others become '?'.
string latin1_from_wide(const char16_t* text, int n);

// The one pair for text handed to and taken from libraries and the system
// (paths, SQL, URLs, headers): UTF-8 as ansi_from_wide writes it, and wide
// text as utf8_to_wstring reads it (a stray byte is skipped).
std::string utf8_of(const wstring& text);
wstring wide_of(std::string_view utf8);

}  // namespace tool
