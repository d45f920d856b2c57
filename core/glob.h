#pragma once
// Wildcard patterns: '*' any run, '?' any one character, '#' one digit (or
// '#' itself), "[set]" and "[^set]" one character in or out of a set; every
// other character matches itself, case-sensitively. No escape character.
#include "core/wstr.h"

namespace tool {

// 0 when the whole text matches the pattern, -1 otherwise. An empty text
// or a null pattern never matches; text stops at a zero unit.
int match_index(slice<char> text, const char* pattern);
int match_index(slice<char16_t> text, const char16_t* pattern);

inline bool match(slice<char16_t> text, const char16_t* pattern) { return match_index(text, pattern) >= 0; }
inline bool match(const wstring& text, const char16_t* pattern) { return match(text.as_slice(), pattern); }
inline bool match(slice<char> text, const char* pattern) { return match_index(text, pattern) >= 0; }
inline bool match(const string& text, const char* pattern) { return match(text.as_slice(), pattern); }

}  // namespace tool
