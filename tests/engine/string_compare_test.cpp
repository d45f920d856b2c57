// Equality of String texts (same_string_text): every length the short
// compare handles in its own way, with a difference placed at each unit
// and in either byte of it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/roots.h"
#include "engine/string_obj.h"
#include "engine/value_compare.h"
#include "tests/engine/heap_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

struct StringCompare : vm_test {
  void SetUp() override {
    vm_test::SetUp();
    make_vm(1 << 16, 1 << 16);
  }
  // Units that differ from one another in both bytes, so that a compare
  // reading the wrong units or too few bytes is seen.
  static std::vector<char16_t> units_of(int n) {
    std::vector<char16_t> u(size_t(n) + 1);
    for (int i = 0; i < n; ++i) u[size_t(i)] = char16_t(0x4161 + 0x0103 * i);
    return u;
  }
  bool same(const std::vector<char16_t>& a, int na, const std::vector<char16_t>& b, int nb) {
    pinned x(vm, make_string(*vm, a.data(), na));
    value y = make_string(*vm, b.data(), nb);
    return same_string_text(x.get(), y);
  }
};

TEST_F(StringCompare, EqualTextsOfEveryShortLengthAndLonger) {
  for (int n = 0; n <= 40; ++n) {
    std::vector<char16_t> u = units_of(n);
    EXPECT_TRUE(same(u, n, u, n)) << n;
  }
}

TEST_F(StringCompare, ADifferenceAtAnyUnitOrByteIsSeen) {
  const char16_t flips[] = {0x0001, 0x0100, 0x8000};
  for (int n = 1; n <= 40; ++n) {
    std::vector<char16_t> u = units_of(n);
    for (int k = 0; k < n; ++k)
      for (char16_t flip : flips) {
        std::vector<char16_t> v = u;
        v[size_t(k)] = char16_t(v[size_t(k)] ^ flip);
        EXPECT_FALSE(same(u, n, v, n)) << "length " << n << " unit " << k << " flip " << int(flip);
        EXPECT_FALSE(same(v, n, u, n)) << "length " << n << " unit " << k << " flip " << int(flip);
      }
  }
}

TEST_F(StringCompare, APrefixIsNotTheWhole) {
  for (int n = 0; n <= 20; ++n) {
    std::vector<char16_t> u = units_of(n + 1);
    EXPECT_FALSE(same(u, n, u, n + 1)) << n;
    EXPECT_FALSE(same(u, n + 1, u, n)) << n;
  }
  // The empty String against one whose only unit is 0.
  std::vector<char16_t> zero(2, 0);
  EXPECT_FALSE(same(zero, 0, zero, 1));
}

}  // namespace
}  // namespace qvtest
