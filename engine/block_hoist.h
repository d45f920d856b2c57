// Block variables kept in an enclosing block's frame. A block that declares
// variables opens a block frame (FRAME) and leaves it (UNFRAME) each time it
// runs, a loop's body on every iteration. When no closure is made while a
// block is open, nothing can keep its variables beyond it, so at load time
// its variables move into the frame of the nearest enclosing block that
// keeps a frame of its own (its host), whose FRAME makes room for them:
//
// - the host's own variables keep their places (closures made in it read
//   them there), the hoisted ones follow them, and the cells at its far end
//   (elements 2, 3, ...) note, for each depth of hoisted blocks below it,
//   where the operand stack stood when the block at that depth was entered;
// - the hoisted block's FRAME becomes BLOCK_ENTER: it sets its variables to
//   undefined, as a fresh frame would, and notes the stack; its UNFRAME
//   becomes BLOCK_LEAVE at its depth, which puts the stack back there;
// - a block that leaves the operand stack as it found it on every path (the
//   stack change of each instruction between is fixed, engine/stack_effect.h)
//   needs no note: its FRAME becomes BLOCK_CLEAR, its UNFRAME BLOCK_SKIP,
//   which does nothing, and a branch to either when it does nothing goes
//   past it;
// - only the variables that some path in the block may read before setting
//   them are set to undefined on entry;
// - every EREF and ESET is re-addressed to the frames that now exist.
//
// - the blocks open in no other block have the call's own frame as their
//   host: their variables follow the call's arguments, and the cells past
//   the arguments (theirs, then a cell per depth) are made by every entry of
//   the call, which finds their count in the prepared code's header
//   (engine/fuse.h, bytecode_call_cells). When they would not fit there,
//   such blocks keep their frames.
//
// Blocks open at a CLOSE, and every block around them, keep their frames, so
// the environments a closure captures are exactly as compiled (a variable
// captured in a loop's body is still a fresh one per iteration). The rewrite
// is made only when the frames each instruction runs in are known from the
// code alone: one frame chain per instruction on every path to it (jumps,
// try handlers, finally subroutines and their returns), no RETURN inside a
// block, every variable operand inside the frame it names. Otherwise the
// code is left exactly as it is.
//
// Only operand bytes change here (variables, and the targets of branches);
// the opcodes of the hoisted FRAME and UNFRAME instructions change after the
// fuse pass (engine/fuse.h) has read the code, through the heads listed in
// the plan.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/fuse.h"

namespace nlv {

// The deepest hoisted block below its host (one BLOCK_LEAVE opcode each).
constexpr int hoisted_depth_limit = 8;

struct block_hoist_plan {
  // The code with its operands re-addressed and its opcodes as compiled.
  std::vector<uint8_t> code;
  // The opcode to put at each position once the fuse pass has run.
  std::vector<std::pair<int32_t, uint8_t>> heads;
  // The cells past the arguments that every entry of the call makes for
  // the blocks hoisted into its frame (none when it hosts none).
  int call_cells = 0;
};

// Plans the rewrite of plain bytecode (its first instruction the AFRAME or
// AFRAMER header); false when no block is hoisted, and then `plan` is
// unspecified.
bool plan_block_hoist(const uint8_t* code, int32_t length, block_hoist_plan& plan);

// The variables a call's frame holds from the header (AFRAME or AFRAMER)
// of its code: the required and optional arguments, and AFRAMER's rest Array.
inline int header_call_variables(const uint8_t* code) {
  return code[1] + code[2] + (code[0] == op_AFRAMER ? 1 : 0);
}

}  // namespace nlv
