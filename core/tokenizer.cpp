/*
 * Both splitters work one token ahead: the constructor and next() call find_end(), which marks
 * where the current token ends and leaves the cursor past its delimiter, where the following token
 * starts. tokenizer hands out slices of the caller's bytes, which must outlive them;
 * string_tokenizer builds new strings.
 */
#include "core/tokenizer.h"

#include <cstring>

namespace tool {

tokenizer::tokenizer(const char* bytes, int n, const char* delimiters)
    : delimiters_(delimiters ? delimiters : ""),
      cursor_(bytes),
      end_(bytes ? bytes + (n > 0 ? n : 0) : bytes),
      token_start_(bytes),
      token_end_(bytes) {
  find_end();
}

// strchr also matches the terminator of the set, so without the *cursor_ test a zero byte would
// cut a token.
void tokenizer::find_end() {
  while (cursor_ < end_ && !(*cursor_ && std::strchr(delimiters_, *cursor_))) ++cursor_;
  token_end_ = cursor_;
  if (cursor_ < end_) ++cursor_;
}

bool tokenizer::next(slice<char>& token) {
  if (token_start_ >= end_) return false;
  token = slice<char>(token_start_, int(token_end_ - token_start_));
  token_start_ = cursor_;
  find_end();
  return true;
}

string_tokenizer::string_tokenizer(const char* text, int separator)
    : separator_(separator), cursor_(text ? text : ""), token_start_(cursor_), token_end_(cursor_) {
  find_end();
}

void string_tokenizer::find_end() {
  while (*cursor_ && *cursor_ != char(separator_)) ++cursor_;
  token_end_ = cursor_;
  if (*cursor_) ++cursor_;
}

bool string_tokenizer::next(string& token) {
  if (!*token_start_) return false;
  token = string(slice<char>(token_start_, int(token_end_ - token_start_)));
  token_start_ = cursor_;
  find_end();
  return true;
}

}  // namespace tool
