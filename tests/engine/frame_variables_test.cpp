// The load-time proof that code's level-0 variables lie within the frame
// each instruction runs in: what it accepts and refuses by the frames along
// every path, and code it refuses still failing at run time as it did.
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "engine/frame_variables.h"
#include "engine/fuse.h"
#include "engine/instruction.h"
#include "engine/tuple.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

// `cells` counts the cells past the arguments that the call's entry makes
// for blocks hoisted into its frame.
bool proven(const std::string& text, const std::vector<uint8_t>& hoisted = {}, int cells = 0) {
  std::vector<uint8_t> code = assembler(text).bytes();
  std::vector<int32_t> starts;
  if (!walk_code(code.data(), int32_t(code.size()), &starts)) return false;
  starts.push_back(int32_t(code.size()));
  return frame_variables_proven(code.data(), starts, hoisted, cells);
}

struct proof_case { const char* name; const char* code; bool proven; };

TEST(FrameVariables, TheFramesAlongEveryPathBoundEachLevel0Index) {
  const proof_case cases[] = {
      {"the_call_frame_counts_required_and_optional", "AFRAME 1 2\nEREF 0 3\nESET 0 1\nRETURN", true},
      {"past_the_call_frame", "AFRAME 1 2\nEREF 0 4\nRETURN", false},
      {"index_zero", "AFRAME 2 0\nLIT 1\nESET 0 0\nRETURN", false},
      // A rest function's Array follows its arguments.
      {"a_rest_headers_array", "AFRAMER 2 0\nEREF 0 3\nRETURN", true},
      {"past_a_rest_headers_array", "AFRAMER 2 0\nEREF 0 4\nRETURN", false},
      {"no_header", "LIT 1\nEREF 0 1\nRETURN", false},
      {"a_block_frame_counts_its_own", "AFRAME 2 0\nFRAME 3 undefined\nEREF 0 3\nUNFRAME\nRETURN", true},
      {"past_a_block_frame", "AFRAME 5 0\nFRAME 1 undefined\nEREF 0 2\nUNFRAME\nRETURN", false},
      {"the_call_frame_again_after_the_block",
       "AFRAME 2 0\nFRAME 3 undefined\nUNFRAME\nEREF 0 3\nRETURN", false},
      // A RETURN inside a block leaves the block and goes on after it.
      {"after_a_return_in_a_block", "AFRAME 2 0\nFRAME 3 undefined\nRETURN\nEREF 0 3\nRETURN", false},
      // Further levels keep their tests: any index passes the proof.
      {"levels_further_out", "AFRAME 2 0\nEREF 1 200\nESET 4 9\nRETURN", true},
      // A label reached inside and outside the block.
      {"paths_in_two_frames",
       "AFRAME 2 0\nBRT @join\nFRAME 3 undefined\njoin: EREF 0 1\nUNFRAME\nRETURN", false},
      {"a_branch_past_the_end", "AFRAME 2 0\nBRT 900\nRETURN", false},
      {"running_off_the_end", "AFRAME 2 0\nEREF 0 1", false},
      // A try's handler runs in the frame the try started in.
      {"a_handler_in_the_trys_frame",
       "AFRAME 2 0\nEH_PUSH @h\nFRAME 3 undefined\nEREF 0 3\nUNFRAME\nEH_POP\nh: EREF 0 2\nRETURN", true},
      {"a_handler_past_the_trys_frame",
       "AFRAME 2 0\nEH_PUSH @h\nFRAME 3 undefined\nEREF 0 3\nUNFRAME\nEH_POP\nh: EREF 0 3\nRETURN", false},
      // A finally subroutine returns after every BC_S_CALL: all in one frame.
      {"subroutine_called_in_one_frame",
       "AFRAME 2 0\nBC_S_CALL @f\nBC_S_CALL @f\nRETURN\nf: EREF 0 2\nBC_S_RETURN", true},
      {"subroutine_called_from_two_frames",
       "AFRAME 2 0\nBC_S_CALL @f\nFRAME 3 undefined\nBC_S_CALL @f\nUNFRAME\nRETURN\nf: BC_S_RETURN", false},
  };
  for (auto& k : cases) EXPECT_EQ(proven(k.code), k.proven) << k.name;
}

// A FRAME and UNFRAME whose block was hoisted into the enclosing frame open
// and leave nothing.
TEST(FrameVariables, HoistedBlocksOpenNoFrame) {
  const char* code = "AFRAME 3 0\nFRAME 1 undefined\nEREF 0 3\nUNFRAME\nRETURN";
  EXPECT_FALSE(proven(code));
  EXPECT_TRUE(proven(code, {0, fop_BLOCK_CLEAR, 0, fop_BLOCK_SKIP, 0}));
}

// Blocks hoisted into the call's frame: the cells past the arguments that
// every entry makes count in the frame, wherever the blocks stand.
TEST(FrameVariables, TheCallFrameCountsTheCellsItsEntryMakes) {
  const std::vector<uint8_t> clear = {0, fop_BLOCK_CLEAR, 0, fop_BLOCK_SKIP, 0};
  const proof_case cases[] = {
      {"the_last_cell", "AFRAME 2 0\nFRAME 2 undefined\nEREF 0 4\nUNFRAME\nRETURN", true},
      {"past_the_cells", "AFRAME 2 0\nFRAME 2 undefined\nEREF 0 5\nUNFRAME\nRETURN", false},
      {"after_a_rest_array", "AFRAMER 2 0\nFRAME 2 undefined\nESET 0 5\nUNFRAME\nRETURN", true},
      {"past_them_after_a_rest_array", "AFRAMER 2 0\nFRAME 2 undefined\nEREF 0 6\nUNFRAME\nRETURN", false},
  };
  for (auto& k : cases) EXPECT_EQ(proven(k.code, clear, 2), k.proven) << k.name;
  // A block after other instructions, one that notes the stack (its cell
  // for the depth is the last), and no cells at all.
  const char* later = "AFRAME 2 0\nLIT 1\nFRAME 2 undefined\nESET 0 4\nUNFRAME\nRETURN";
  EXPECT_TRUE(proven(later, {0, 0, fop_BLOCK_CLEAR, 0, fop_BLOCK_SKIP, 0}, 2));
  EXPECT_TRUE(proven(later, {0, 0, fop_BLOCK_ENTER, 0, fop_BLOCK_LEAVE1, 0}, 3));
  EXPECT_FALSE(proven(later, {0, 0, fop_BLOCK_CLEAR, 0, fop_BLOCK_SKIP, 0}));
}

// Loaded code carries the proof as a mark; code it refuses still runs with
// its tests, so a variable outside its frame is a bad opcode, never a read
// past the frame, and code it accepts reads its variables as before.
TEST_F(InterpTest, LoadedCodeIsMarkedByTheProofAndRunsAsBefore) {
  struct c {
    const char* name;
    const char* body;
    bool proven;
    int error;
    value result = value{};
  } cases[] = {
      {"reads_within_the_frame", "AFRAME 2 1\nLIT 40\nESET 0 3\nEREF 0 3\nPUSH\nLIT 2\nADD\nRETURN", true, -1,
       int_value(42)},
      {"read_past_the_frame", "AFRAME 2 0\nLIT 40\nPUSH\nEREF 0 3\nADD\nRETURN", false, error_bad_opcode},
      {"store_past_the_frame", "AFRAME 2 0\nLIT 1\nESET 0 3\nRETURN", false, error_bad_opcode},
      // Blocks whose variables the call's own frame holds.
      {"blocks_in_the_call_frame",
       "AFRAME 2 0\nFRAME 1 undefined\nLIT 40\nESET 0 1\nFRAME 1 undefined\nLIT 2\nESET 0 1\n"
       "EREF 1 1\nPUSH\nEREF 0 1\nADD\nUNFRAME\nUNFRAME\nRETURN",
       true, -1, int_value(42)},
      {"blocks_in_a_rest_functions_call_frame",
       "AFRAMER 2 0\nFRAME 1 undefined\nLIT 41\nESET 0 1\nEREF 0 1\nINC\nUNFRAME\nRETURN", true, -1,
       int_value(42)},
      {"read_of_a_level_beyond_the_chain", "AFRAME 2 0\nEREF 3 1\nPUSH\nLIT 2\nADD\nRETURN", true,
       error_bad_opcode},
      // Code whose only use of further levels is a store, or a read fused
      // with a level-0 one, still tests those levels.
      {"store_to_a_level_beyond_the_chain", "AFRAME 2 0\nLIT 1\nESET 3 1\nEREF 0 1\nRETURN", true,
       error_bad_opcode},
      {"fused_read_of_a_level_beyond_the_chain", "AFRAME 2 0\nEREF 0 1\nPUSH\nEREF 2 1\nADD\nRETURN", true,
       error_bad_opcode},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    assembler a(k.body);
    value b = tuple_get(a.build(*vm), code_bytecode);
    EXPECT_EQ((bytecode_marks(bytes_data(b)) & bytecode_frame_mark) != 0, k.proven);
    EXPECT_EQ(raised(a), k.error);
    if (k.error < 0) {
      EXPECT_EQ(run(a), k.result);
    }
  }
}

}  // namespace
}  // namespace qvtest
