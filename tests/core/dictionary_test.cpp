/*
 * Pins down tool::dictionary as a map that numbers its entries in insertion order and can be read
 * by key or by index. Each test fills a map through operator[] or get_index with its create flag,
 * then checks that lookups by key and access by index agree. A lookup without the flag must leave
 * the map as it was.
 */
#include "core/dictionary.h"

#include <gtest/gtest.h>

#include "core/str.h"

namespace qvtest {

namespace {

using tool::uint;
using tool::uint64;

// All 100 keys share the low word 0x10, so comparing just 32 bits would merge them: high 3 gives
// 0x300000010, which must keep index 3.
TEST(Dictionary, KeysDifferingInHighWordsStayDistinct) {
  tool::dictionary<uint64, uint> map(36);
  const uint64 low = 0x10;
  for (uint64 high = 0; high < 100; ++high) map[(high << 32) | low] = static_cast<uint>(high);
  ASSERT_EQ(map.size(), 100);
  for (uint64 high = 0; high < 100; ++high) {
    uint64 key = (high << 32) | low;
    EXPECT_EQ(map.get_index(key), static_cast<int>(high));
    uint value = 0;
    EXPECT_TRUE(map.find(key, value));
    EXPECT_EQ(value, high);
  }
  EXPECT_EQ(map.get_index((uint64{100} << 32) | low), -1);
  EXPECT_EQ(map.size(), 100);
}

TEST(Dictionary, IndexOperatorCreatesZeroAtTheEnd) {
  tool::dictionary<uint64, uint> map;
  map[5] = 50;
  // Reading a missing key through operator[] inserts it, so 7 takes index 1 and the next key
  // created, 9, gets 2.
  EXPECT_EQ(map[7], 0u);
  EXPECT_EQ(map.size(), 2);
  EXPECT_EQ(map.key(map.size() - 1), 7u);
  EXPECT_EQ(map.get_index(9, true), 2);
  EXPECT_EQ(map.value(2), 0u);
  EXPECT_TRUE(map.exists(5));
  EXPECT_FALSE(map.exists(6));

  // The preset 123 shows that a failed find leaves its output argument alone.
  uint out = 123;
  EXPECT_FALSE(map.find(6, out));
  EXPECT_EQ(out, 123u);

  tool::dictionary<tool::string, tool::string> names;
  EXPECT_EQ(names[tool::string("x")].length(), 0);
  EXPECT_EQ(names.size(), 1);
}

TEST(Dictionary, CopyKeepsOrderIndexesAndValues) {
  tool::dictionary<tool::string, tool::string> headers(36);
  headers[tool::string("Accept")] = tool::string("*/*");
  headers[tool::string("Host")] = tool::string("example");
  headers[tool::string("Cookie")] = tool::string("a=1");
  headers[tool::string("Host")] = tool::string("other");  // replaced in place

  tool::dictionary<tool::string, tool::string> copy(headers);
  // Writing Host twice kept it at index 1, so there are three entries, not four.
  ASSERT_EQ(copy.size(), 3);
  const char* keys[] = {"Accept", "Host", "Cookie"};
  const char* values[] = {"*/*", "other", "a=1"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(copy.key(i), keys[i]);
    EXPECT_EQ(copy.value(i), values[i]);
    EXPECT_EQ(copy.get_index(tool::string(keys[i])), i);
  }

  copy[tool::string("Extra")] = tool::string("1");
  copy[tool::string("Accept")] = tool::string("text/plain");
  // Changes made through the copy must not reach the source.
  EXPECT_EQ(headers.size(), 3);
  EXPECT_EQ(headers.value(0), "*/*");

  tool::dictionary<tool::string, tool::string> assigned;
  // An entry held before the assignment must vanish, not merge with the copied ones.
  assigned[tool::string("old")] = tool::string("gone");
  assigned = copy;
  EXPECT_EQ(assigned.size(), 4);
  EXPECT_EQ(assigned.key(3), "Extra");
  EXPECT_FALSE(assigned.exists(tool::string("old")));
}

TEST(Dictionary, ClearRestartsTheIndexes) {
  tool::dictionary<uint64, uint> map;
  for (uint64 k = 0; k < 50; ++k) map[k * 8] = 1;
  map.clear();
  EXPECT_EQ(map.size(), 0);
  EXPECT_EQ(map.get_index(8), -1);
  // Numbering starts again at 0 after a clear, not at 50.
  EXPECT_EQ(map.get_index(12345, true), 0);
  EXPECT_EQ(map.key(0), 12345u);
}

// Addresses of heap objects: aligned, so their low bits are all zero. Many of
// them must keep insertion indexes and be found again.
TEST(Dictionary, ManyAlignedKeysKeepTheirIndexes) {
  tool::dictionary<uint64, uint> map(36);
  const int n = 100000;
  const uint64 base = 0x00007f3a12340000ull;
  for (int i = 0; i < n; ++i) ASSERT_EQ(map.get_index(base + uint64(i) * 16, true), i);
  for (int i = 0; i < n; ++i) map.value(i) = static_cast<uint>(i * 3);
  for (int i = n - 1; i >= 0; --i) {
    uint value = 0;
    ASSERT_TRUE(map.find(base + uint64(i) * 16, value));
    ASSERT_EQ(value, static_cast<uint>(i * 3));
  }
  // base + 8 lies between two stored keys and base + n * 16 just past the last, so neither may
  // match a neighbour.
  EXPECT_EQ(map.get_index(base + 8), -1);
  EXPECT_EQ(map.get_index(base + uint64(n) * 16), -1);
}

TEST(Dictionary, StringKeysCompareWholeTexts) {
  tool::dictionary<tool::string, tool::string> map(1);
  for (int i = 0; i < 500; ++i) map[tool::string::format("key%d", i)] = tool::string::format("%d", i);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(map.get_index(tool::string::format("key%d", i)), i);
  // A prefix of the stored keys and a stored key with a trailing space must both miss.
  EXPECT_EQ(map.get_index(tool::string("key")), -1);
  EXPECT_EQ(map.get_index(tool::string("key1 ")), -1);
}

}  // namespace

}  // namespace qvtest
