// Code read from a compiled file runs under the loaded-code guard: damaged
// code that passes the code check but pops cells it never pushed, leaves a
// frame with a try body still open, or returns from a finally block to an
// offset no BC_S_CALL made ends in "Bad opcode", caught like any error;
// well-formed code gives the same results as when compiled in the process.
#include <string>

#include "engine/compiled_file.h"
#include "engine/stream_memory.h"
#include "tests/case_name.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

struct guard_case {
  const char* name;
  const char* body;      // after AFRAME 2 0
  const char* expected;  // the printed result, "error N", or "caught: message"
                         // (the opcode in hexadecimal)
  bool well_formed;      // runs the same when not loaded from a file
};

void PrintTo(const guard_case& c, std::ostream* os) { *os << c.name; }

class LoadedCodeGuard : public InterpTest, public ::testing::WithParamInterface<guard_case> {
 protected:
  std::string outcome(nlv::value fn) {
    try {
      nlv::value r = vm->call_with_argv(nlv::null_value, fn, 0, nullptr);
      return nlv::is_error(r) ? "caught: " + message_of(r) : printed(r);
    } catch (const nlv::error_event& e) {
      return "error " + std::to_string(e.code);
    }
  }
  // Through the compiled-file writer and reader, so the code is loaded code.
  std::string run_loaded(const assembler& a) {
    nlv::value fn = function_of(a, "main");
    std::string bytes;
    nlv::memory_o_stream out(bytes);
    EXPECT_TRUE(nlv::write_compiled_stream(*vm, nlv::object_at<nlv::function_object>(fn)->code, out));
    nlv::memory_i_stream in(bytes, u"test.qvc");
    nlv::value loaded = nlv::undefined_value;
    if (!nlv::read_compiled_stream(vm->global_scope(), in, &loaded)) return "refused";
    return outcome(loaded);
  }
};

const guard_case guard_cases[] = {
    {"balanced arithmetic", "LIT 1\nPUSH\nLIT 2\nADD\nRETURN", "3", true},
    {"a try body that ends", "EH_PUSH @h\nLIT 1\nEH_POP\nRETURN\nh: RETURN", "1", true},
    {"a finally block returning after its call", "BC_S_CALL @f\nBR @e\nf: BC_S_RETURN\ne: LIT 7\nRETURN", "7", true},
    {"a drop with nothing pushed", "DROP\nRETURN", "error 10", false},
    {"an item added to a pushed value",
     "FRAME 2 undefined\nLIT 0\nESET 0 1\nLIT 5\nPUSH\nLIT 1\nNEWVECTOR\nESET 0 2\nLIT 2\nPUSH\n"
     "EREF 0 2\nPUSH\nEREF 0 1\nVREF\nADD\nUNFRAME\nRETURN",
     "7", true},
    {"an item added to a cell pushed before the try body",
     "FRAME 2 undefined\nLIT 0\nESET 0 1\nLIT 5\nPUSH\nLIT 1\nNEWVECTOR\nESET 0 2\nLIT 2\nPUSH\nEH_PUSH @h\n"
     "EREF 0 2\nPUSH\nEREF 0 1\nVREF\nADD\nEH_POP\nUNFRAME\nRETURN\nh: UNFRAME\nRETURN",
     "caught: Bad opcode - 21", false},
    {"an addition with nothing pushed", "LIT 1\nADD\nRETURN", "error 10", false},
    {"a member write with one cell", "LIT 1\nPUSH\nSETP\nRETURN", "error 10", false},
    {"a call over cells it did not push", "NULL\nPUSH\nCALL 2\nRETURN", "error 10", false},
    {"a send with a variable's value over cells it did not push",
     "FRAME 1 undefined\nLIT 1\nESET 0 1\nEREF 0 1\nPUSH\nSEND 3\nUNFRAME\nRETURN", "error 10", false},
    {"an array of more cells than pushed", "LIT 1\nPUSH\nLIT 2\nNEWVECTOR\nRETURN", "error 10", false},
    {"a multi-value comparison of more cells than pushed", "LIT 1\nPUSH\nEQ_M 3\nRETURN", "error 10", false},
    {"a try body popping what was pushed before it",
     "LIT 1\nPUSH\nEH_PUSH @h\nDROP\nEH_POP\nLIT 2\nRETURN\nh: RETURN", "caught: Bad opcode - 2b", false},
    {"a return from inside an open try body", "EH_PUSH @h\nLIT 1\nRETURN\nh: RETURN",
     "caught: Bad opcode - 1e", false},
    {"a finally return into the middle of an instruction", "LIT 4\nPUSH\nBC_S_RETURN\nLIT 9\nRETURN",
     "error 10", false},
    {"a finally return to an instruction no call precedes", "LIT 8\nPUSH\nBC_S_RETURN\nLIT 9\nRETURN",
     "error 10", false},
    {"a finally return to a forged offset after a call",
     "BC_S_CALL @f\nBR @e\nf: DROP\nLIT 6\nPUSH\nBC_S_RETURN\ne: LIT 7\nRETURN", "7", true},
    {"a finally return that is not an offset", "NULL\nPUSH\nBC_S_RETURN\nRETURN", "error 10", false},
    // The inner blocks keep their variables in the outer block's frame.
    {"blocks inside a block, one leaving a cell on the stack",
     "FRAME 1 undefined\nLIT 5\nESET 0 1\nFRAME 1 undefined\nEREF 1 1\nINC\nESET 0 1\nLIT 9\nPUSH\n"
     "EREF 0 1\nESET 1 1\nUNFRAME\nFRAME 1 undefined\nEREF 0 1\nPUSH\nUNDEFINED\nEQ_STRONG\nBRF @stale\n"
     "EREF 1 1\nUNFRAME\nUNFRAME\nRETURN\nstale: LIT 0\nUNFRAME\nUNFRAME\nRETURN",
     "6", true},
    {"an inner block left above the start of a try body opened in it",
     "FRAME 1 undefined\nFRAME 1 undefined\nLIT 1\nPUSH\nEH_PUSH @h\nUNFRAME\nEH_POP\nUNFRAME\nRETURN\n"
     "h: UNFRAME\nUNFRAME\nRETURN",
     "caught: Bad opcode - 24", false},
};

TEST_P(LoadedCodeGuard, RunsDamagedCodeToACleanError) {
  assembler a("AFRAME 2 0\n" + std::string(GetParam().body));
  nlv::value* sp = vm->sp;
  EXPECT_EQ(run_loaded(a), GetParam().expected);
  EXPECT_EQ(vm->sp, sp);
  EXPECT_EQ(vm->try_chain, nullptr);
  if (GetParam().well_formed) EXPECT_EQ(outcome(function_of(a, "main")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadedCodeGuard, ::testing::ValuesIn(guard_cases),
                         [](const auto& info) { return case_name(info.param.name, info.index); });

}  // namespace
}  // namespace qvtest
