/*
 * Pins down how the engine packs its values into 64 bits and what the language rules make of them.
 * The first tests need no heap: they check bit patterns, kind tests, hashes, float truncation and
 * number text as pure functions. The ValueRules tests create a VM and check truth, equality,
 * ordering and conversion, since these can involve strings and arrays. Heap values there are
 * pinned and read again through a held at each use, because an allocation may move them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <cmath>
#include <limits>

#include "core/hash.h"
#include "engine/convert.h"
#include "engine/roots.h"
#include "engine/symbol.h"
#include "engine/vector.h"
#include "tests/engine/heap_fixture.h"

namespace qvtest {

using namespace nlv;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The upper 32 bits are the tag word and the lower 32 the payload of an Integer or a symbol. A
// Float is its double shifted right by one with the top bit set: 1.0 is 0x3FF0000000000000, which
// becomes 0x1FF8000000000000 and then 0x9FF8000000000000.
TEST(ValueEncoding, TagWordsAndPayloads) {
  EXPECT_EQ(int_value(-2).bits, 0x40000000FFFFFFFEull);
  EXPECT_EQ(symbol_value(7).bits, 0x2000000000000007ull);
  EXPECT_EQ(undefined_value.bits, 0x2000000000000002ull);
  EXPECT_EQ(float_value(1.0).bits, 0x9FF8000000000000ull);
  EXPECT_EQ(int_of(int_value(INT32_MIN)), INT32_MIN);
  // The shift moves the sign of the double to bit 30 of the tag word, so a negative Float has both
  // top bits set.
  EXPECT_EQ(value_tag(float_value(-2.0)) & 0xC0000000u, 0xC0000000u);
  EXPECT_TRUE(is_float(float_value(-2.0)));
  // Any tag word with bit 31 set is a float.
  EXPECT_TRUE(is_float(value{0x8000000000000000ull}));
  EXPECT_TRUE(is_float(value{0xFFFFFFFF00000000ull}));
}

TEST(ValueEncoding, AFloatLosesOnlyItsLowestMantissaBit) {
  const double exact[] = {1.0, 0.5, -2.0, 0.0, -0.0, infinity, -infinity, 1e300, -3.25};
  for (double d : exact) {
    value v = float_value(d);
    // Bits are compared because 0.0 == -0.0 would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(float_of(v)), std::bit_cast<uint64_t>(d)) << d;
  }
  // The double just above 1.0 differs from it only in the bit that the shift drops, so it comes
  // back as 1.0.
  double odd = std::bit_cast<double>(0x3FF0000000000001ull);
  EXPECT_EQ(float_of(float_value(odd)), 1.0);
  EXPECT_EQ(float_value_from_bits(0x3FF0000000000001ull), float_value(1.0));
  EXPECT_TRUE(std::isnan(float_of(float_value(nan_value))));
}

TEST(ValueEncoding, KindTestsAnswerByTheTagWordAlone) {
  // One expected answer per kind test. A symbol needs only the top of its tag word to match, so
  // 0x2FFFFFFF passes, while an Integer needs exactly 0x40000000: 0x40000001 is set but is no kind
  // tested here.
  struct row {
    value v;
    bool heap, object_ref, symbol, integer, floating, set;
  };
  int anchor = 0;
  const row rows[] = {
      {value{}, false, false, false, false, false, false},
      {heap_value(&anchor), true, false, false, false, false, true},
      {object_ref_value(&anchor, 15), false, true, false, false, false, true},
      {nothing_value, false, false, true, false, false, true},
      {symbol_value(0x0FFFFFFF), false, false, true, false, false, true},
      {value{0x2FFFFFFF00000001ull}, false, false, true, false, false, true},
      {int_value(0), false, false, false, true, false, true},
      {value{0x4000000100000000ull}, false, false, false, false, false, true},
      {float_value(0.0), false, false, false, false, true, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.v.bits);
    EXPECT_EQ(is_heap_ref(r.v), r.heap);
    EXPECT_EQ(is_object_ref(r.v), r.object_ref);
    EXPECT_EQ(is_symbol(r.v), r.symbol);
    EXPECT_EQ(is_int(r.v), r.integer);
    EXPECT_EQ(is_float(r.v), r.floating);
    EXPECT_EQ(is_number(r.v), r.integer || r.floating);
    EXPECT_EQ(value_is_set(r.v), r.set);
  }
  // The address and the index share one value, and each must come back without traces of the
  // other.
  EXPECT_EQ(ptr_of(object_ref_value(&anchor, 15)), &anchor);
  EXPECT_EQ(object_ref_index(object_ref_value(&anchor, 15)), 15u);
  // A value that was never set has no class, and asking for it must not follow a pointer.
  EXPECT_EQ(value_class_of(value{}), nullptr);
  EXPECT_FALSE(is_string(value{}));
}

TEST(ValueEncoding, MakersForFlagsAndStores) {
  EXPECT_EQ(bool_value(1), true_value);
  EXPECT_EQ(bool_value(0x100), false_value);  // only the low byte counts
  EXPECT_EQ(bool_value(-1), true_value);
  EXPECT_EQ(nothing_to_undefined(nothing_value), undefined_value);
  EXPECT_EQ(nothing_to_undefined(null_value), null_value);
  // Only false itself fails this test. Null passes, though to_bool counts it as false.
  EXPECT_TRUE(is_not_false(null_value));
  EXPECT_FALSE(is_not_false(false_value));
  EXPECT_TRUE(is_bool(true_value));
  EXPECT_FALSE(is_bool(null_value));
}

TEST(ValueEncoding, ImmediatesHaveTheirRecords) {
  EXPECT_EQ(value_class_of(int_value(3)), &integer_dispatch);
  EXPECT_EQ(value_class_of(float_value(3)), &float_dispatch);
  // true and false are symbols, so they share the symbol record.
  EXPECT_EQ(value_class_of(true_value), &symbol_dispatch);
  EXPECT_STREQ(value_type_name(int_value(3)), "Integer");
  EXPECT_STREQ(value_type_name(float_value(3)), "Float");
  EXPECT_STREQ(value_type_name(value{}), "");
  // No record of the engine has a reference table.
  cobject_object fake{};
  // Even with a record in place, a reference of index 2 has no class when that record lacks the
  // table.
  fake.record = &cobject_dispatch;
  EXPECT_EQ(value_class_of(object_ref_value(&fake, 2)), nullptr);
}

TEST(ValueHash, IntegersFloatsAndSymbols) {
  struct row {
    uint32_t x, hash;
  };
  // Fixed results, so a change to the integer hash shows up here. 0xFFFFFFFF is the payload of the
  // Integer -1.
  const row rows[] = {{0, 0xac85e9bd}, {1, 0x9d1ca0ca}, {2, 0x8eb3ebd8},
                      {0xFFFFFFFF, 0xee985707}, {12345, 0x13aadc5f}};
  for (const row& r : rows) {
    EXPECT_EQ(int_hash(r.x), r.hash);
    EXPECT_EQ(value_hash(int_value(int32_t(r.x))), r.hash);
  }
  // A Float is hashed by its packed word, not by the double it stands for.
  EXPECT_EQ(value_hash(float_value(2.5)), tool::hash_words(float_value(2.5).bits));
  EXPECT_EQ(value_hash(symbol_value(42)), 42u);
  EXPECT_EQ(symbol_of_name("valueOf"), symbol_value(sym_valueOf));
}

TEST(FloatToInt, TruncatesAndSaturates) {
  EXPECT_EQ(float_to_int(3.9), 3);
  EXPECT_EQ(float_to_int(-3.9), -3);
  EXPECT_EQ(float_to_int(-2147483648.0), INT32_MIN);
  EXPECT_EQ(float_to_int(2147483647.5), INT32_MAX);
  // One past the highest Integer gives INT32_MIN, not INT32_MAX, and so does NaN. The optional
  // second argument replaces that result.
  EXPECT_EQ(float_to_int(2147483648.0), INT32_MIN);
  EXPECT_EQ(float_to_int(nan_value), INT32_MIN);
  EXPECT_EQ(float_to_int(-infinity, 0), 0);
}

TEST(NumberText, TrailingZerosGoDownToOneDigit) {
  struct row {
    double d;
    const char* text;
  };
  // Text is written without an exponent: 1e20 appears in full, and 1e-7 is too small for the
  // digits kept and ends as 0.0.
  const row rows[] = {{100.0, "100.0"}, {0.25, "0.25"}, {2.5, "2.5"}, {3.0, "3.0"},
                      {-1.5, "-1.5"}, {1e-7, "0.0"}, {1e20, "100000000000000000000.0"}};
  char buf[330];
  for (const row& r : rows) EXPECT_STREQ(format_float(buf, sizeof buf, r.d), r.text);
  // Written as a subtraction because 2147483648 does not fit an int.
  EXPECT_STREQ(format_int(buf, sizeof buf, -2147483647 - 1), "-2147483648");
  char small[4];
  // Five digits do not fit in four chars, and the result is empty text instead of a cut number.
  EXPECT_STREQ(format_int(small, sizeof small, 12345), "");
}

// Values made for a test are pinned, so the tables below stay valid while
// later values are made (every allocation collects in the stress build).
struct ValueRules : qvtest::vm_test {
  // A deque, because adding at the end does not move the elements already there: every pin stays
  // at its address.
  std::deque<pinned> kept;

  // Names a pinned value by its index and reads it only when converted to a value, so a table row
  // built before a collection still yields the current address. It must not outlive its fixture.
  struct held {
    ValueRules* owner;
    size_t index;
    operator value() const { return owner->kept[index].get(); }
  };

  void SetUp() override {
    qvtest::vm_test::SetUp();
    make_vm(1 << 16, 1 << 16);
  }
  void TearDown() override {
    // Releases the pins before the base class tears down, while the VM they were made with is
    // still in place.
    kept.clear();
    qvtest::vm_test::TearDown();
  }
  held h(value v) {
    kept.emplace_back(vm, v);
    return held{this, kept.size() - 1};
  }
  // Builds a String by hand from its footprint, record, length and units. Nothing else is
  // allocated before h pins it, so v stays valid meanwhile.
  held text(const char16_t* s) {
    int n = 0;
    while (s[n]) ++n;
    value v = vm->allocate(string_footprint(n));
    auto* o = object_at<string_object>(v);
    o->record = &string_dispatch;
    o->length = n;
    for (int i = 0; i < n; ++i) string_units(o)[i] = s[i];
    return h(v);
  }
  // Arrays of immediates.
  held array_of(std::initializer_list<value> items) {
    // The items are not pinned and making the array may collect, so a heap reference among them
    // could go stale. Immediates cannot.
    value a = make_array(*vm, int32_t(items.size()));
    int i = 0;
    for (value v : items) array_set(*vm, a, i++, v);
    return h(a);
  }
  int compare(value a, value b, int mode = 0) { return vm->compare(a, b, mode); }
  // Gives the code of the error raised, or -1 when the comparison succeeds.
  int error_of_compare(value a, value b) {
    try {
      vm->compare(a, b, 0);
    } catch (const error_event& e) {
      return e.code;
    }
    return -1;
  }
};

// Both zeros and empty text are false. NaN, the text "0" and an empty array are true.
TEST_F(ValueRules, Truth) {
  const held falsy[] = {h(false_value), h(undefined_value), h(null_value), h(nothing_value),
                        h(int_value(0)), h(float_value(0.0)), h(float_value(-0.0)), text(u"")};
  for (value v : falsy) EXPECT_FALSE(vm->to_bool(v)) << v.bits;
  const held truthy[] = {h(true_value), h(symbol_value(sym_prototype)), h(int_value(-1)),
                         h(float_value(nan_value)), text(u"0"), array_of({})};
  for (value v : truthy) EXPECT_TRUE(vm->to_bool(v)) << v.bits;
}

// Numbers are the same only if kind and bits agree: 1 differs from 1.0 and 0.0 from -0.0, while
// NaN equals itself. Strings are compared by their units.
TEST_F(ValueRules, StrictEquality) {
  EXPECT_FALSE(same_value_or_string(int_value(1), float_value(1.0)));
  EXPECT_FALSE(same_value_or_string(float_value(0.0), float_value(-0.0)));
  EXPECT_TRUE(same_value_or_string(float_value(nan_value), float_value(nan_value)));
  held abc = text(u"abc");
  held abc2 = text(u"abc");
  held abd = text(u"abd");
  held ab = text(u"ab");
  EXPECT_TRUE(same_value_or_string(abc, abc2));
  EXPECT_FALSE(same_value_or_string(abc, abd));
  EXPECT_FALSE(same_value_or_string(ab, abc));
}

TEST_F(ValueRules, LooseEquality) {
  struct row {
    held a, b;
    bool equal;
  };
  // Null equals undefined, false and 0 but not 1.0. Text equals the number it spells and the
  // symbol of the same name. Arrays are compared item by item under these same loose rules, so [1,
  // 2] equals [1.0, 2].
  const row rows[] = {
      {h(int_value(1)), h(float_value(1.0)), true},
      {text(u"1"), h(int_value(1)), true},
      {h(float_value(5.0)), text(u"5"), true},
      {h(undefined_value), h(null_value), true},
      {h(null_value), h(false_value), true},
      {h(int_value(0)), h(null_value), true},
      {h(float_value(1.0)), h(null_value), false},
      {h(true_value), h(int_value(1)), true},
      {text(u"ab"), h(symbol_value_of("ab")), true},
      {text(u"ab"), text(u"ab"), true},
      {text(u"true"), h(true_value), true},
      {h(undefined_value), h(symbol_value_of("ab")), false},
      {array_of({int_value(1), int_value(2)}), array_of({float_value(1.0), int_value(2)}), true},
      {array_of({int_value(1)}), array_of({int_value(1), int_value(2)}), false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(vm->loose_equal(r.a, r.b), r.equal) << value(r.a).bits << " " << value(r.b).bits;
    // Repeated with the sides swapped, because a pair of different kinds may take another branch.
    EXPECT_EQ(vm->loose_equal(r.b, r.a), r.equal) << value(r.b).bits << " " << value(r.a).bits;
  }
}

TEST_F(ValueRules, Ordering) {
  // The two differ by more than the bit a Float loses, so 0 comes from a tolerance in the
  // comparison. 1.001 lies outside it.
  EXPECT_EQ(compare(float_value(1.0), float_value(1.0000000000000004)), 0);
  EXPECT_EQ(compare(float_value(1.0), float_value(1.001)), -1);
  // NaN has no order, and here it compares as equal to 3.
  EXPECT_EQ(compare(float_value(nan_value), int_value(3)), 0);
  EXPECT_EQ(compare(int_value(-5), int_value(3)), -1);
  // Subtracting these would wrap around to 1 and give the wrong sign.
  EXPECT_EQ(compare(int_value(INT32_MIN), int_value(INT32_MAX)), -1);
  // Compared as numbers. As text, "5" would sort after "10".
  EXPECT_EQ(compare(int_value(5), text(u"10")), -1);
  struct row {
    held a, b;
    int order;
  };
  // Text goes by unit value, so U+00E9 sorts after z, and a prefix sorts before the longer text.
  // In arrays the first difference decides: [1, 3] is above [1, 2, 9] although it is shorter.
  const row rows[] = {
      {text(u"ab"), text(u"abc"), -1},
      {text(u"b"), text(u"abc"), 1},
      {text(u"\u00e9"), text(u"z"), 1},
      {h(symbol_value_of("apple")), h(symbol_value_of("banana")), -1},
      {array_of({int_value(1), int_value(2)}), array_of({int_value(1), int_value(2), int_value(3)}), -1},
      {array_of({int_value(1), int_value(3)}), array_of({int_value(1), int_value(2), int_value(9)}), 1},
      {array_of({}), array_of({}), 0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(compare(r.a, r.b), r.order);
    EXPECT_EQ(compare(r.b, r.a), -r.order);
  }
}

// Two cells with equal contents have no natural order. Mode 0 raises error 5 for them, while mode
// 1 falls back to their hashes.
TEST_F(ValueRules, ValuesWithoutAnOrderRaiseOrSortByHash) {
  held a = h(qvtest::make_cell(*vm, 1));
  held b = h(qvtest::make_cell(*vm, 1));
  EXPECT_EQ(error_of_compare(a, b), 5);
  // The unsigned difference is read as signed, so the order wraps: hash 1 minus hash 0xFFFFFFFF is
  // 2, which puts the first after the second.
  int32_t diff = int32_t(value_hash(a) - value_hash(b));
  EXPECT_EQ(compare(a, b, 1), diff < 0 ? -1 : 1);
  EXPECT_EQ(compare(a, a, 1), 0);
}

TEST_F(ValueRules, NumberConversions) {
  struct row {
    const char16_t* text;
    value integer, number;
  };
  // The two conversions read text by different rules. As an Integer, "0x1F" is hexadecimal and
  // "010" octal; as a Float they give 0.0 and 10.0. "1e3" stops at the e for an Integer but is
  // 1000.0 as a Float. Text without digits gives 0 or NaN, and too large a number is clamped to
  // INT32_MIN on the negative side.
  const row rows[] = {
      {u"0x1F", int_value(31), float_value(0.0)},
      {u"010", int_value(8), float_value(10.0)},
      {u" 42abc", int_value(42), float_value(42.0)},
      {u"abc", int_value(0), float_value(__builtin_nan(""))},
      {u"1e3", int_value(1), float_value(1000.0)},
      {u"-99999999999", int_value(INT32_MIN), float_value(-99999999999.0)},
  };
  for (const row& r : rows) {
    held s = text(r.text);
    EXPECT_EQ(to_integer(*vm, s), r.integer);
    EXPECT_EQ(to_float(*vm, s), r.number);
  }
  EXPECT_EQ(to_integer(*vm, float_value(-3.9)), int_value(-3));
  EXPECT_EQ(to_integer(*vm, true_value), int_value(1));
  EXPECT_EQ(to_integer(*vm, null_value), int_value(0));
  // Undefined and null come out as the Integer 0 and not as a Float, unlike false, so callers
  // cannot assume a Float result.
  EXPECT_EQ(to_float(*vm, undefined_value), int_value(0));
  EXPECT_EQ(to_float(*vm, int_value(2)), float_value(2.0));
  EXPECT_EQ(to_float(*vm, false_value), float_value(0.0));
  // A value that is no number, boolean, undefined, null or numeric text is
  // NaN, never bits of a pointer.
  held cell = h(qvtest::make_cell(*vm, 1));
  value f = to_float(*vm, cell);
  ASSERT_TRUE(is_float(f));
  // Only NaN is unequal to itself.
  EXPECT_TRUE(float_of(f) != float_of(f));
  EXPECT_EQ(to_float(*vm, null_value), int_value(0));
}

}  // namespace

}  // namespace qvtest
