// The decoder, the disassembler and the compiler agree on the instruction
// format: every opcode of the table, SWITCH tables included, decodes to the
// size the listing steps by, and compiled code walks cleanly with its listing
// at the decoder's instruction starts.
#include <sstream>
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "engine/fuse.h"
#include "engine/instruction.h"
#include "engine/opcodes.h"
#include "engine/tuple.h"
#include "tests/compiler/compile_fixture.h"

using namespace qvtest;

namespace {

// The position at the start of each listing line of one function (the
// listing stops at the first nested function).
std::vector<int32_t> listed_positions(const std::string& listing) {
  std::vector<int32_t> out;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("==", 0) == 0) break;
    out.push_back(std::stoi(line));
  }
  return out;
}

std::vector<uint8_t> bytecode_of(nlv::value code) {
  nlv::value b = nlv::tuple_get(code, nlv::code_bytecode);
  return {nlv::bytes_data(b), nlv::bytes_data(b) + nlv::bytes_length(b)};
}

class InstructionFormat : public CompileFixture {
 protected:
  // A CompiledCode of raw bytes with literal slots 5 and 6 set.
  nlv::value code_of_bytes(const std::vector<uint8_t>& bytes) {
    vm->push_checked(nlv::make_bytes(*vm, bytes.data(), int32_t(bytes.size())));
    nlv::value code = nlv::make_compiled_code(*vm, nlv::code_first_literal + 2, vm->stack_top(),
                                              nlv::undefined_value, nlv::undefined_value, u"test");
    vm->drop(1);
    nlv::tuple_items(nlv::object_at<nlv::tuple_object>(code))[5] = nlv::int_value(7);
    nlv::tuple_items(nlv::object_at<nlv::tuple_object>(code))[6] = nlv::int_value(8);
    held.pin(vm, code);
    return code;
  }
  nlv::pinned held;
};

// One instruction of each opcode of the table, with operands of its shape
// (a SWITCH of two cases), in a row: the decoder's sizes and the listing's
// lines agree, and every operand is listed.
TEST_F(InstructionFormat, EveryOpcodeListsAsItDecodes) {
  std::vector<uint8_t> bytes;
  std::vector<int32_t> starts;
  std::vector<std::string> expected;
  for (int op = 0; op < 256; ++op) {
    const nlv::opcode_info& info = nlv::info_of_opcode(uint8_t(op));
    if (!info.name) continue;
    int32_t at = int32_t(bytes.size());
    starts.push_back(at);
    bytes.push_back(uint8_t(op));
    std::string text = std::to_string(at) + " " + info.name;
    switch (info.operands) {
      case nlv::operand_kind::none: break;
      case nlv::operand_kind::byte: bytes.push_back(3), text += " 3"; break;
      case nlv::operand_kind::byte2: bytes.insert(bytes.end(), {1, 2}), text += " 1 2"; break;
      case nlv::operand_kind::word: bytes.insert(bytes.end(), {4, 1}), text += " 260"; break;
      case nlv::operand_kind::addr: bytes.insert(bytes.end(), {0, 0}), text += " 0"; break;
      case nlv::operand_kind::lit: bytes.insert(bytes.end(), {5, 0}), text += " 5 7"; break;
      case nlv::operand_kind::byte_lit: bytes.insert(bytes.end(), {2, 6, 0}), text += " 2 6"; break;
      case nlv::operand_kind::switch_table:
        bytes.insert(bytes.end(), {2, 0, 5, 0, 0, 0, 6, 0, 0, 0, 0, 0});
        text += " 2 case 5 7 -> 0 case 6 8 -> 0 default -> 0";
        break;
      case nlv::operand_kind::invalid: break;
    }
    expected.push_back(text);
  }
  std::vector<int32_t> walked;
  ASSERT_TRUE(nlv::walk_code(bytes.data(), int32_t(bytes.size()), &walked));
  EXPECT_EQ(walked, starts);
  for (size_t i = 0; i < starts.size(); ++i) {
    int32_t end = i + 1 < starts.size() ? starts[i + 1] : int32_t(bytes.size());
    EXPECT_EQ(nlv::instruction_size(bytes.data(), int32_t(bytes.size()), starts[i]), end - starts[i]) << expected[i];
  }
  std::istringstream listing(nlv::disassemble(*vm, code_of_bytes(bytes)));
  std::vector<std::string> lines;
  for (std::string line; std::getline(listing, line);) lines.push_back(line);
  EXPECT_EQ(lines, expected);
}

// A walk refuses code cut inside an instruction or its SWITCH table, bytes
// that are no instruction, and jumps into an instruction or past the end.
TEST_F(InstructionFormat, TheWalkRefusesWhatDoesNotDecode) {
  struct walk_case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool clean;
  } cases[] = {
      {"empty code", {}, true},
      {"a jump to the end", {nlv::op_BR, 3, 0}, true},
      {"a cut word", {nlv::op_LIT, 5}, false},
      {"a cut SWITCH count", {nlv::op_SWITCH, 1}, false},
      {"a cut SWITCH table", {nlv::op_SWITCH, 1, 0, 5, 0, 0, 0}, false},
      {"a SWITCH into its own table", {nlv::op_SWITCH, 1, 0, 5, 0, 4, 0, 0, 0}, false},
      {"a whole SWITCH", {nlv::op_SWITCH, 1, 0, 5, 0, 9, 0, 9, 0}, true},
      {"no instruction", {47}, false},
      {"a fused opcode", {200}, false},
      {"a jump into an operand", {nlv::op_BR, 1, 0}, false},
      {"a jump past the end", {nlv::op_BR, 4, 0}, false},
  };
  for (const walk_case& c : cases)
    EXPECT_EQ(nlv::walk_code(c.bytes.data(), int32_t(c.bytes.size())), c.clean) << c.what;
}

// Compiled code of every statement and expression form walks cleanly, and
// the listing shows an instruction at each start the decoder finds.
TEST_F(InstructionFormat, CompiledCodeListsAtTheDecodedStarts) {
  const char* sources[] = {
      "var a = 1, b = [1, 2]; a += b[0] * 2 - 1; a <<= 1; a = a >>> 1 | 3 & ~a ^ -a % 5 / 2;",
      "function f(x, y = 2, r..) { return x < y ? x : y; } f(1); f(1, 2, 3);",
      "for (var i = 0; i < 3; i++) { if (i == 1) continue; if (i >= 2) break; }",
      "var o = {a: 1}; for (var k in o) o[k]++; delete o.a; o.b = o.a === null;",
      "switch (3) { case 1: x = 1; break; case 3: x = 3; default: x = 0; }",
      "try { throw 1; } catch (e) { x = e; } finally { x = 2; }",
      "class C { function m() { return this; } } var c = new C(); c.m(); x = c instanceof C;",
      "x = \"s\" like \"s\"; x = typeof x; x = #sym; x = 1.5; do { x--; } while (x > 0);",
      "var g = :a: a + 1; x = g(1); x = [1, 2] == [1, 2]; assert(true);",
  };
  for (const char* source : sources) {
    ASSERT_EQ(error_of(source), "") << source;
    nlv::value code = code_of(compile(source));
    std::vector<uint8_t> bytes = bytecode_of(code);
    // Loaded code is fused: its instructions decode as the opcodes they
    // were compiled as, which put back give code that walks cleanly.
    std::vector<int32_t> starts;
    for (int32_t pos = 0, n = int32_t(bytes.size()); pos < n;) {
      starts.push_back(pos);
      bytes[size_t(pos)] = nlv::original_opcode(bytes[size_t(pos)]);
      int32_t size = nlv::instruction_size(bytes.data(), n, pos);
      ASSERT_GT(size, 0) << source << " at " << pos;
      pos += size;
    }
    std::vector<int32_t> walked;
    EXPECT_TRUE(nlv::walk_code(bytes.data(), int32_t(bytes.size()), &walked)) << source;
    EXPECT_EQ(walked, starts) << source;
    EXPECT_EQ(listed_positions(nlv::disassemble(*vm, code)), starts) << source;
  }
}

}  // namespace
