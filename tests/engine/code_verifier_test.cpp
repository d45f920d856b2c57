// The check of compiled code that comes from a file: code goes through the
// compiled-file writer and back through the reader, which refuses what
// fails the check and fuses what passes.
#include <string>

#include "engine/bytes.h"
#include "engine/compiled_file.h"
#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/stream_memory.h"
#include "engine/tuple.h"
#include "tests/case_name.h"
#include "tests/engine/asm.h"
#include "tests/engine/engine_fixture.h"

namespace qvtest {
namespace {

// Runs a table of small assembly programs through the compiled-file round trip, one test per row.
// Each row is assembled into code, written to a memory stream and read back, and the reader's
// answer must match the row's expectation. A row that loads must also come back with fused
// bytecode, so the table covers both the refusal and the preparation that follows acceptance.
struct verify_case {
  const char* name;
  const char* code;
  const char* nested;  // the code of %f, or null
  bool loads;
};

// googletest finds this by argument-dependent lookup; without it a failing case would show the
// struct's raw bytes, pointers included.
void PrintTo(const verify_case& c, std::ostream* os) { *os << c.name; }

class CodeVerifier : public engine_test, public ::testing::WithParamInterface<verify_case> {};

// Rows with .byte put raw bytes into the code for forms the mnemonics would not give. In "function
// reached by a jump" the LIT just before CLOSE is proper code, but the branch to c skips it and
// arrives with NULL, so a check of the preceding instruction alone would wrongly pass the row. In
// "damaged nested code" the outer code is sound and only %f lacks its frame header, so refusal
// there depends on checking nested code too.
const verify_case verify_cases[] = {
    {"plain code", "AFRAME 2 0\nLIT 5\nRETURN", nullptr, true},
    {"jumps and a variable", "AFRAME 2 0\nFRAME 1 nothing\nT\nBRF @x\nLIT 1\nESET 0 1\nx: EREF 0 1\nUNFRAME\nRETURN", nullptr, true},
    {"global names", "AFRAME 2 0\nGREF #x\nGSET #y\nRETURN", nullptr, true},
    {"no frame header", "LIT 5\nRETURN", nullptr, false},
    {"header without the implicit cells", "AFRAME 1 0\nRETURN", nullptr, false},
    {"falls off the end", "AFRAME 2 0\nLIT 5", nullptr, false},
    {"jump to the end", "AFRAME 2 0\nBR @end\nRETURN\nend:", nullptr, false},
    {"jump into an operand", "AFRAME 2 0\n.byte 3\n.byte 4\n.byte 0\nRETURN", nullptr, false},
    {"unknown opcode", "AFRAME 2 0\n.byte 200\nRETURN", nullptr, false},
    {"fused opcode", "AFRAME 2 0\n.byte 130\nRETURN", nullptr, false},
    {"cut instruction", "AFRAME 2 0\nRETURN\n.byte 25\n.byte 5", nullptr, false},
    {"second frame header", "AFRAME 2 0\nAFRAME 2 0\nRETURN", nullptr, false},
    {"literal past the tuple", "AFRAME 2 0\n.byte 25\n.byte 9\n.byte 0\nRETURN", nullptr, false},
    {"literal in a header slot", "AFRAME 2 0\n.byte 25\n.byte 0\n.byte 0\nRETURN", nullptr, false},
    {"variable named by a number", "AFRAME 2 0\nGREF 5\nRETURN", nullptr, false},
    {"variable index zero", "AFRAME 2 0\nEREF 0 0\nRETURN", nullptr, false},
    {"call without its implicit cells", "AFRAME 2 0\nCALL 1\nRETURN", nullptr, false},
    {"function of a code literal", "AFRAME 2 0\nLIT %f\nCLOSE 0\nRETURN", "AFRAME 2 0\nLIT 1\nRETURN", true},
    {"function of a number", "AFRAME 2 0\nLIT 5\nCLOSE 0\nRETURN", nullptr, false},
    {"function of no literal", "AFRAME 2 0\nNULL\nCLOSE 0\nRETURN", nullptr, false},
    {"function reached by a jump", "AFRAME 2 0\nNULL\nBRT @c\nLIT %f\nc: CLOSE 0\nRETURN", "AFRAME 2 0\nRETURN", false},
    {"unknown function kind", "AFRAME 2 0\nLIT %f\nCLOSE 3\nRETURN", "AFRAME 2 0\nRETURN", false},
    {"damaged nested code", "AFRAME 2 0\nLIT %f\nCLOSE 0\nRETURN", "LIT 1\nRETURN", false},
};

TEST_P(CodeVerifier, LoadsOnlyCheckedCode) {
  assembler a(GetParam().code);
  if (GetParam().nested) a.function("f", GetParam().nested);
  pinned code(vm.get(), a.build(*vm));
  std::string bytes;
  memory_o_stream out(bytes);
  // Writing must succeed even for the bad rows, so that a refusal below can only come from the
  // reader.
  ASSERT_TRUE(write_compiled_stream(*vm, code.get(), out));
  memory_i_stream in(bytes, u"test.qvc");
  value fn = undefined_value;
  EXPECT_EQ(read_compiled_stream(vm->global_scope(), in, &fn), GetParam().loads);
  if (GetParam().loads) {
    value loaded = object_at<function_object>(fn)->code;
    EXPECT_TRUE(bytecode_is_fused(bytes_data(tuple_get(loaded, code_bytecode))));
  }
}

// Test names allow only letters, digits and underscores and must be unique, so the row's spaced
// name goes through case_name along with its index.
INSTANTIATE_TEST_SUITE_P(Table, CodeVerifier, ::testing::ValuesIn(verify_cases),
                         [](const auto& info) { return case_name(info.param.name, info.index); });

}  // namespace
}  // namespace qvtest
