// The stored-data stream: every value kind reads back equal, the exact bytes
// of a small stream, shared and cyclic references, values that cannot be
// stored, and streams that are damaged or crafted.
#include <bit>
#include <cstring>
#include <functional>
#include <string>

#include "engine/bytes.h"
#include "engine/function.h"
#include "engine/object.h"
#include "engine/stored_format.h"
#include "engine/stream_memory.h"
#include "engine/string_obj.h"
#include "engine/tuple.h"
#include "engine/vector.h"
#include "tests/case_name.h"
#include "tests/engine/engine_fixture.h"

namespace qvtest {
namespace {

// Keeps writing and reading apart, so that a test can look at the bytes between the two steps or
// hand-build a stream for the reader alone.
class StoredFormat : public engine_test {
 protected:
  // The whole stream the value stores as; false when it cannot be stored.
  bool store(value v, std::string* bytes) {
    // One string may serve several stores in a test, so whatever an earlier store left in it is
    // dropped first.
    bytes->clear();
    memory_o_stream out(*bytes);
    return store_value(*vm, v, out);
  }
  // Reads the stream; false when the body is damaged.
  bool fetch(const std::string& bytes, value* out) {
    memory_i_stream in(bytes, u"test");
    return read_stored_value(*vm, out, in);
  }
  // Uses EXPECT because a function that returns a value cannot use ASSERT. When the read fails,
  // the result is the starting nothing_value. The result is not pinned, so a caller that allocates
  // afterwards must pin it.
  value round_trip(value v) {
    std::string bytes;
    EXPECT_TRUE(store(v, &bytes));
    value back = nothing_value;
    EXPECT_TRUE(fetch(bytes, &back));
    return back;
  }

  value str(const char16_t* text) { return make_string_from_wcs(*vm, text); }
  // An array of the values, kept on the operand stack while it is made.
  value array_of(std::initializer_list<value> items) {
    // The pushes keep the items reachable while make_array allocates.
    for (value v : items) vm->push(v);
    int32_t n = int32_t(items.size());
    value a = make_array(*vm, n);
    // The last item pushed is at sp[0], so item i lies at sp[n - 1 - i]. With three items, item 0
    // is read from sp[2] and item 2 from sp[0].
    for (int32_t i = 0; i < n; ++i) array_set(*vm, a, i, vm->sp[n - 1 - i]);
    vm->drop(size_t(n));
    return a;
  }
  // Adds a member whose key must not be there yet. The failed lookup is not just a check: it fills
  // in the hash and bucket that object_add_member needs.
  void set_member(value obj, value key, value v) {
    uint32_t hash;
    int32_t bucket;
    EXPECT_FALSE(is_heap_ref(find_property(*vm, obj, key, &hash, &bucket)));
    object_add_member(*vm, obj, key, v, hash, bucket, 0);
  }
  // Answers nothing_value for an absent key, which keeps it apart from a member that holds
  // undefined.
  value member(value obj, value key) {
    value record = find_property(*vm, obj, key);
    return is_heap_ref(record) ? member_value(record) : nothing_value;
  }
};

// Structural equality of what a stream can hold.
bool same(VM& vm, value a, value b) {
  // The lengths are compared first, so memcmp reads the same number of units from both texts and
  // does not run past the shorter one.
  if (is_string(a) && is_string(b))
    return string_length(a) == string_length(b) &&
           std::memcmp(string_chars(a), string_chars(b), sizeof(char16_t) * size_t(string_length(a))) == 0;
  if (is_bytes(a) && is_bytes(b))
    return bytes_length(a) == bytes_length(b) && std::memcmp(bytes_data(a), bytes_data(b), size_t(bytes_length(a))) == 0;
  if (is_array(a) && is_array(b)) {
    if (array_size(vm, a) != array_size(vm, b)) return false;
    for (int32_t i = 0; i < array_size(vm, a); ++i)
      if (!same(vm, array_get(vm, a, i), array_get(vm, b, i))) return false;
    return true;
  }
  // Equal member counts make a walk over one side enough: if each key of a is found in b and the
  // counts agree, b has no room for an extra key. The recursion keeps no record of what it has
  // visited, so a cyclic value must not be passed here.
  if (is_object_kind_ref(a) && is_object_kind_ref(b)) {
    if (object_member_count(a) != object_member_count(b)) return false;
    // Members are compared by key: the order of a member chain is the
    // storage's business.
    value pa = nothing_value;
    // The cursor starts as nothing_value and object_next moves it to the next member record; the
    // same value as the answer ends the walk.
    while (object_next(vm, &pa, a, 1) != nothing_value) {
      value pb = find_property(vm, b, member_key(pa));
      if (!is_heap_ref(pb) || !same(vm, member_value(pa), member_value(pb))) return false;
    }
    return true;
  }
  // Numbers, symbols and constants end here, and so do two values of different kinds, such as an
  // array against an object.
  return a == b;
}

// Holds a function and not a ready value, because the table is built before a test has a VM to
// allocate from. The function takes the base fixture, as StoredKinds is declared only further
// down.
struct kind_case {
  const char* name;
  std::function<value(StoredFormat&)> make;
};

// Makes a failing case show its name where gtest would otherwise print the raw bytes of the
// struct.
void PrintTo(const kind_case& c, std::ostream* os) { *os << c.name; }

// The makers in the table are free lambdas and cannot reach protected members, so the helpers they
// use are made public here. Their cast to StoredKinds& holds because the parameterized tests run
// on this class.
class StoredKinds : public StoredFormat, public ::testing::WithParamInterface<kind_case> {
 public:
  using StoredFormat::array_of;
  using StoredFormat::set_member;
  using StoredFormat::str;
  VM& machine() { return *vm; }
};

const kind_case kind_cases[] = {
    {"undefined", [](StoredFormat&) { return undefined_value; }},
    {"null", [](StoredFormat&) { return null_value; }},
    {"true", [](StoredFormat&) { return true_value; }},
    {"false", [](StoredFormat&) { return false_value; }},
    {"nothing", [](StoredFormat&) { return nothing_value; }},
    {"symbol", [](StoredFormat&) { return symbol_value_of("alpha"); }},
    {"empty symbol", [](StoredFormat&) { return symbol_value_of(""); }},
    {"integer min", [](StoredFormat&) { return int_value(INT32_MIN); }},
    {"integer max", [](StoredFormat&) { return int_value(INT32_MAX); }},
    {"float", [](StoredFormat&) { return float_value(-1.5e300); }},
    {"float infinity", [](StoredFormat&) { return float_value(1.0 / 0.0); }},
    {"empty string", [](StoredFormat& t) { return static_cast<StoredKinds&>(t).str(u""); }},
    {"string beyond the BMP", [](StoredFormat& t) { return static_cast<StoredKinds&>(t).str(u"a\u00e9\u20ac\U0001F600"); }},
    {"bytes", [](StoredFormat& t) {
       // Holds a zero in first place and values from 0x80 up, so a stream that treated bytes as
       // zero-ended text or as characters would not give them back.
       const uint8_t data[] = {0, 1, 0x80, 0xFF};
       return make_bytes(static_cast<StoredKinds&>(t).machine(), data, 4);
     }},
    {"empty bytes", [](StoredFormat& t) { return make_bytes(static_cast<StoredKinds&>(t).machine(), nullptr, 0); }},
    {"nested arrays", [](StoredFormat& t) {
       auto& k = static_cast<StoredKinds&>(t);
       // Each part is pinned as soon as it is made, so that it stays reachable while the later
       // parts are allocated.
       pinned x(&k.machine(), k.str(u"x"));
       pinned inner(&k.machine(), k.array_of({int_value(2), x.get()}));
       pinned empty(&k.machine(), k.array_of({}));
       return k.array_of({int_value(1), inner.get(), empty.get()});
     }},
    {"object with every key kind", [](StoredFormat& t) {
       auto& k = static_cast<StoredKinds&>(t);
       pinned obj(&k.machine(), make_object(k.machine(), undefined_value));
       k.set_member(obj.get(), symbol_value_of("a"), int_value(1));
       pinned key(&k.machine(), k.str(u"text key"));
       pinned list(&k.machine(), k.array_of({int_value(2), int_value(3)}));
       k.set_member(obj.get(), key.get(), list.get());
       k.set_member(obj.get(), int_value(7), float_value(0.25));
       return obj.get();
     }},
    {"object with many members", [](StoredFormat& t) {
       auto& k = static_cast<StoredKinds&>(t);
       pinned obj(&k.machine(), make_object(k.machine(), undefined_value));
       // The keys run 0, 3, 6 up to 117 and the values 0 to 39, so a member read back under the
       // wrong key shows up as a difference.
       for (int i = 0; i < 40; ++i) k.set_member(obj.get(), int_value(i * 3), int_value(i));
       return obj.get();
     }},
};

// The original stays pinned through the round trip, because it is compared only after the write
// and the read have allocated.
TEST_P(StoredKinds, ReadsBackEqual) {
  pinned v(vm.get(), GetParam().make(*this));
  pinned back(vm.get(), round_trip(v.get()));
  EXPECT_TRUE(same(*vm, v.get(), back.get())) << printed(back.get());
}

// The case names contain spaces, which gtest does not accept in a test name, so case_name builds
// the name from the text and the index.
INSTANTIATE_TEST_SUITE_P(EveryKind, StoredKinds, ::testing::ValuesIn(kind_cases),
                         [](const auto& info) { return case_name(info.param.name, info.index); });

TEST_F(StoredFormat, IntegerFiveIsExactlyTheseBytes) {
  std::string bytes;
  ASSERT_TRUE(store(int_value(5), &bytes));
  // The length is given because the literal contains zeros, which would otherwise end it early.
  // The 17 bytes are 8 of header, 4 of symbol count, 1 of tag and 4 of number, high byte first.
  EXPECT_EQ(bytes, std::string("qvf\x02\x00\x00\x01\x00\x00\x00\x00\x00\x0A\x00\x00\x00\x05", 17));
}

TEST_F(StoredFormat, AStringBeyondTheBmpIsTwoUnitsOfThreeBytes) {
  std::string bytes;
  ASSERT_TRUE(store(str(u"\U0001F600"), &bytes));
  // The cut at 12 skips the header and the empty symbol table. The length field counts units, not
  // bytes: U+1F600 is the pair D83D DE00, stored as ED A0 BD and ED B8 80, so 2 units take 6
  // bytes.
  EXPECT_EQ(bytes.substr(12), std::string("\x09\x00\x00\x00\x02\xED\xA0\xBD\xED\xB8\x80", 11));
}

TEST_F(StoredFormat, SelfContainingArrayIsWrittenOnceAndReadsBackCyclic) {
  pinned a(vm.get(), make_array(*vm, 2));
  array_set(*vm, a.get(), 0, int_value(1));
  array_set(*vm, a.get(), 1, a.get());
  std::string bytes;
  ASSERT_TRUE(store(a.get(), &bytes));
  // The array has size 2; its first element is the integer 1 and its second is tag 4 with number
  // 0, which refers to the array itself. The reader therefore has to number an array before it
  // reads the elements.
  EXPECT_EQ(bytes.substr(12), std::string("\x06\x00\x00\x00\x02\x0A\x00\x00\x00\x01\x04\x00\x00\x00\x00", 15));
  value back;
  ASSERT_TRUE(fetch(bytes, &back));
  // Compares references, since a walk over the contents would not end on a cycle.
  EXPECT_EQ(array_get(*vm, back, 1), back);
}

TEST_F(StoredFormat, SharedObjectReadsBackShared) {
  pinned shared(vm.get(), make_object(*vm, undefined_value));
  set_member(shared.get(), symbol_value_of("n"), int_value(1));
  pinned outer(vm.get(), make_object(*vm, undefined_value));
  set_member(outer.get(), symbol_value_of("a"), shared.get());
  set_member(outer.get(), symbol_value_of("b"), shared.get());
  pinned back(vm.get(), round_trip(outer.get()));
  value a = member(back.get(), symbol_value_of("a"));
  EXPECT_TRUE(is_object_kind_ref(a));
  // Two separate copies would have the same contents, so only equality of the references shows
  // that the sharing survived.
  EXPECT_EQ(a, member(back.get(), symbol_value_of("b")));
}

// The stream is put together by hand: a table of one symbol, 7 bytes long, then an array of one
// element that names symbol 0.
TEST_F(StoredFormat, NothingInsideAnArrayReadsBackUndefined) {
  // The element store keeps nothing out of arrays; a stream may still hold it.
  std::string bytes = std::string("qvf\x02\0\0\x01\0", 8) + std::string("\0\0\0\x01\0\0\0\x07", 8) + "nothing" +
                      std::string("\x06\0\0\0\x01\x08\0\0\0\0", 10);
  value back;
  ASSERT_TRUE(fetch(bytes, &back));
  EXPECT_EQ(array_get(*vm, back, 0), undefined_value);
  // Only the array element turns into undefined; on its own, nothing reads back as itself.
  EXPECT_EQ(round_trip(nothing_value), nothing_value);
}

TEST_F(StoredFormat, ClassIsStoredAsAPlainObjectOfItsOwnMembers) {
  pinned cls(vm.get(), make_class(*vm, undefined_value, symbol_value_of("K")));
  set_member(cls.get(), symbol_value_of("x"), int_value(3));
  pinned back(vm.get(), round_trip(cls.get()));
  // Neither the class nature nor the class link comes back: the result is an object whose class is
  // undefined, with the member x intact.
  EXPECT_FALSE(is_class(back.get()));
  EXPECT_EQ(object_class(back.get()), undefined_value);
  EXPECT_EQ(member(back.get(), symbol_value_of("x")), int_value(3));
}

TEST_F(StoredFormat, ValuesThatCannotBeStoredMakeTheWriteFalse) {
  pinned obj(vm.get(), make_object(*vm, undefined_value));
  pinned code(vm.get(), make_tuple(*vm, &compiled_code_dispatch, code_first_literal));
  pinned fn(vm.get(), make_function(*vm, code.get(), undefined_value, undefined_value, undefined_value));
  set_member(obj.get(), symbol_value_of("f"), fn.get());
  std::string bytes;
  // The function is one level down here, so a single member that cannot be stored makes the write
  // of the whole object fail.
  EXPECT_FALSE(store(obj.get(), &bytes));
  EXPECT_FALSE(store(fn.get(), &bytes));
  // Too deep to write safely.
  pinned deep(vm.get(), make_array(*vm, 0));
  // Each pass wraps the previous array in a new one. The loop runs stored_max_depth + 1 times
  // around an empty array, which gives stored_max_depth + 2 levels.
  for (int i = 0; i <= stored_max_depth; ++i) deep.set(array_of({deep.get()}));
  EXPECT_FALSE(store(deep.get(), &bytes));
}

// Streams that are not what this writer makes: each body is after a good
// header and symbol table of N symbols.
struct damaged_case {
  const char* name;
  std::string symbols;  // the count and the entries
  std::string body;
};

void PrintTo(const damaged_case& c, std::ostream* os) { *os << c.name; }

class StoredDamage : public StoredFormat, public ::testing::WithParamInterface<damaged_case> {};

// Four zero bytes are a symbol count of 0. The length must be given, or the literal would make an
// empty string. It has to stay above damaged_cases, which copies it during static initialization.
const std::string no_symbols("\0\0\0\0", 4);

// Bodies that contain zeros need an explicit length. Some literals are split before "abc" or "ab",
// because a hex escape would take those letters as further digits. In "back reference ahead" the
// array itself is number 0 and its element asks for number 1, which does not exist yet. The last
// row is only a name; the test builds its stream.
const damaged_case damaged_cases[] = {
    {"empty body", no_symbols, ""},
    {"unknown tag", no_symbols, "\x0E"},
    {"back reference to nothing", no_symbols, std::string("\x04\0\0\0\0", 5)},
    {"back reference ahead", no_symbols, std::string("\x06\0\0\0\x01\x04\0\0\0\x01", 10)},
    {"symbol number out of range", no_symbols, std::string("\x08\0\0\0\0", 5)},
    {"negative symbol number", std::string("\0\0\0\x01\0\0\0\x01x", 9), "\x08\xFF\xFF\xFF\xFF"},
    {"negative array size", no_symbols, "\x06\xFF\xFF\xFF\xFF"},
    {"huge array size", no_symbols, std::string("\x06\x7F\xFF\xFF\xFF\x0A\0\0\0\x01", 10)},
    {"huge string length", no_symbols, std::string("\x09\x7F\xFF\xFF\xFF" "abc", 8)},
    {"huge bytes length", no_symbols, std::string("\x0C\x7F\xFF\xFF\xFF" "abc", 8)},
    {"huge object count", no_symbols, std::string("\x07\x00\x7F\xFF\xFF\xFF", 6)},
    {"huge symbol count", std::string("\x7F\xFF\xFF\xFF", 4), ""},
    {"huge symbol length", std::string("\0\0\0\x01\x7F\xFF\xFF\xFF" "ab", 10), ""},
    {"object naming a class", std::string("\0\0\0\x01\0\0\0\x06Object", 14), std::string("\x07\x08\0\0\0\0\0\0\0\0", 10)},
    {"code in a data stream", no_symbols, std::string("\x05\0\0\0\x05\0\0\0\0\0", 10)},
    {"date without a Date class", no_symbols, std::string("\x0D\0\0\0\0\0\0\0\x01", 9)},
    {"nesting beyond the limit", no_symbols, ""},
};

TEST_P(StoredDamage, ReadsFalseWithoutRaising) {
  std::string bytes = std::string("qvf\x02\0\0\x01\0", 8) + GetParam().symbols + GetParam().body;
  if (std::string(GetParam().name) == "nesting beyond the limit") {
    bytes = std::string("qvf\x02\0\0\x01\0", 8) + no_symbols;
    // Each step adds an array of size 1 in five bytes, and the next step supplies its element, so
    // the nesting grows by one level a time.
    for (int i = 0; i <= stored_max_depth + 1; ++i) bytes += std::string("\x06\0\0\0\x01", 5);
  }
  // A recognizable value, to show that a failed read leaves the caller's result untouched.
  value out = int_value(42);
  EXPECT_FALSE(fetch(bytes, &out));
  EXPECT_EQ(out, int_value(42));
}

INSTANTIATE_TEST_SUITE_P(Table, StoredDamage, ::testing::ValuesIn(damaged_cases),
                         [](const auto& info) { return case_name(info.param.name, info.index); });

TEST_F(StoredFormat, EveryTruncationOfAGoodStreamReadsFalse) {
  pinned obj(vm.get(), make_object(*vm, undefined_value));
  pinned two(vm.get(), str(u"two\u00e9"));
  pinned list(vm.get(), array_of({int_value(1), two.get(), float_value(3.5)}));
  set_member(obj.get(), symbol_value_of("list"), list.get());
  pinned key(vm.get(), str(u"b"));
  pinned xyz(vm.get(), make_bytes(*vm, "xyz", 3));
  set_member(obj.get(), key.get(), xyz.get());
  std::string bytes;
  ASSERT_TRUE(store(obj.get(), &bytes));
  // Starts at 8 because a shorter piece cuts the header, which raises an error and does not answer
  // false. It stops one byte short of the whole stream, which is good.
  for (size_t n = 8; n < bytes.size(); ++n) {
    value out;
    EXPECT_FALSE(fetch(bytes.substr(0, n), &out)) << n;
  }
}

TEST_F(StoredFormat, WrongHeadersRaiseTheirErrors) {
  std::string message;
  value out;
  EXPECT_EQ(raised([&] { fetch("var x = 1;", &out); }, &message), error_bad_bytecode);
  EXPECT_EQ(message, "Wrong bytecode format in input stream");
  EXPECT_EQ(raised([&] { fetch(std::string("qvf\x01\0\0\x01\0", 8), &out); }), error_bad_bytecode);
  EXPECT_EQ(raised([&] { fetch(std::string("qvf\x02\0\0\x02\0", 8), &out); }, &message), error_bad_version);
  // The four bytes after the first four are the version, high byte first: 00 00 02 00 is 512,
  // while the accepted 00 00 01 00 is 256.
  EXPECT_EQ(message, "Wrong obj file version number - 512");
  // The first four bytes are right here and the version is missing, so this counts as a version
  // error and not as wrong bytecode.
  EXPECT_EQ(raised([&] { fetch("qvf\x02", &out); }), error_bad_version);
}

TEST_F(StoredFormat, CodeHeaderCheckWithoutRaisingLeavesTheStreamOpen) {
  memory_i_stream source("var x = 1;", u"x.qv");
  EXPECT_FALSE(check_code_header(*vm, source, false));
  // The check has consumed bytes, so the source must be rewound before it can be read as text.
  source.rewind();
  EXPECT_EQ(source.get(), 'v');
  // Code streams carry 1 in the fourth byte where data streams carry 2; that is why the data
  // stream below is refused although its version is right.
  memory_i_stream compiled(std::string_view("qvf\x01\0\0\x01\0", 8), u"x.qvc");
  EXPECT_TRUE(check_code_header(*vm, compiled, false));
  std::string message;
  memory_i_stream data(std::string_view("qvf\x02\0\0\x01\0", 8), u"y.qvc");
  EXPECT_EQ(raised([&] { check_code_header(*vm, data, true); }, &message), error_bad_bytecode);
  EXPECT_EQ(message, "Wrong bytecode format in y.qvc");
}

// A stand-in for the Date class: a "date" is a Bytes of nine bytes whose
// first is 0xD7, the ticks in the other eight.
value fake_date(VM& vm, int64_t ticks) {
  uint8_t data[9] = {0xD7};
  // The ticks start at offset 1, which is not aligned for an int64_t, so they are copied bytewise
  // here and in fake_ticks.
  std::memcpy(data + 1, &ticks, 8);
  return make_bytes(vm, data, 9);
}

bool fake_maker(VM& vm, int64_t ticks, value* out) {
  *out = fake_date(vm, ticks);
  return true;
}

bool fake_ticks(VM&, value v, int64_t* ticks) {
  // The length is tested before the first byte is looked at, so an empty Bytes is not indexed.
  if (!is_bytes(v) || bytes_length(v) != 9 || bytes_data(v)[0] != 0xD7) return false;
  std::memcpy(ticks, bytes_data(v) + 1, 8);
  return true;
}

TEST_F(StoredFormat, DatesGoThroughTheHooksOfTheDateClass) {
  stored_date_maker() = fake_maker;
  stored_date_reader() = fake_ticks;
  pinned date(vm.get(), fake_date(*vm, -1234567890123));
  std::string bytes;
  bool stored = store(date.get(), &bytes);
  value back = undefined_value;
  bool fetched = stored && fetch(bytes, &back);
  // The hooks outlive the test, so they are cleared before the ASSERT, which would leave the
  // function on failure. A maker left behind would reach the "date without a Date class" case,
  // which expects none.
  stored_date_maker() = nullptr;
  stored_date_reader() = nullptr;
  ASSERT_TRUE(fetched);
  // The fake date is itself a Bytes, whose own tag is 0x0C, so this tag shows that the date hook
  // was asked before the value was taken for plain bytes.
  EXPECT_EQ(bytes.substr(12, 1), "\x0D");
  int64_t ticks = 0;
  EXPECT_TRUE(fake_ticks(*vm, back, &ticks));
  EXPECT_EQ(ticks, -1234567890123);
}

}  // namespace
}  // namespace qvtest
