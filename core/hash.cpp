/*
 * Folds text one unit at a time through elf_step, or words three at a time through lookup2_mix, in
 * unsigned arithmetic that wraps.
 */
#include "core/hash.h"

#include "core/str.h"

namespace tool {

namespace {

// The top four bits are folded into bits 4 to 7 and then cleared, so a result stays below 2^28.
constexpr uint elf_step(uint h, uint c) {
  h = (h << 4) + c;
  uint g = h & 0xF0000000u;
  if (g != 0) h ^= g >> 24;
  return h & ~g;
}

void lookup2_mix(uint& a, uint& b, uint& c) {
  a -= b; a -= c; a ^= c >> 13;
  b -= c; b -= a; b ^= a << 8;
  c -= a; c -= b; c ^= b >> 13;
  a -= b; a -= c; a ^= c >> 12;
  b -= c; b -= a; b ^= a << 16;
  c -= a; c -= b; c ^= b >> 5;
  a -= b; a -= c; a ^= c >> 3;
  b -= c; b -= a; b ^= a << 10;
  c -= a; c -= b; c ^= b >> 15;
}

}  // namespace

uint elf_hash(slice<char> text) {
  // The length seed sets this apart from hash(const char*): "ab" gives 2162 here and 1650 there.
  uint h = static_cast<uint>(text.length);
  for (int i = 0; i < text.length; ++i) h = elf_step(h, static_cast<unsigned char>(text.start[i]));
  return h;
}

uint elf_hash(slice<char16_t> text) {
  uint h = static_cast<uint>(text.length);
  for (int i = 0; i < text.length; ++i) h = elf_step(h, text.start[i]);
  return h;
}

uint hash(const char* text) {
  uint h = 0;
  if (text == nullptr) return h;
  for (; *text != 0; ++text) h = elf_step(h, static_cast<uint>(static_cast<signed char>(*text)));
  return h;
}

uint hash(const string& text) { return hash(text.c_str()); }

uint hash_words(const uint* words, int n, uint initial) {
  uint a = 0x9e3779b9u, b = 0x9e3779b9u, c = initial;
  int left = n;
  for (; left >= 3; left -= 3, words += 3) {
    a += words[0];
    b += words[1];
    c += words[2];
    lookup2_mix(a, b, c);
  }
  // At most two words are left, so c takes the count instead. For n = 5, words 3 and 4 go into a
  // and b, and 5 into c.
  c += static_cast<uint>(n);
  if (left == 2) b += words[1];
  if (left >= 1) a += words[0];
  lookup2_mix(a, b, c);
  return c;
}

}  // namespace tool
