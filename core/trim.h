#pragma once
// Trimming white space (tool::is_space) off both ends of wide text.
#include "core/char16.h"
#include "core/slice.h"

namespace tool {

inline slice<char16_t> trim(slice<char16_t> s) {
  const char16_t* first = s.start;
  const char16_t* last = s.start + (s.length > 0 ? s.length : 0);
  while (first < last && is_space(*first)) ++first;
  while (last > first && is_space(last[-1])) --last;
  return slice<char16_t>(first, int(last - first));
}

}  // namespace tool
