// The growable block for bodies kept in memory: appends keep every byte in
// order across growth steps, reservations keep what is there, and an
// impossible size is refused rather than wrapped.
#include <gtest/gtest.h>

#include <string>

#include "platform/byte_block.h"

namespace {

TEST(ByteBlock, AppendsSurviveGrowthInOrder) {
  byte_block b;
  EXPECT_TRUE(b.empty());
  std::string expected;
  // Pieces of odd sizes across several doublings of the first capacity.
  for (int i = 0; i < 300; ++i) {
    std::string piece(size_t(1000 + i * 37), char('a' + i % 26));
    ASSERT_TRUE(b.append(piece.data(), piece.size()));
    expected += piece;
  }
  ASSERT_EQ(b.size(), expected.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), b.size()), expected);
  EXPECT_TRUE(b.append(nullptr, 0));
  EXPECT_EQ(b.size(), expected.size());
}

TEST(ByteBlock, ReserveKeepsTheBytesAndTheSize) {
  byte_block b;
  ASSERT_TRUE(b.append("abc", 3));
  ASSERT_TRUE(b.reserve(8u << 20));
  EXPECT_EQ(b.size(), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 3), "abc");
  std::string big(6u << 20, 'z');
  ASSERT_TRUE(b.append(big.data(), big.size()));
  EXPECT_EQ(b.data()[3], 'z');
  EXPECT_EQ(b.data()[b.size() - 1], 'z');
}

TEST(ByteBlock, ImpossibleSizesAreRefused) {
  byte_block b;
  ASSERT_TRUE(b.append("x", 1));
  EXPECT_FALSE(b.append("y", SIZE_MAX));
  EXPECT_FALSE(b.reserve(SIZE_MAX - 1));
  EXPECT_EQ(b.size(), 1u);
}

}  // namespace
