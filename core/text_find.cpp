/*
 * Both searches scan forward once and take null text as no match; the terminator of text
 * mismatches, which keeps the inner loop inside it.
 */
#include "core/text_find.h"

#include <cstring>

namespace tool {

const char* find_char(const char* text, char c) { return text ? std::strchr(text, c) : nullptr; }

const char16_t* find_substring(const char16_t* text, const char16_t* what) {
  if (!text || !what) return nullptr;
  if (!*what) return text;
  for (; *text; ++text) {
    int i = 0;
    while (what[i] && text[i] == what[i]) ++i;
    if (!what[i]) return text;
  }
  return nullptr;
}

}  // namespace tool
