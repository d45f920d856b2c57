/*
 * Checks that tool::hash_table numbers keys in insertion order and keeps values reachable both by
 * key and by index. Lookups create an entry only when asked to, and clear restarts the numbering.
 */
#include "core/hash_table.h"

#include <gtest/gtest.h>

namespace qvtest {

namespace {

using tool::uint;
using tool::uint64;

TEST(HashTable, IndexesFollowInsertionOrder) {
  tool::hash_table<uint64, uint> refs(32);
  EXPECT_EQ(refs.get_index(0x1000), -1);
  EXPECT_EQ(refs.get_index(0x1000, true), 0);
  EXPECT_EQ(refs.get_index(0x2000, true), 1);
  // Asking to create an existing key returns its old index and adds nothing.
  EXPECT_EQ(refs.get_index(0x1000, true), 0);
  EXPECT_EQ(refs.value(1), 0u);  // a new value is 0
  refs[0x2000] = 9;
  uint out = 0;
  EXPECT_TRUE(refs.find(0x2000, out));
  EXPECT_EQ(out, 9u);
  out = 77;
  EXPECT_FALSE(refs.find(0x3000, out));
  EXPECT_EQ(out, 77u);
  EXPECT_EQ(refs.size(), 2);
  refs.clear();
  EXPECT_EQ(refs.size(), 0);
  // 0x2000 had index 1 before the clear.
  EXPECT_EQ(refs.get_index(0x2000, true), 0);
}

TEST(HashTable, HighWordKeysAndManyEntries) {
  tool::hash_table<uint64, uint> refs(32);
  // The keys differ only above bit 31, so the whole 64 bits must be compared.
  for (uint64 i = 0; i < 64; ++i) EXPECT_EQ(refs.get_index((i << 32) | 0x40, true), static_cast<int>(i));
  for (uint64 i = 0; i < 64; ++i) EXPECT_EQ(refs.get_index((i << 32) | 0x40), static_cast<int>(i));

  tool::hash_table<uint, uint64> read(32);
  for (uint i = 0; i < 50000; ++i) read[i] = 0x00007f0000000000ull + i * 32;
  EXPECT_EQ(read.size(), 50000);
  for (uint i = 0; i < 50000; ++i) {
    ASSERT_EQ(read.get_index(i), static_cast<int>(i));
    ASSERT_EQ(read.key(static_cast<int>(i)), i);
  }
  // Values may be rewritten by index (a collector moving them).
  for (int i = 0; i < read.size(); ++i) read.value(i) += 8;
  uint64 moved = 0;
  EXPECT_TRUE(read.find(123, moved));
  // Finding by key must see the change made by index: 123 * 32 + 8 adds 3944 to the base.
  EXPECT_EQ(moved, 0x00007f0000000000ull + 123 * 32 + 8);
}

}  // namespace

}  // namespace qvtest
