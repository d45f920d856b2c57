#pragma once
// First occurrences in zero-terminated text.

namespace tool {

// The first byte c of text (c may be 0: the terminator), or null.
const char* find_char(const char* text, char c);
// The first occurrence of what in text (an empty what: text itself), or null.
const char16_t* find_substring(const char16_t* text, const char16_t* what);

}  // namespace tool
