/*
 * Checks tool::sort against std::sort, with comparators that follow no order, and on folder
 * entries, which bring their own ordering. Arrays are sorted in place from a pointer and a count.
 */
#include "core/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/folder_item.h"

namespace qvtest {

namespace {

using tool::sort;

TEST(Sort, OrdersLikeTheStandardLibrary) {
  // The fixed seed gives the same arrays on each run.
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 9, 10, 11, 100, 1000, 5000}) {
    // A spread of 3 fills the array with duplicates, while 1000000 leaves few; the sizes 9, 10 and
    // 11 lie around the point where insertion sort alone no longer does the work.
    for (int spread : {3, 1000000}) {
      std::vector<int> v(static_cast<size_t>(n));
      for (auto& x : v) x = int(rng() % unsigned(spread));
      std::vector<int> expect = v;
      std::sort(expect.begin(), expect.end());
      sort(v.data(), n, [](int a, int b) { return a < b; });
      EXPECT_EQ(v, expect) << n;
    }
  }
  std::vector<int> up(1000), down(1000);
  // Already ordered and reversed input are shapes that random data hardly gives. down holds 1000
  // to 1, so element i must end up as i + 1.
  for (int i = 0; i < 1000; ++i) up[size_t(i)] = i, down[size_t(i)] = 1000 - i;
  std::vector<int> expect = up;
  sort(up.data(), 1000, [](int a, int b) { return a < b; });
  EXPECT_EQ(up, expect);
  sort(down.data(), 1000, [](int a, int b) { return a < b; });
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(down[size_t(i)], i + 1);
}

// Comparators that contradict themselves (as a script's may) never take the
// sort outside the array; the elements come out permuted, none lost.
TEST(Sort, InconsistentComparatorsStayInside) {
  std::mt19937 rng(11);
  // None of the three is a strict ordering of distinct values: always claims a < b and b < a at
  // once, never calls all elements equal, and coin may change its answer for the same pair.
  auto always = [](int, int) { return true; };
  auto never = [](int, int) { return false; };
  auto coin = [&](int, int) { return (rng() & 1) != 0; };
  for (int n : {10, 11, 57, 1000, 4096}) {
    std::vector<int> base(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) base[size_t(i)] = i;
    for (int kind = 0; kind < 3; ++kind) {
      std::vector<int> v = base;
      if (kind == 0) sort(v.data(), n, always);
      if (kind == 1) sort(v.data(), n, never);
      if (kind == 2) sort(v.data(), n, coin);
      // The order after such a sort means nothing, so it is put right with std::sort; any lost or
      // doubled element then shows as a difference from 0 to n - 1.
      std::sort(v.begin(), v.end());
      EXPECT_EQ(v, base) << n << " " << kind;
    }
  }
}

TEST(Sort, ComparesAFewTimesForShortRuns) {
  // Nine elements take insertion sort alone: already sorted input needs one
  // comparison per neighbour pair.
  std::vector<int> v = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  int calls = 0;
  sort(v.data(), 9, [&](int a, int b) { return ++calls, a < b; });
  EXPECT_EQ(calls, 8);
}

// Directories come before files, and names decide within each group: "beta" is a directory and so
// precedes the file "Alpha". A name that is the beginning of another, as "a" is of "a.txt", comes
// first.
TEST(Sort, FolderEntries) {
  nlv::folder_item items[4];
  const char16_t* names[] = {u"Beta", u"alpha", u"Alpha", u"beta"};
  uint32_t flags[] = {0, tool::filesystem::directory, 0, tool::filesystem::directory};
  for (int i = 0; i < 4; ++i) items[i].name = names[i], items[i].flags = flags[i];
  tool::sort(items, 4);
  const char16_t* expect[] = {u"alpha", u"beta", u"Alpha", u"Beta"};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(items[i].name == expect[i]) << i;

  nlv::folder_item ext[2];
  ext[0].name = u"a.txt";
  ext[1].name = u"a";
  tool::sort(ext, 2);
  EXPECT_TRUE(ext[0].name == u"a");
}

}  // namespace

}  // namespace qvtest
