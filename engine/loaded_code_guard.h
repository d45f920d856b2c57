// The run-time guard of code that came from outside the process (compiled
// files, included or loaded): the code check (engine/code_verifier.h) proves
// its shape, but not that its stack is balanced, and an opcode swapped for
// another valid one (PUSH for NOT, say) would make it pop cells that are
// not its own. Such code runs with a dispatch table that sends every
// instruction that reads the operand stack, leaves a frame or returns from
// a finally block here first; code compiled in the process never comes here.
//
// An instruction may read only the cells its own frame pushed since the
// innermost try body started (below those lie a frame record, or cells a
// try would restore), may not leave the frame in which a try body is still
// open (the try would restore a frame that is gone), and a finally block
// returns only to the instruction after a BC_S_CALL.
#pragma once

#include <cstdint>

#include "engine/fuse.h"
#include "engine/opcodes.h"
#include "engine/value.h"

namespace nlv {

class VM;

// What the guard checks for an opcode (plain or fused).
enum class stack_use : uint8_t {
  none,           // reads no cell, leaves no frame
  one,            // reads or pops the top cell
  two,            // the top two
  call,           // CALL, SEND: the callee and its argument cells (byte operand)
  pushed_call,    // PUSH_CALL, PUSH_SEND: the same less the cell it pushes
  variable_call,  // VPUSH_SEND: the same, its count three bytes further on
  word_count,     // the multi-value comparisons: as many cells as the word operand
  byte_count,     // ROTATE
  vector,         // NEWVECTOR: as many cells as register 0 says
  leave,          // leaves the innermost frame (RETURN and the runs ending in it)
  one_then_leave, // ADD_RETURN
  subroutine_return,
};

constexpr stack_use stack_use_of(int op) {
  switch (op) {
    case op_ADD: case op_SUB: case op_MUL: case op_DIV: case op_REM: case op_BAND: case op_BOR:
    case op_XOR: case op_SHL: case op_SHR: case op_USHL: case op_USHR: case op_LT: case op_LE:
    case op_EQ: case op_NE: case op_GE: case op_GT: case op_EQ_STRONG: case op_NE_STRONG:
    case op_GETP: case op_VREF: case op_DROP: case op_DUP: case op_DUP2: case op_INSTANCEOF:
    case op_IN: case op_LIKE: case op_CAR: case op_CDR: case op_RCAR: case op_RCDR:
    case op_POP_NS: case op_NEWCLASS: case op_DELP: case op_VDEL:
    case fop_DUP2_GETP: case fop_PUSH_OVER: case fop_VV_VREF_ADD:
      return stack_use::one;
    case op_SETP: case op_VSET: case op_SETPM: case op_OVER: case op_NEXT: case op_GETRANGE:
    case op_ASSERT: case fop_SETP_BR: case fop_VSET_BR:
      return stack_use::two;
    case op_CALL: case op_SEND:
      return stack_use::call;
    case fop_PUSH_CALL: case fop_PUSH_SEND:
      return stack_use::pushed_call;
    case fop_VPUSH_SEND:
      return stack_use::variable_call;
    case op_EQ_M: case op_NE_M: case op_EQ_STRONG_M: case op_NE_STRONG_M:
      return stack_use::word_count;
    case op_ROTATE:
      return stack_use::byte_count;
    case op_NEWVECTOR:
      return stack_use::vector;
    case op_RETURN: case op_UNFRAME: case fop_EREF_RETURN: case fop_BR_RETURN: case fop_EREF_BR_RETURN:
      return stack_use::leave;
    case fop_ADD_RETURN:
      return stack_use::one_then_leave;
    case op_BC_S_RETURN:
      return stack_use::subroutine_return;
    default:
      return stack_use::none;
  }
}

// Whether the instruction whose opcode byte (plain or fused) is at `at`
// may run with the stack at `sp` and `acc` in register 0.
bool loaded_instruction_ok(VM& vm, const uint8_t* at, const value* sp, value acc);

}  // namespace nlv
