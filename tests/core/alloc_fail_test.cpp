#include "core/alloc_fail.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/symbol_table.h"
#include "core/url.h"
#include "core/utf8.h"
#include "core/wstr.h"

namespace qvtest {

namespace {

class AllocationFailure : public ::testing::Test {
 protected:
  void TearDown() override { tool::disarm_allocation_failure(); }
};

// What a decoder gave: its text, or nothing when it reported running out
// of memory (false or std::bad_alloc).
using decoded = std::optional<std::u16string>;

struct decoder_case {
  const char* name;
  std::function<decoded()> decode;
  std::u16string expected;
};

// A leading mark, then every width and a pair: every branch of the decoders
// that writes.
const std::string utf8_text = "\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80 end";
const std::u16string utf16_text = u"gr\u00FC\u00DF \u20AC \U0001F600 end";

std::u16string units_of(const tool::wstring& w) { return std::u16string(w.c_str(), size_t(w.length())); }

std::vector<decoder_case> decoder_cases() {
  return {
      {"bulk decoder",
       [] {
         tool::array<char16_t> out;
         out.push_or_throw(u"old", 3);
         if (!tool::utf8_to_utf16(reinterpret_cast<const tool::byte*>(utf8_text.data()), int(utf8_text.size()), out)) {
           EXPECT_TRUE(out.is_empty()) << "a failed decoding leaves nothing behind";
           return decoded();
         }
         return decoded(std::u16string(out.begin(), out.end()));
       },
       utf16_text},
      {"wide string", [] { return decoded(units_of(tool::utf8_to_wstring(utf8_text.data(), int(utf8_text.size())))); }, utf16_text},
      {"wide string from UTF-8",
       [] { return decoded(units_of(tool::wstring::from_utf8(utf8_text.data(), int(utf8_text.size())))); },
       utf16_text},
      {"holder",
       [] {
         tool::wide_from_utf8 holder(utf8_text.c_str(), int(utf8_text.size()));
         return decoded(std::u16string(holder.c_str(), size_t(holder.length())));
       },
       utf16_text},
      {"URL unescape",
       [] { return decoded(units_of(tool::url::unescape("gr%C3%BC%C3%9F %E2%82%AC %F0%9F%98%80 end"))); }, utf16_text},
  };
}

// Runs f with its 1st, 2nd, 3rd, ... counted allocation failing until a run
// meets no failure; every run must report the failure or give the answer of
// a run without one. Returns the count of failing runs.
int sweep(const decoder_case& c) {
  int failures = 0;
  for (long long n = 1;; ++n) {
    tool::arm_allocation_failure_at(n);
    decoded got;
    try {
      got = c.decode();
    } catch (const std::bad_alloc&) {
    }
    bool failed = tool::allocation_failed();
    tool::disarm_allocation_failure();
    if (got) EXPECT_EQ(*got, c.expected) << c.name << " with allocation " << n << " failing";
    if (!failed) {
      EXPECT_TRUE(got.has_value()) << c.name << " reported a failure that did not happen";
      return failures;
    }
    ++failures;
    if (n > 1000) {
      ADD_FAILURE() << c.name << " never ends its allocations";
      return failures;
    }
  }
}

TEST_F(AllocationFailure, TextDecodersReportEveryFailingAllocation) {
  for (const auto& c : decoder_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.decode(), decoded(c.expected));
    EXPECT_GT(sweep(c), 0) << "the decoder allocates nothing the count sees";
  }
}

TEST_F(AllocationFailure, ArrayGrowthFailsLeavingTheArrayAsItWas) {
  tool::array<int> a;
  for (int i = 0; i < 4; ++i) a.push_or_throw(i);
  ASSERT_EQ(a.capacity(), 4);
  tool::arm_allocation_failure_at(1);
  EXPECT_EQ(a.push(4), -1);
  EXPECT_TRUE(tool::allocation_failed());
  EXPECT_EQ(a.size(), 4);
  EXPECT_EQ(a[3], 3);
  tool::arm_allocation_failure_at(1);
  EXPECT_THROW(tool::array<int>{a}, std::bad_alloc);
  tool::arm_allocation_failure_at(1);
  EXPECT_THROW(a.push_or_throw(4), std::bad_alloc);
  tool::disarm_allocation_failure();
  EXPECT_EQ(a.push(4), 4);
}

TEST_F(AllocationFailure, UncountedAllocationsLeaveTheCountAlone) {
  tool::arm_allocation_failure_at(1);
  {
    tool::uncounted_allocations checking;
    tool::array<int> a;
    EXPECT_EQ(a.push(1), 0);
  }
  EXPECT_FALSE(tool::allocation_failed());
  tool::array<int> b;
  EXPECT_EQ(b.push(1), -1);
  EXPECT_TRUE(tool::allocation_failed());
}

TEST_F(AllocationFailure, SymbolTableKeepsItsNumbersWhenANameCannotBeAdded) {
  // Enough names to grow the index and the list and to fill blocks, some
  // longer than a block: each is added under every failing allocation in
  // turn, and a failed add leaves the table as it was.
  auto name_of = [](int i) { return "name" + std::to_string(i) + std::string(i % 500 == 0 ? 20000 : 0, 'x'); };
  tool::symbol_table table;
  int failures = 0;
  for (int i = 1; i <= 4000; ++i) {
    std::string name = name_of(i);
    for (long long n = 1;; ++n) {
      tool::arm_allocation_failure_at(n);
      int number = table.intern(name.c_str());
      bool failed = tool::allocation_failed();
      tool::disarm_allocation_failure();
      if (!failed) {
        ASSERT_EQ(number, i);
        break;
      }
      ++failures;
      ASSERT_EQ(number, 0) << name.substr(0, 12) << ", allocation " << n;
      ASSERT_EQ(table.size(), i - 1);
    }
  }
  EXPECT_GE(failures, 8);
  for (int i = 1; i <= 4000; ++i) {
    ASSERT_EQ(table.intern(name_of(i).c_str()), i);
    ASSERT_EQ(table.name_of(i), name_of(i));
  }
}

}  // namespace

}  // namespace qvtest
