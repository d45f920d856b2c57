// The exact change of the operand stack that an instruction makes on every
// path through its handler, fast or slow, for the instructions where it is
// fixed: what a load-time analysis may rely on to know the stack depth at
// each instruction. A call (CALL, SEND) takes its count from its operand:
// whatever the callee (script code, a native, nothing to run, a catch-all
// handler) it drops the callee's cell and the cells after it, leaving its
// result in register 0; NEWOBJECT with a constructor pushes the four cells
// of the constructor's SEND (the object twice, `this` and the class), and
// without one nothing. Every other instruction (frames, tries, finally
// subroutines, the multi-value ones, everything whose count comes from a
// register) answers "unknown".
#pragma once

#include <cstdint>

#include "engine/opcodes.h"

namespace nlv {

// No fixed change.
constexpr int stack_effect_unknown = 100;

// The cells the compiled opcode `op` pushes (positive) or pops (negative).
constexpr int stack_effect(uint8_t op) {
  switch (op) {
    case op_BRT: case op_BRF: case op_BR: case op_BRDEF: case op_BRUNDEF: case op_T: case op_F:
    case op_NULL_: case op_UNDEFINED: case op_NOTHING: case op_NOT: case op_BNOT: case op_NEG:
    case op_INC: case op_DEC: case op_LIT: case op_GREF: case op_GSET: case op_EREF: case op_ESET:
    case op_TYPEOF: case op_ARGSGE: case op_NS: case op_ROOT_NS: case op_CLOSE:
      return 0;
    case op_PUSH: case op_DUP: case op_OVER:
      return 1;
    case op_DUP2: case op_PUSHSCOPE:
      return 2;
    case op_ADD: case op_SUB: case op_MUL: case op_DIV: case op_REM: case op_BAND: case op_BOR:
    case op_XOR: case op_SHL: case op_SHR: case op_USHL: case op_USHR: case op_LT: case op_LE:
    case op_EQ: case op_NE: case op_GE: case op_GT: case op_EQ_STRONG: case op_NE_STRONG:
    case op_GETP: case op_VREF: case op_DROP:
      return -1;
    case op_SETP: case op_VSET:
      return -2;
    default:
      return stack_effect_unknown;
  }
}

// The change made by the instruction at `instruction`, its operands read
// where the count depends on them.
constexpr int stack_effect_at(const uint8_t* instruction) {
  uint8_t op = instruction[0];
  if (op == op_CALL || op == op_SEND) return -(int(instruction[1]) + 1);
  if (op == op_NEWOBJECT) return instruction[1] ? 4 : 0;
  return stack_effect(op);
}

}  // namespace nlv
