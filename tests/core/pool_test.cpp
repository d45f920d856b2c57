/*
 * Checks that a pool hands out one index per distinct value, counting from 0 in order of first
 * insertion, and that this also holds when several threads intern the same values at once.
 */
#include "core/pool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace qvtest {

namespace {

using tool::uint64;

TEST(Pool, InternGivesOneIndexPerValue) {
  tool::pool<uint64> visited(36);
  EXPECT_FALSE(visited.contains(0x7000));
  EXPECT_EQ(visited.intern(0x7000), 0);
  EXPECT_EQ(visited.intern(0x9000), 1);
  EXPECT_EQ(visited.intern(0x7000), 0);
  EXPECT_TRUE(visited.contains(0x9000));
  // Differs from a stored key only in bit 32, so hashing or comparing just the low half would
  // wrongly find it.
  EXPECT_FALSE(visited.contains(0x7000 + (uint64{1} << 32)));
  EXPECT_EQ(visited.size(), 2);
  visited.clear();
  EXPECT_FALSE(visited.contains(0x7000));
  EXPECT_EQ(visited.intern(0x9000), 0);
}

// Hash and equality both look at the last digit alone; equal values must hash alike.
struct last_digit_traits {
  static tool::uint hash(const int& v) { return static_cast<tool::uint>(v % 10); }
  static bool equal(const int& a, const int& b) { return a % 10 == b % 10; }
};

TEST(Pool, TraitsDecideSameness) {
  tool::pool<int, last_digit_traits> digits(4);
  EXPECT_EQ(digits.intern(13), 0);
  EXPECT_EQ(digits.intern(23), 0);
  EXPECT_EQ(digits.intern(4), 1);
}

TEST(Pool, ThreadsShareOnePool) {
  tool::pool<uint64> shared(36);
  const int per_thread = 5000;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared] {
      for (int i = 0; i < per_thread; ++i) shared.intern(0x10000 + uint64(i) * 16);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(shared.size(), per_thread);
  for (int i = 0; i < per_thread; ++i) ASSERT_TRUE(shared.contains(0x10000 + uint64(i) * 16));
}

}  // namespace

}  // namespace qvtest
