/*
 * Fixes exact hash values, so any change to the arithmetic shows at once. Strings and slices use
 * the same shift-and-fold steps but differ in seed and in the sign of narrow bytes, so their
 * results are not interchangeable.
 */
#include "core/hash.h"

#include <gtest/gtest.h>

#include "core/str.h"

namespace qvtest {

namespace {

TEST(ElfHash, NarrowStringBytesAreSignedAndUnseeded) {
  // Each step shifts by four bits and adds the byte: 0x61, 0x672, 0x6783.
  EXPECT_EQ(tool::hash(tool::string("abc")), 0x6783u);
  EXPECT_EQ(tool::hash(tool::string()), 0u);
  // 0xE9 adds -23: the high nibble is folded back and cleared.
  EXPECT_EQ(tool::hash(tool::string("\xe9")), 0x0FFFFF19u);
}

TEST(ElfHash, SlicesAreSeededWithTheirLength) {
  const char abc[] = "abc";
  // Seeded with 3, the steps give 0x91, 0x972, 0x9783.
  EXPECT_EQ(tool::elf_hash(tool::slice<char>(abc, 3)), 0x9783u);
  EXPECT_EQ(tool::hash(tool::slice<char>(abc, 3)), 0x9783u);
  const char e9[] = "\xe9";
  // The byte counts as unsigned here: 0x10 + 0xE9.
  EXPECT_EQ(tool::elf_hash(tool::slice<char>(e9, 1)), 0xF9u);
  EXPECT_NE(tool::elf_hash(tool::slice<char>(e9, 1)), tool::hash(tool::string(e9)));
  const char16_t wide[] = u"abc";
  EXPECT_EQ(tool::elf_hash(tool::slice<char16_t>(wide, 3)), 0x9783u);
  const char16_t high[] = {0xFFFF};
  EXPECT_EQ(tool::elf_hash(tool::slice<char16_t>(high, 1)), 0x1000Fu);  // units are unsigned
  EXPECT_EQ(tool::elf_hash(tool::slice<char>()), 0u);
}

TEST(ElfHash, LongTextKeepsTheTopNibbleClear) {
  // Long enough for the shifts to reach the top nibble many times.
  tool::string text("the quick brown fox jumps over the lazy dog");
  EXPECT_EQ(tool::hash(text) & 0xF0000000u, 0u);
  EXPECT_EQ(tool::elf_hash(text.as_slice()) & 0xF0000000u, 0u);
}

TEST(HashWords, Lookup2OverWords) {
  // No words at all still give a nonzero hash, and the null pointer is accepted.
  EXPECT_EQ(tool::hash_words(nullptr, 0, 0), 0xbd49d10du);
  const tool::uint two[] = {1, 2};
  EXPECT_EQ(tool::hash_words(two, 2, 0), 0x60fdb023u);
  const tool::uint five[] = {1, 2, 3, 4, 5};
  // Five words need a full round of three and a remainder of two.
  EXPECT_EQ(tool::hash_words(five, 5, 7), 0x28f09e08u);
  EXPECT_EQ(tool::hash_words(0x0123456789abcdefull), 0x3be1c5c0u);
  EXPECT_EQ(tool::hash_words(0x3ff8000000000000ull), 0x6582f673u);  // the double 1.5
}

TEST(KeyHash, IntegersAreTheirLowWord) {
  // Keys with equal low words collide, so a table using this hash must compare whole keys.
  EXPECT_EQ(tool::key_hash(tool::uint64{0x1234567800000042}), 0x42u);
  EXPECT_EQ(tool::key_hash(tool::uint{7}), 7u);
  EXPECT_EQ(tool::key_hash(tool::string("abc")), 0x6783u);
}

}  // namespace

}  // namespace qvtest
