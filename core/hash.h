#pragma once
// Hash functions of the core library: the ELF hashes of text and the word
// hash that the engine's value types use.
#include <type_traits>

#include "core/slice.h"
#include "core/types.h"

namespace tool {

class string;

// ELF hashes over a slice, seeded with its length; bytes count unsigned.
uint elf_hash(slice<char> text);
uint elf_hash(slice<char16_t> text);
inline uint hash(slice<char> text) { return elf_hash(text); }
inline uint hash(slice<char16_t> text) { return elf_hash(text); }

// ELF hash of a narrow string up to its first zero byte, seed 0, with each
// byte taken as signed: the key hash of string-keyed maps.
uint hash(const string& text);
uint hash(const char* text);

// Bob Jenkins' lookup2 hash over n 32-bit words.
uint hash_words(const uint* words, int n, uint initial);

// A 64-bit value hashed as two words, low word first.
inline uint hash_words(uint64 value) {
  const uint words[2] = {static_cast<uint>(value), static_cast<uint>(value >> 32)};
  return hash_words(words, 2, 0);
}

// The key hash of the keyed containers: integer keys (script values among
// them) are their own hash, cut to the low 32 bits; text keys use hash().
template <class K>
uint key_hash(const K& key) {
  if constexpr (std::is_integral_v<K> || std::is_enum_v<K>)
    return static_cast<uint>(key);
  else
    return hash(key);
}

}  // namespace tool
