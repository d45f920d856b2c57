#pragma once
// Test data for the data services' tests: bytes shown as hexadecimal, and
// bytes without short repeats.
#include <cstdint>
#include <string>

namespace services_testing {

// Bytes as lower-case hexadecimal.
template <class Bytes>
std::string hex(const Bytes& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s;
  for (auto b : bytes) {
    s += digits[uint8_t(b) >> 4];
    s += digits[uint8_t(b) & 15];
  }
  return s;
}

// n bytes that do not repeat in any short period.
inline std::string pattern_bytes(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = char(x);
  }
  return s;
}

}  // namespace services_testing
