#pragma once
// Splitters: tokenizer cuts a run of bytes at any byte of a delimiter set;
// string_tokenizer cuts zero-terminated text at one separator. Consecutive
// delimiters give empty tokens; a delimiter at the very end gives none.
#include "core/str.h"

namespace tool {

class tokenizer {
 public:
  tokenizer(const char* bytes, int n, const char* delimiters);
  // The next token and true; false at the end.
  bool next(slice<char>& token);

 private:
  void find_end();
  const char* delimiters_;
  const char* cursor_;
  const char* end_;
  const char* token_start_;
  const char* token_end_;
};

class string_tokenizer {
 public:
  string_tokenizer(const char* text, int separator);
  // The next token as a new string and true; false at the end.
  bool next(string& token);

 private:
  void find_end();
  int separator_;
  const char* cursor_;
  const char* token_start_;
  const char* token_end_;
};

}  // namespace tool
