/*
 * Checks that a name and its symbol number lead to each other, whether the name comes as bytes,
 * counted chars, UTF-16 or from several threads at once. The SymbolTable tests need no VM: they
 * work on one table shared by the whole process, where names interned by one test are still
 * present in the next. Apart from the seeded names, they therefore compare numbers with each other
 * and not with constants. The SymbolValues tests use the engine fixture to check how symbols
 * print, hash and pass through a collection.
 */
#include <cstring>
#include <thread>
#include <vector>

#include "core/symbol_table.h"
#include "engine/dispatch.h"
#include "tests/engine/engine_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

TEST(SymbolTable, SeededNamesHaveFixedNumbers) {
  // Whatever a caller interns first, the seeded names come first.
  symbol_value_of("someNameInternedFirst");
  // The order here is the numbering: names[id - 1] belongs to id, so "nothing" is 1 and "function"
  // is 19.
  const char* names[] = {"nothing", "undefined", "null",    "true",   "false",
                         "prototype", "toString", "valueOf", "this",  "boolean",
                         "integer", "float",     "string",  "date",   "array",
                         "object",  "class",     "symbol",  "function"};
  for (uint32_t id = 1; id <= 19; ++id) {
    EXPECT_EQ(symbol_intern(names[id - 1]), id);
    EXPECT_STREQ(symbol_name(id), names[id - 1]);
  }
  EXPECT_EQ(symbol_value_of("nothing"), nothing_value);
  EXPECT_EQ(symbol_value_of("false"), false_value);
  EXPECT_EQ(symbol_value_of("function"), symbol_value(sym_function));
}

TEST(SymbolTable, NamesAreComparedByteForByte) {
  EXPECT_EQ(symbol_value_of("alpha"), symbol_value_of("alpha"));
  EXPECT_NE(symbol_value_of("Null"), symbol_value_of("null"));
  EXPECT_EQ(symbol_name_of(symbol_value_of("alpha")), tool::string("alpha"));
}

// The empty name has a number of its own above the seeded ones, unlike number 0, which has no
// name. An Integer turned into a symbol gives this one, and a symbol comes back unchanged.
TEST(SymbolTable, EmptyNameIsASymbol) {
  value empty = symbol_value_of("");
  EXPECT_GT(symbol_id_of(empty), 19u);
  EXPECT_STREQ(symbol_name_chars(empty), "");
  EXPECT_EQ(symbol_value_of_string(int_value(5)), empty);
  EXPECT_EQ(symbol_value_of_string(symbol_value_of("beta")), symbol_value_of("beta"));
}

// The length is an upper bound: a zero byte ends the name earlier, and length 0 means read up to
// the terminator.
TEST(SymbolTable, CharsWithLength) {
  EXPECT_EQ(symbol_value_of_chars("abcdef", 3), symbol_value_of("abc"));
  EXPECT_EQ(symbol_value_of_chars("ab\0cd", 5), symbol_value_of("ab"));
  EXPECT_EQ(symbol_value_of_chars("whole", 0), symbol_value_of("whole"));
}

TEST(SymbolTable, WideAndUtf8NamesMeet) {
  EXPECT_EQ(symbol_value_of_wchars(u"caf\u00e9", 0), symbol_value_of("caf\xC3\xA9"));
  EXPECT_EQ(symbol_value_of_wchars(u"caf\u00e9xyz", 4), symbol_value_of("caf\xC3\xA9"));
  EXPECT_EQ(text_of(symbol_value_of("caf\xC3\xA9")), tool::wstring(u"caf\u00e9"));
  // The length counts UTF-8 bytes: three letters and two bytes for the accented one.
  EXPECT_EQ(symbol_name_length(symbol_value_of("caf\xC3\xA9")), 5);
}

TEST(SymbolTable, UnknownNumbersHaveNoName) {
  // Taken from the current size, since earlier tests add names.
  uint32_t past = uint32_t(symbol_table().size()) + 1;
  EXPECT_EQ(symbol_name(0), nullptr);
  EXPECT_EQ(symbol_name(past), nullptr);
  EXPECT_TRUE(symbol_name_of_id(0).is_empty());
  EXPECT_TRUE(symbol_name_of_id(past).is_empty());
  EXPECT_STREQ(symbol_name_chars(symbol_value(past)), "");
}

TEST(SymbolTable, ThreadsAgreeOnNumbers) {
  constexpr int names = 200;
  std::vector<std::vector<uint32_t>> seen(4, std::vector<uint32_t>(names));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &seen] {
      // 7 shares no factor with 200, so each thread interns all 200 names, in an order shifted by
      // 13 per thread. Thread 0 begins with 0, 7, 14 and thread 1 with 13, 20, 27, so they race
      // for different names.
      for (int i = 0; i < names; ++i) {
        std::string name = "threaded" + std::to_string((i * 7 + t * 13) % names);
        // The slot is the number in the name, not the loop step, so rows can be compared directly.
        // Each thread writes only to its own row.
        seen[t][(i * 7 + t * 13) % names] = symbol_intern(name.c_str());
      }
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < names; ++i) {
    for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[t][i], seen[0][i]);
    EXPECT_EQ(symbol_name_of_id(seen[0][i]), tool::string(("threaded" + std::to_string(i)).c_str()));
  }
}

using SymbolValues = engine_test;

TEST_F(SymbolValues, PrintHashAndText) {
  EXPECT_EQ(printed(undefined_value), "undefined");
  EXPECT_EQ(printed(symbol_value_of("caf\xC3\xA9")), "caf\xC3\xA9");
  value s = symbol_value_of("gamma");
  EXPECT_EQ(value_hash(s), symbol_id_of(s));
  EXPECT_EQ(text_of(s), tool::wstring(u"gamma"));
  EXPECT_TRUE(text_of(int_value(3)).is_empty());
  EXPECT_EQ(std::string(value_type_name(s)), "Symbol");
}

TEST_F(SymbolValues, SameNumberInEveryVm) {
  VM other(vm_allow_all, 64 * 1024, 64 * 1024, 256);
  EXPECT_EQ(vm->symbol("shared"), other.symbol("shared"));
}

TEST_F(SymbolValues, CollectionLeavesSymbolsAlone) {
  value s = symbol_value_of("delta");
  // A symbol carries a number and no heap address, so the collector has nothing to move.
  EXPECT_EQ(gc_move(*vm, s), s);
}

}  // namespace
}  // namespace qvtest
