#include "core/glob.h"

#include <type_traits>

namespace tool {

namespace {

// Whether c belongs to the set that starts just after the '['; p is left
// after the set. The set is checked against c directly as it is read.
template <typename C>
bool in_set(const C*& p, C ch) {
  using U = std::make_unsigned_t<C>;
  auto c = U(ch);
  bool negated = *p == C('^');
  if (negated) ++p;
  bool found = false;
  if (*p == C('-')) {
    found = c == U('-');
    ++p;
  }
  while (*p && *p != C(']')) {
    auto first = U(p[0]);
    if (p[1] == C('-') && p[2]) {
      auto last = U(p[2]);
      found = found || (c >= first && c <= last);
      p += 3;
    } else {
      found = found || c == first;
      ++p;
    }
  }
  if (*p) ++p;  // the ']'
  return found != negated;
}

template <typename C>
int match_text(slice<C> text, const C* p) {
  if (text.length <= 0 || !p) return -1;
  const C* t = text.start;
  const C* end = t + text.length;
  const C* retry_pattern = nullptr;
  const C* retry_text = nullptr;
  for (;;) {
    if (*p == C('*')) {
      retry_pattern = ++p;
      retry_text = t;
      continue;
    }
    if (t == end || *t == 0) break;
    if (*p == C('[')) {
      ++p;
      if (!in_set(p, *t)) return -1;
      ++t;
    } else if (*p == *t || *p == C('?')) {
      ++p;
      ++t;
    } else if (*p == C('#')) {
      if (!(*t >= C('0') && *t <= C('9'))) return -1;
      ++p;
      ++t;
    } else {
      // A mismatching literal, or the pattern ended before the text.
      if (!retry_pattern) return -1;
      t = ++retry_text;
      p = retry_pattern;
    }
  }
  return *p == 0 ? 0 : -1;
}

}  // namespace

int match_index(slice<char> text, const char* pattern) { return match_text(text, pattern); }
int match_index(slice<char16_t> text, const char16_t* pattern) { return match_text(text, pattern); }

}  // namespace tool
