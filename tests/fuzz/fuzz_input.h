#pragma once
// What the harnesses share: the fuzzer's bytes cut into parts and read as
// narrow or wide text. Every harness reads its input the same way, so a
// seed written for one mode stays meaningful after mutation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv_fuzz {

// The input's parts, split at each 0xFF byte (never a byte of UTF-8 text).
inline std::vector<std::string> split(const uint8_t* data, size_t size, size_t max_parts) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && parts.size() < max_parts) {
      parts.emplace_back();
    } else {
      parts.back().push_back(char(data[i]));
    }
  }
  parts.resize(max_parts);
  return parts;
}

// Each byte widened to one UTF-16 unit, except that "\\u" and four hex digits
// give that unit, so lone surrogates and characters beyond Latin-1 are
// reachable from a text seed.
inline std::u16string wide(const std::string& s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 5 < s.size() && s[i + 1] == 'u') {
      int v = 0;
      bool ok = true;
      for (size_t k = 2; k < 6; ++k) {
        int h = hex(s[i + k]);
        ok = ok && h >= 0;
        v = v * 16 + (h < 0 ? 0 : h);
      }
      if (ok) {
        out.push_back(char16_t(v));
        i += 5;
        continue;
      }
    }
    out.push_back(char16_t(uint8_t(s[i])));
  }
  return out;
}

}  // namespace qv_fuzz
