#pragma once
// The texts of keywords and multi-character tokens.

namespace nlv {

// The keyword code of an identifier's NUL-terminated text of the given
// length, or 0 when it is none.
int keyword_code(const char* text, int length);
// The text of a keyword or multi-character operator, null for other codes.
const char* token_text_of(int code);

}  // namespace nlv
