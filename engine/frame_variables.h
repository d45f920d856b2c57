// The load-time proof that lets code read its innermost frame's variables
// without testing their index: each EREF and ESET of level 0 names a
// variable that the innermost frame has on every path to it.
//
// Code runs only in a call frame made from its header (AFRAME or AFRAMER
// required optional: at least required + optional variables, then AFRAMER's
// rest Array, then the cells every entry makes for the blocks hoisted into
// the call's frame, engine/fuse.h bytecode_call_cells). Inside it,
// FRAME n opens a block frame of n variables and UNFRAME (or a RETURN in a
// block) leaves it; a try's handler and a finally subroutine go on in the
// frames they started in. Blocks whose variables were hoisted into an
// enclosing frame (engine/block_hoist.h) open none. Following every path
// from the entry gives the frame each instruction runs in when all paths
// agree, and with it the count an index of level 0 must not pass. Levels
// further out are cached lazily and keep their tests. The proof reads the
// code only: code crafted by hand gets it only when it holds.
#pragma once

#include <cstdint>
#include <vector>

namespace nlv {

// Whether every level-0 variable of the decoded code (instruction starts,
// then the end of the code) lies within the frame it runs in. `hoisted`
// holds, by instruction, the opcode the hoisting of block variables puts
// there (0 for none; it may be shorter than the instructions, or empty);
// `call_cells` counts the cells past the arguments that every entry of the
// call makes for the blocks hoisted into its frame.
bool frame_variables_proven(const uint8_t* code, const std::vector<int32_t>& starts,
                            const std::vector<uint8_t>& hoisted, int call_cells = 0);

}  // namespace nlv
