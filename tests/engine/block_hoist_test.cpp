// Blocks whose variables move into an enclosing block's frame when code is
// loaded: which blocks move, that the code still runs as compiled, and that
// the code reads back and is written out exactly as compiled.
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "engine/compiled_file.h"
#include "engine/fuse.h"
#include "engine/instruction.h"
#include "engine/stream_memory.h"
#include "engine/tuple.h"
#include "tests/case_name.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

// The loaded code's instructions that stand for a FRAME of a hoisted block
// (only those of blocks that leave the stack as they found it, with
// `balanced`).
int hoisted_blocks(value code, bool balanced = false) {
  value b = tuple_get(code, code_bytecode);
  const uint8_t* p = bytes_data(b);
  int32_t n = bytes_length(b);
  int count = 0;
  for (int32_t pos = 0; pos < n;) {
    count += (p[pos] == fop_BLOCK_ENTER && !balanced) || p[pos] == fop_BLOCK_CLEAR;
    int32_t size = instruction_size(p, n, pos, original_opcode(p[pos]));
    if (!size) break;
    pos += size;
  }
  return count;
}

struct hoist_case {
  const char* name;
  const char* body;     // after AFRAME 2 0
  int hoisted;          // blocks that lose their frame
  int balanced;         // those of them that leave the stack as they found it
  const char* outcome;  // the Integer it answers, or "error N"
};

void PrintTo(const hoist_case& c, std::ostream* os) { *os << c.name; }

// Blocks inside the first one, each setting its own variable to the one
// outside it plus one.
std::string nested_blocks(int depth) {
  std::string text = "FRAME 1 undefined\nLIT 1\nESET 0 1\n";
  for (int i = 0; i < depth; ++i) text += "FRAME 1 undefined\nEREF 1 1\nINC\nESET 0 1\n";
  text += "EREF 0 1\n";
  for (int i = 0; i <= depth; ++i) text += "UNFRAME\n";
  return text + "RETURN";
}

const std::string nine_deep = nested_blocks(9);

const hoist_case hoist_cases[] = {
    // Three turns of a loop whose body adds the counter to the outer sum
    // only while its `var` without a value is still undefined, as it is on
    // every entry; a cell the body leaves on the stack goes with the block.
    {"a loop body inside a block",
     "FRAME 2 undefined\nLIT 0\nESET 0 1\nLIT 0\nESET 0 2\n"
     "top: EREF 0 2\nPUSH\nLIT 3\nLT\nBRF @done\n"
     "FRAME 2 undefined\nLIT 7\nPUSH\nEREF 0 2\nPUSH\nUNDEFINED\nEQ_STRONG\nBRF @skip\n"
     "EREF 1 2\nESET 0 2\nEREF 1 1\nPUSH\nEREF 0 2\nADD\nESET 1 1\n"
     "skip: EREF 1 2\nINC\nESET 1 2\nUNFRAME\nBR @top\n"
     "done: EREF 0 1\nUNFRAME\nRETURN",
     2, 1, "3"},
    {"a closure made in the inner block",
     "FRAME 1 undefined\nLIT 1\nESET 0 1\nFRAME 1 undefined\nLIT 4\nESET 0 1\nLIT %f\nCLOSE 0\n"
     "PUSH\nNULL\nPUSH\nNULL\nPUSH\nCALL 2\nUNFRAME\nUNFRAME\nRETURN",
     0, 0, "4"},
    // The inner block ends before the outer one makes its closure, which
    // reads the outer variable where it always was.
    {"a closure made in the outer block after the inner one",
     "FRAME 1 undefined\nLIT 4\nESET 0 1\nFRAME 1 undefined\nLIT 9\nESET 0 1\nUNFRAME\n"
     "LIT %f\nCLOSE 0\nPUSH\nNULL\nPUSH\nNULL\nPUSH\nCALL 2\nUNFRAME\nRETURN",
     1, 1, "4"},
    // The first block of a function keeps its variables in the call's own
    // frame; one entered again by a branch still starts with its variable
    // undefined (`this`, null at first, counts the turns).
    {"the first block of a function", "FRAME 1 undefined\nLIT 5\nESET 0 1\nEREF 0 1\nUNFRAME\nRETURN", 1, 1, "5"},
    {"the first block entered again",
     "top: FRAME 1 undefined\nEREF 0 1\nPUSH\nUNDEFINED\nEQ_STRONG\nBRF @stale\nLIT 9\nESET 0 1\n"
     "EREF 1 1\nPUSH\nNULL\nEQ_STRONG\nBRF @out\nLIT 1\nESET 1 1\nUNFRAME\nBR @top\n"
     "out: UNFRAME\nLIT 5\nRETURN\nstale: UNFRAME\nLIT 0\nRETURN",
     1, 1, "5"},
    // Blocks at the function's level that the entry does not start past: one
    // that leaves a cell (its stack note is a cell of the call's frame), one
    // after other instructions, entered only on one path.
    {"a first block that leaves a cell",
     "FRAME 1 undefined\nLIT 1\nPUSH\nUNFRAME\nFRAME 1 undefined\nLIT 6\nESET 0 1\nEREF 0 1\nUNFRAME\nRETURN",
     2, 1, "6"},
    {"a block after the function's first instructions",
     "LIT 2\nESET 0 2\nEREF 0 2\nPUSH\nLIT 2\nEQ\nBRF @other\nFRAME 2 undefined\nLIT 4\nPUSH\nEREF 1 2\nADD\n"
     "ESET 0 2\nEREF 0 2\nUNFRAME\nRETURN\nother: LIT 0\nRETURN",
     1, 1, "6"},
    // RETURN leaves the outer block and goes on; the UNFRAME then returns.
    {"a RETURN inside a block",
     "FRAME 1 undefined\nFRAME 1 undefined\nUNFRAME\nLIT 6\nRETURN\nUNFRAME\nRETURN", 0, 0, "6"},
    {"a jump reaching one place from two blocks",
     "FRAME 1 undefined\nT\nBRT @join\nFRAME 1 undefined\njoin: LIT 7\nUNFRAME\nRETURN", 0, 0, "7"},
    {"a variable past the variables of its block",
     "FRAME 1 undefined\nFRAME 1 undefined\nEREF 1 2\nUNFRAME\nUNFRAME\nRETURN", 0, 0, "error 10"},
    {"a finally block called inside a block",
     "FRAME 1 undefined\nLIT 0\nESET 0 1\nFRAME 1 undefined\nBC_S_CALL @f\nUNFRAME\nEREF 0 1\nUNFRAME\nRETURN\n"
     "f: EREF 1 1\nINC\nESET 1 1\nBC_S_RETURN",
     2, 0, "1"},
    {"nine blocks deep", nine_deep.c_str(), 9, 9, "10"},
    // The inner block leaves a cell on the stack, which goes with it: the
    // DROP after it reads the outer block's cell.
    {"a block that leaves a cell",
     "FRAME 1 undefined\nLIT 1\nPUSH\nFRAME 1 undefined\nLIT 7\nPUSH\nUNFRAME\nDROP\nUNFRAME\nRETURN", 2, 1, "1"},
    // Calls inside the inner block of the global g, which answers 5: a
    // call drops its callee and the cells after it, by CALL or by SEND, so
    // the block is balanced; one that pushed a cell before its call leaves
    // that cell.
    {"a block with a call",
     "FRAME 1 undefined\nLIT 0\nESET 0 1\nFRAME 1 undefined\nGREF #g\nPUSH\nNULL\nPUSH\nNULL\nPUSH\n"
     "CALL 2\nINC\nESET 0 1\nEREF 0 1\nUNFRAME\nUNFRAME\nRETURN",
     2, 2, "6"},
    {"a block with a method call",
     "FRAME 1 undefined\nLIT 0\nESET 0 1\nFRAME 1 undefined\nLIT 3\nPUSH\nGREF #g\nPUSH\nLIT 3\nPUSH\n"
     "SEND 2\nDEC\nESET 0 1\nEREF 0 1\nUNFRAME\nUNFRAME\nRETURN",
     2, 2, "4"},
    {"a block that leaves a cell below a call",
     "FRAME 1 undefined\nLIT 1\nPUSH\nFRAME 1 undefined\nLIT 8\nPUSH\nGREF #g\nPUSH\nNULL\nPUSH\nNULL\nPUSH\n"
     "CALL 2\nUNFRAME\nDROP\nUNFRAME\nRETURN",
     2, 1, "1"},
    // A closure made before the blocks changes no count.
    {"a block after a closure",
     "LIT %f\nCLOSE 0\nESET 0 2\nFRAME 1 undefined\nLIT 0\nESET 0 1\n"
     "FRAME 1 undefined\nLIT 4\nESET 0 1\nUNFRAME\nEREF 0 1\nUNFRAME\nRETURN",
     2, 2, "0"},
    // Objects of the global class K made inside the inner block, without
    // and with its constructor (which answers 3, dropped with the SEND).
    {"a block that makes an object",
     "FRAME 1 undefined\nLIT 0\nESET 0 1\nFRAME 1 undefined\nGREF #K\nNEWOBJECT 0\nLIT 7\nESET 0 1\n"
     "EREF 0 1\nUNFRAME\nUNFRAME\nRETURN",
     2, 2, "7"},
    {"a block that constructs an object",
     "FRAME 1 undefined\nLIT 0\nESET 0 1\nFRAME 1 undefined\nGREF #K\nNEWOBJECT 1\nLIT 9\nPUSH\nSEND 3\n"
     "DROP\nPUSH\nLIT #x\nGETP\nESET 0 1\nEREF 0 1\nUNFRAME\nUNFRAME\nRETURN",
     2, 2, "9"},
    // A branch inside the inner block, and two ways out of it.
    {"a block left on two paths",
     "FRAME 1 undefined\nLIT 1\nPUSH\nFRAME 1 undefined\nLIT 7\nPUSH\nLIT 2\nGT\nBRF @out\nUNFRAME\nDROP\nUNFRAME\nRETURN\n"
     "out: UNFRAME\nLIT 3\nUNFRAME\nRETURN",
     2, 1, "1"},
};

class BlockHoist : public InterpTest, public ::testing::WithParamInterface<hoist_case> {
 protected:
  std::string outcome(const assembler& a) {
    try {
      value r = run(a);
      return is_int(r) ? std::to_string(int_of(r)) : "not an Integer";
    } catch (const error_event& e) {
      return "error " + std::to_string(e.code);
    }
  }
};

TEST_P(BlockHoist, MovesOnlyBlocksWhoseFramesNothingNeeds) {
  assembler a("AFRAME 2 0\n" + std::string(GetParam().body));
  a.function("f", "AFRAME 2 0\nEREF 1 1\nRETURN");
  define_global("g", function_of(assembler("AFRAME 2 0\nLIT 5\nRETURN")));
  assembler k(
      "AFRAME 2 0\nUNDEFINED\nPUSH\nLIT #K\nNEWCLASS 1\nGSETNS #K\n"
      "PUSH_NS\nLIT %ctor\nCLOSE 0\nGSETC #this\nPOP_NS\nRETURN");
  k.function("ctor", "AFRAME 2 1\nEREF 0 1\nPUSH\nLIT #x\nPUSH\nEREF 0 3\nSETP\nLIT 3\nRETURN");
  run(k);
  value code = a.build(*vm);
  EXPECT_EQ(hoisted_blocks(code), GetParam().hoisted);
  EXPECT_EQ(hoisted_blocks(code, true), GetParam().balanced);
  value* sp = vm->sp;
  EXPECT_EQ(outcome(a), GetParam().outcome);
  EXPECT_EQ(vm->sp, sp);
}

INSTANTIATE_TEST_SUITE_P(Table, BlockHoist, ::testing::ValuesIn(hoist_cases),
                         [](const auto& info) { return case_name(info.param.name, info.index); });

// Through the compiled-file writer and reader: the file holds the code as
// compiled, and the loaded code (hoisted again) writes the same file.
std::string written(VM& vm, value code) {
  std::string bytes;
  memory_o_stream out(bytes);
  EXPECT_TRUE(write_compiled_stream(vm, code, out));
  return bytes;
}

TEST_F(InterpTest, HoistedCodeReadsBackAndIsWrittenAsCompiled) {
  assembler a("AFRAME 2 0\n" + std::string(hoist_cases[0].body));
  std::vector<uint8_t> compiled = a.bytes();
  pinned code(vm.get(), a.build(*vm));
  value bytes = tuple_get(code.get(), code_bytecode);
  ASSERT_EQ(hoisted_blocks(code.get()), 2);
  EXPECT_NE(std::vector<uint8_t>(bytes_data(bytes), bytes_data(bytes) + bytes_length(bytes)), compiled);
  EXPECT_EQ(bytecode_as_compiled(bytes), compiled);

  std::string file = written(*vm, code.get());
  EXPECT_NE(file.find(std::string(compiled.begin(), compiled.end())), std::string::npos);
  memory_i_stream in(file, u"test.qvc");
  value fn = undefined_value;
  ASSERT_TRUE(read_compiled_stream(vm->global_scope(), in, &fn));
  pinned loaded(vm.get(), fn);
  value loaded_code = object_at<function_object>(loaded.get())->code;
  EXPECT_EQ(hoisted_blocks(loaded_code), 2);
  EXPECT_EQ(written(*vm, loaded_code), file);
  EXPECT_EQ(vm->call_with_argv(null_value, loaded.get(), 0, nullptr), int_value(3));
}

}  // namespace
}  // namespace qvtest
