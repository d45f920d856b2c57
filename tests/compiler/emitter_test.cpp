// The code buffer, literals, frames, folding, line tables and limits.
#include "tests/compiler/compile_fixture.h"

#include <algorithm>

#include "engine/bytes.h"
#include "engine/tuple.h"

using namespace qvtest;

namespace {

// Compiles short scripts and checks what comes out, mostly as text: names() gives the opcode
// names, listing() the code with positions and operands, error_of() the message of a refused
// compile. After error_of() the fixture's code member holds the matching error number, so it is
// read second. Tests that need the object itself take it from code_of(compile(...)) and read its
// tuple, where literals begin at slot 5. The limit tests build large sources in loops to cross the
// bounds of two-byte operands.
class Emitter : public CompileFixture {
 protected:
  bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  // The search resumes one character after a match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

// A declaration without its semicolon leaves UNDEFINED as the block's value inside the frame; with
// the semicolon no value is loaded there. Three declarations in one block share a single frame of
// size 3.
TEST_F(Emitter, BlocksOpenAFrameOnlyForDeclarations) {
  EXPECT_EQ(names("{}"), "AFRAME UNDEFINED NOTHING RETURN");
  EXPECT_EQ(names("{ var x }"), "AFRAME FRAME UNDEFINED UNFRAME NOTHING RETURN");
  EXPECT_EQ(names("{ var x; }"), "AFRAME FRAME UNFRAME NOTHING RETURN");
  EXPECT_TRUE(has(listing("{ var a; var b; var c; }"), "FRAME 3 "));
}

TEST_F(Emitter, EachFrameHasALiteralOfItsOwn) {
  std::string l = listing("{ var a; } { var b; }");
  // The second operand of FRAME is a literal slot. Both blocks declare one variable, yet the
  // second takes slot 6 instead of reusing slot 5.
  EXPECT_TRUE(has(l, "FRAME 1 5\n"));
  EXPECT_TRUE(has(l, "FRAME 1 6\n"));
}

TEST_F(Emitter, EqualLiteralsShareASlotWithinOneFunction) {
  std::string l = listing("a = \"s\"; b = \"s\"; c = 1.5; d = 1.5; e = #k; f = #k;");
  // Names take slots as well, in order of appearance: a is 5, "s" 6, b 7, c 8, 1.5 9, d 10, e 11
  // and #k 12. The second use of a value must repeat the slot of the first.
  EXPECT_EQ(count_of(l, "LIT 6 \"s\""), 2);
  EXPECT_EQ(count_of(l, "LIT 9 1.5"), 2);
  EXPECT_EQ(count_of(l, "LIT 12 #k"), 2);
  std::string n = listing("a = \"s\"; function f() { return \"s\"; }");
  // Sharing stops at the function boundary, so the outer code and f list one "s" apiece.
  EXPECT_EQ(count_of(n, "\"s\""), 2);
}

TEST_F(Emitter, IntegersAndFloatsOfEqualValueAreDifferentLiterals) {
  std::string l = listing("a = 2.0; b = 2;");
  EXPECT_TRUE(has(l, "LIT 6 2.0"));
  // The newline in the pattern ends the operand, so that a listed 2.0 could not pass for the
  // integer 2.
  EXPECT_TRUE(has(l, "LIT 8 2\n"));
}

TEST_F(Emitter, ANestedFunctionsLiteralsStayInItsOwnCode) {
  std::string l = listing("x = \"outer\"; function f() { return \"inner\"; } y = \"after\";");
  size_t nested = l.find("== f");
  ASSERT_NE(nested, std::string::npos);
  // Nested code is listed after the outer code under its own heading. Equal results from both
  // searches mean that "inner" does not occur before that heading.
  EXPECT_EQ(l.find("\"inner\""), l.find("\"inner\"", nested));
  EXPECT_TRUE(has(l.substr(0, nested), "\"after\""));
}

struct fold_case {
  const char* source;
  const char* listing_part;
  // GoogleTest finds this friend by argument lookup and prints a failed case through it.
  friend void PrintTo(const fold_case& c, std::ostream* os) { print_source(c.source, os); }
};

class Folding : public Emitter, public ::testing::WithParamInterface<fold_case> {};

TEST_P(Folding, IntegerLiteralsFoldWithWrapAround) {
  EXPECT_TRUE(has(listing(GetParam().source), GetParam().listing_part)) << listing(GetParam().source);
}

// The expected text ties the operand to GSET at position 6: AFRAME and one LIT take three bytes
// each, so a second load would push GSET further on. In 7 & 3 | 8 ^ 1 the parts are 3 and 9,
// giving 11; taking | before ^ would give 10. The last four cases keep their operators in the
// code: unary minus, a float operand, shifts and comparisons are not folded.
INSTANTIATE_TEST_SUITE_P(
    Cases, Folding,
    ::testing::Values(fold_case{"x = 1 + 2 * 3;", " 7\n6 GSET"}, fold_case{"x = 2 * 3 + 4;", " 10\n6 GSET"},
                      fold_case{"x = 0x7FFFFFFF + 1;", " -2147483648\n6 GSET"},
                      fold_case{"x = 0x80000000 / 0xFFFFFFFF;", " -2147483648\n6 GSET"},
                      fold_case{"x = 7 & 3 | 8 ^ 1;", " 11\n6 GSET"}, fold_case{"x = 7 - 9;", " -2\n6 GSET"},
                      fold_case{"x = - 5;", " 5\n6 NEG"}, fold_case{"x = 1.0 + 2;", "PUSH\n"},
                      fold_case{"x = 1 << 2;", "SHL"}, fold_case{"x = 1 < 2;", "LT"}),
    by_source());

TEST_F(Emitter, AFoldedDivisionByZeroIsACompileError) {
  EXPECT_EQ(error_of("x = 1 / 0;"), "Division by zero");
  EXPECT_EQ(code, nlv::error_division_by_zero);
  // The inner 2 - 2 folds to 0 first, which lets the remainder be refused at compile time.
  EXPECT_EQ(error_of("x = 1 % (2 - 2);"), "Division by zero");
}

// Reads the line table as pairs of little-endian 32-bit words, the line and then the code
// position. A code object without a table gives an empty list.
std::vector<std::pair<int32_t, int32_t>> line_records(nlv::value code) {
  std::vector<std::pair<int32_t, int32_t>> out;
  nlv::value table = nlv::tuple_get(code, nlv::code_line_table);
  if (!nlv::is_heap_ref(table)) return out;
  const uint8_t* p = nlv::bytes_data(table);
  // Assembling single bytes needs no alignment, and the top byte is widened to unsigned before its
  // shift so that it cannot overflow a signed int.
  auto word = [](const uint8_t* q) { return int32_t(q[0] | q[1] << 8 | q[2] << 16 | uint32_t(q[3]) << 24); };
  for (int32_t i = 0; i + 8 <= nlv::bytes_length(table); i += 8) out.emplace_back(word(p + i), word(p + i + 4));
  return out;
}

TEST_F(Emitter, LineRecordsMarkTheFirstCodeOfEachLine) {
  nlv::value code = code_of(compile("x = 1;\n\ny = 2;\n"));
  auto records = line_records(code);
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[0], std::make_pair(1, 0));
  EXPECT_NE(std::find(records.begin(), records.end(), std::make_pair(3, 9)), records.end());
}

TEST_F(Emitter, AFunctionHeaderGetsNoLineRecord) {
  nlv::value code = code_of(compile("function f() {\n  return 1;\n}"));
  nlv::value inner = nlv::value{};
  for (int32_t i = 5; i < nlv::tuple_count(code); ++i)
    if (nlv::value_class_of(nlv::tuple_get(code, i)) == &nlv::compiled_code_dispatch) inner = nlv::tuple_get(code, i);
  ASSERT_TRUE(nlv::value_is_set(inner));
  auto records = line_records(inner);
  ASSERT_FALSE(records.empty());
  EXPECT_GT(records[0].second, 0);
  EXPECT_EQ(records[0].first, 2);
}

// One "a = b;" is a GREF and a GSET of three bytes each, so the body takes 84000 bytes and the
// branch over it cannot fit a two-byte operand.
TEST_F(Emitter, ABranchPastTheWordLimitIsRefused) {
  std::string big = "if (x) {";
  for (int i = 0; i < 14000; ++i) big += "a = b;";
  big += "}";
  EXPECT_EQ(error_of(big), "Too much code");
  EXPECT_EQ(code, nlv::error_too_much_code);
}

std::string distinct_strings(int n, const char* prefix) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string("\"") + prefix + std::to_string(i) + "\";";
  return s;
}

// An element takes four bytes, LIT and PUSH, so this passes 80000 bytes, but no branch has to span
// them.
TEST_F(Emitter, StraightCodeMayPassTheWordLimit) {
  std::string big = "x = [";
  for (int i = 0; i < 20000; ++i) big += std::to_string(i) + ",";
  EXPECT_EQ(error_of(big + "];"), "");
}

TEST_F(Emitter, LiteralsPastTheSlotLimitAreRefused) {
  std::string big = "x = [";
  for (int i = 0; i < 65600; ++i) big += "\"s" + std::to_string(i) + "\",";
  EXPECT_EQ(error_of(big + "];"), "Too many literals");
  EXPECT_EQ(code, nlv::error_too_many_literals);
}

TEST_F(Emitter, ManyLiteralsCompileWithRepeatsSharingSlots) {
  std::string source = distinct_strings(30000, "s") + distinct_strings(30000, "s");
  nlv::value code = code_of(compile(source));
  // The exact count shows that the repeated half adds no slots and that the tuple has no spare
  // ones at its end.
  EXPECT_EQ(nlv::tuple_count(code), 5 + 30000);
}

// The enclosing function's literals fill the first list; the nested
// function grows it; the literals after it must survive collections.
TEST_F(Emitter, LiteralsOfUnfinishedFunctionsOutliveANestedFunction) {
  std::string source = distinct_strings(16384, "a") + "function f() { return \"inner\"; }" +
                       distinct_strings(50, "b");
  nlv::value code = code_of(compile(source));
  vm->collect_garbage();
  // The value is fetched again through result because the local copy may be stale after a
  // collection.
  code = code_of(result.get());
  int32_t n = nlv::tuple_count(code);
  // The two slots in the middle are the nested function's code and then its name.
  ASSERT_EQ(n, 5 + 16384 + 2 + 50);
  EXPECT_EQ(nlv::value_class_of(nlv::tuple_get(code, 5 + 16384)), &nlv::compiled_code_dispatch);
  nlv::value last = nlv::tuple_get(code, n - 1);
  ASSERT_EQ(nlv::value_class_of(last), &nlv::string_dispatch);
  EXPECT_EQ(std::u16string(nlv::string_chars(last), size_t(nlv::string_length(last))), u"b49");
}

}  // namespace
