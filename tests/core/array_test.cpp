/*
 * Checks the growable array: its exact capacities, what new elements read as, and how copying,
 * removal and pushing behave for plain and string elements. An array allocates nothing until it
 * has something to store, and it keeps its storage when it shrinks.
 */
#include "core/array.h"

#include <gtest/gtest.h>

#include "core/wstr.h"

namespace qvtest {

using tool::array;

namespace {

// Its defaults are not zero, so it shows that new elements are constructed rather than
// zero-filled.
struct range {
  int start = -1;
  int end = -1;
};

TEST(Array, NullArrayGrowsByHalf) {
  array<int> a;
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ(a.head(), nullptr);
  EXPECT_TRUE(a.set_size(0));
  EXPECT_EQ(a.head(), nullptr);  // nothing allocated for nothing
  std::vector<int> caps;
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(a.push(i), i);
    if (caps.empty() || caps.back() != a.capacity()) caps.push_back(a.capacity());
  }
  // Starting at 4, each step adds half, rounded down: 9 + 4 = 13, then 13 + 6 = 19.
  EXPECT_EQ(caps, (std::vector<int>{4, 6, 9, 13, 19, 28, 42}));
  for (int i = 0; i < 30; ++i) EXPECT_EQ(a[i], i);
}

// The larger of half more and the requested size wins: 5 from 4 gives 6, 20 from 4 gives 20. A
// negative size counts as 0.
TEST(Array, GrowthRuleJumpsToRequestedSize) {
  array<int> a(1);
  EXPECT_EQ(a.capacity(), 4);
  array<int> b(4);
  EXPECT_TRUE(b.set_size(5));
  EXPECT_EQ(b.capacity(), 6);
  array<int> c(4);
  EXPECT_TRUE(c.set_size(20));
  EXPECT_EQ(c.capacity(), 20);
  EXPECT_TRUE(c.set_size(-5));
  EXPECT_EQ(c.size(), 0);
  EXPECT_EQ(c.capacity(), 20);  // shrinking keeps the storage
}

TEST(Array, NewElementsReadAsTheirKindsNewValue) {
  array<int> a(3);
  // The old 7 must not show through when the kept storage is used again.
  a[0] = 7;
  EXPECT_TRUE(a.set_size(0));
  EXPECT_TRUE(a.set_size(3));
  EXPECT_EQ(a[0], 0);
  array<range> r(2);
  EXPECT_EQ(r[1].start, -1);
  EXPECT_EQ(r[1].end, -1);
  array<void*> p(1);
  EXPECT_EQ(p[0], nullptr);
}

TEST(Array, StringElementsAreSharedAndReleased) {
  tool::wstring s(u"shared text");
  array<tool::wstring> a;
  for (int i = 0; i < 50; ++i) a.push_or_throw(s);  // several reallocations move them
  EXPECT_EQ(a[49], s);
  array<tool::wstring> b = a;
  b[0] = u"changed";
  EXPECT_EQ(a[0], s);
  EXPECT_TRUE(a.set_size(1));
  EXPECT_TRUE(a.set_size(3));
  EXPECT_TRUE(a[2].is_empty());
  EXPECT_EQ(a[0], s);
}

TEST(Array, PushFromItsOwnElements) {
  array<tool::wstring> a;
  a.push_or_throw(tool::wstring(u"x"));
  for (int i = 0; i < 20; ++i) a.push_or_throw(a[0]);  // the source moves when the array grows
  EXPECT_EQ(a.size(), 21);
  EXPECT_EQ(a[20], u"x");
  array<char> c;
  c.push_or_throw("abcd", 4);
  // Each pass appends the array to itself, so the source lies in the block being replaced: 4
  // characters doubled five times make 128.
  for (int i = 0; i < 5; ++i) c.push_or_throw(c.head(), c.size());
  EXPECT_EQ(c.size(), 128);
  EXPECT_EQ(c[127], 'd');
}

TEST(Array, RemoveAndPop) {
  array<int> a;
  for (int v : {10, 20, 30}) a.push_or_throw(v);
  EXPECT_EQ(a.remove(0), 10);
  ASSERT_EQ(a.size(), 2);
  EXPECT_EQ(a[0], 20);
  EXPECT_EQ(a[1], 30);

  array<char> chars;
  EXPECT_EQ(chars.pop(), 0);
  chars.push_or_throw('q');
  EXPECT_EQ(chars.pop(), 'q');
  EXPECT_TRUE(chars.is_empty());

  int x = 1, y = 2;
  array<int*> ptrs;
  int* out = &x;
  EXPECT_FALSE(ptrs.pop(out));
  EXPECT_EQ(out, &x);  // left alone
  ptrs.push_or_throw(&x);
  ptrs.push_or_throw(&y);
  EXPECT_FALSE(ptrs.remove_item(nullptr));
  EXPECT_TRUE(ptrs.remove_item(&x));
  EXPECT_EQ(ptrs.index_of(&y), 0);

  array<tool::wstring> strs;
  tool::wstring s(u"keep");
  EXPECT_FALSE(strs.pop(s));
  // With nothing to pop, a string is emptied, whereas the pointer above keeps its value.
  EXPECT_TRUE(s.is_empty());
}

TEST(Array, CopiesAndSlices) {
  uint64_t values[] = {1, 2, 3};
  array<uint64_t> a(tool::slice<uint64_t>(values, 3));
  array<uint64_t> b;
  b = a;
  b = b;
  a[0] = 9;
  EXPECT_EQ(b.size(), 3);
  EXPECT_EQ(b[0], 1u);
  EXPECT_EQ(b.as_slice().length, 3);
  EXPECT_EQ(b.as_slice().at(2), 3u);
  // Reading past the end of a slice gives a zero value.
  EXPECT_EQ(b.as_slice().at(3), 0u);
}

}  // namespace

}  // namespace qvtest
