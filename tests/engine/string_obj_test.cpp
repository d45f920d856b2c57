// Heap strings: constructors, GETRANGE, the reverse search and the hooks.
#include "engine/string_obj.h"

#include <algorithm>
#include <cstring>

#include "tests/engine/object_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

// Fixture for the string tests. units reads string_length units instead of stopping at a
// terminator, so zero units inside a string are compared too.
class Strings : public object_test {
 protected:
  std::u16string units(value s) {
    return std::u16string(string_chars(s), size_t(string_length(s)));
  }
  ref hello() { return hold(make_string_from_tool(*vm, u"hello")); }
};

TEST_F(Strings, UnitsAreCopiedOrZeroAndAlwaysTerminated) {
  // A null source with length 5 means five zero units, not an empty string, so index 5 below is
  // the terminator and not a unit.
  ref zeros = hold(make_string(*vm, nullptr, 5));
  EXPECT_EQ(units(zeros), std::u16string(5, u'\0'));
  EXPECT_EQ(string_chars(zeros)[5], 0);
  ref filled = hold(make_string_filled(*vm, u'x', 3));
  EXPECT_EQ(units(filled), u"xxx");
  EXPECT_EQ(string_chars(filled)[3], 0);
  ref empty = hold(string_dispatch.new_instance(*vm, undefined_value));
  EXPECT_TRUE(is_string(empty));
  EXPECT_EQ(string_length(empty), 0);
  // A negative length is reported as error_no_memory.
  EXPECT_EQ(raised([&] { make_string(*vm, nullptr, -1); }), error_no_memory);
}

// Strings are made in bytes a collection left behind: whatever those held,
// every unit is the maker's, and the terminator and the padding are zero.
TEST_F(Strings, NewStringsOverUsedBytesKeepTheirTerminatorAndPaddingZero) {
  ref source = hello();
  // n runs past the five units of hello, so make_substring may give fewer than n. The checks
  // therefore use the length read back from the result.
  for (int32_t n = 0; n <= 9; ++n) {
    SCOPED_TRACE(n);
    using maker = value (*)(VM&, value, int32_t);
    maker makers[] = {
        [](VM& vm, value, int32_t k) { return make_string(vm, nullptr, k); },
        [](VM& vm, value, int32_t k) { return make_string_filled(vm, u'y', k); },
        [](VM& vm, value src, int32_t k) { return make_substring(vm, src, 0, k); },
        [](VM& vm, value, int32_t k) {
          // make_string_to_fill leaves the units to its caller. The fill writes exactly k of them,
          // so a zero terminator can only come from the maker.
          value made = make_string_to_fill(vm, k);
          std::fill_n(string_chars(made), k, u'w');
          return made;
        },
    };
    for (maker make : makers) {
      space* s = vm->current_space;
      // Dirties the bytes at the free pointer, where the next object will go. The cap by left()
      // keeps the write inside the space.
      std::memset(s->free, 0xAB, std::min<size_t>(s->left(), 256));
      value made = make(*vm, source.get(), n);
      int32_t length = string_length(made);
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(string_chars(made) + length);
      const uint8_t* end = ptr_of<uint8_t>(made) + string_footprint(length);
      for (const uint8_t* b = bytes; b < end; ++b) EXPECT_EQ(*b, 0) << (b - bytes);
      // 0xABAB is what two leftover fill bytes read as, so this catches a unit the maker counted
      // but did not write.
      for (int32_t i = 0; i < length; ++i) EXPECT_NE(string_chars(made)[i], 0xABAB) << i;
    }
  }
  EXPECT_EQ(units(make_string_of_unit(*vm, u'z')), u"z");
}

// A String asked for without units is all zero units, at every length whose
// fill is written in its own way and past them, over bytes a collection
// left behind.
TEST_F(Strings, StringsMadeWithoutUnitsAreZeroAtEveryLength) {
  for (int32_t n = 0; n <= 40; ++n) {
    SCOPED_TRACE(n);
    space* s = vm->current_space;
    std::memset(s->free, 0xAB, std::min<size_t>(s->left(), 256));
    value made = make_string(*vm, nullptr, n);
    ASSERT_EQ(string_length(made), n);
    EXPECT_EQ(units(made), std::u16string(size_t(n), u'\0'));
    const uint8_t* end = ptr_of<uint8_t>(made) + string_footprint(n);
    for (const uint8_t* b = reinterpret_cast<const uint8_t*>(string_chars(made) + n); b < end; ++b)
      EXPECT_EQ(*b, 0);
  }
}

// Against the five units of hello, end is exclusive and a negative start adds 5, so -3 becomes 2.
// A negative end adds 6, so -1 becomes 5 and {1, -1} gives units 1 to 4. Reversed bounds are
// swapped: {4, 1} reads 1 to 3. An end outside the text is clamped, while a start outside it gives
// undefined.
TEST_F(Strings, RangesCountNegativePositionsFromTheEnd) {
  ref s = hello();
  struct {
    int start, end;
    const char16_t* expected;  // null: undefined
  } cases[] = {
      {1, -1, u"ello"}, {-3, 5, u"llo"}, {4, 1, u"ell"}, {0, 5, u"hello"}, {5, 5, u""},
      {2, 99, u"llo"},  {0, -9, u""},    {6, 5, nullptr}, {-6, 5, nullptr},
  };
  for (const auto& c : cases) {
    value r = string_range(*vm, s, c.start, c.end);
    if (!c.expected) {
      EXPECT_EQ(r, undefined_value) << c.start << ".." << c.end;
    } else {
      ASSERT_TRUE(is_string(r)) << c.start << ".." << c.end;
      EXPECT_EQ(units(r), c.expected) << c.start << ".." << c.end;
    }
  }
}

TEST_F(Strings, SubstringsAndCopiesSurviveTheCollectionTheyTrigger) {
  ref s = hello();
  ref sub = hold(make_substring(*vm, s, 1, 3));
  EXPECT_EQ(units(sub), u"ell");
  vm->collect_garbage();
  // The source pointer lies inside a heap string. Making the copy may collect and move that
  // string, and the copy must still get the right units.
  ref copy = hold(make_string_from_chars(*vm, string_chars(s) + 1, 4));
  EXPECT_EQ(units(copy), u"ello");
  EXPECT_EQ(units(s), u"hello");
}

TEST_F(Strings, TextFromOtherEncodings) {
  // The 7 bytes are 1 + 2 + 4 for three characters. The last one becomes a surrogate pair, so the
  // string has four units.
  ref from_utf8 = hold(make_string_from_utf8(*vm, "a\xC3\xA9\xF0\x9F\x98\x80", 7));
  EXPECT_EQ(units(from_utf8), u"a\u00E9\U0001F600");
  ref from_mbcs = hold(make_string_from_mbcs(*vm, "caf\xC3\xA9"));
  EXPECT_EQ(units(from_mbcs), u"caf\u00E9");
  ref from_wcs = hold(make_string_from_wcs(*vm, u"wide"));
  EXPECT_EQ(units(from_wcs), u"wide");
}

TEST_F(Strings, PrintsBetweenQuotesWithoutEscapes) {
  EXPECT_EQ(printed(hold(make_string_from_tool(*vm, u"say \"hi\"\n"))), "\"say \"hi\"\n\"");
}

TEST_F(Strings, EqualTextsHashAlike) {
  ref a = hello();
  ref b = hello();
  // Two separate objects, so equal hashes must come from the units and not from the address.
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(value_hash(a), value_hash(b));
  EXPECT_EQ(value_hash(a), string_hash(a));
}

// The range limits where a match may begin, not where it ends. In the first 4 units "abc" is found
// at 3 though it runs to 5, while "bc" at 4 begins too late and 1 is the answer. An empty pattern
// matches at the start of the range.
TEST_F(Strings, FindLastMatchesMayRunPastTheRange) {
  const char16_t text[] = u"abcabcab";
  struct {
    int start, length;
    const char16_t* pattern;
    int expected;  // -1: none
  } cases[] = {
      {0, 8, u"abc", 3}, {0, 8, u"ab", 6},   {0, 4, u"bc", 1},  {0, 4, u"abc", 3},
      {0, 8, u"", 0},    {2, 3, u"", 2},     {0, 8, u"x", -1},  {0, 8, u"abx", -1},
      {7, 1, u"bz", -1}, {6, 2, u"abc", -1}, {0, 0, u"a", -1},
  };
  for (const auto& c : cases) {
    const char16_t* p = find_last_wchars(text + c.start, c.length, c.pattern);
    // The offset is taken from text and not from the start of the range, so {2, 3} with an empty
    // pattern gives 2.
    EXPECT_EQ(p ? int(p - text) : -1, c.expected) << c.start << " " << c.length;
  }
}

}  // namespace
}  // namespace qvtest
