/*
 * Gives each bytecode instruction a fixed one-byte number under a short name, kept in its own
 * namespace because names such as T, F and IN would easily clash elsewhere.
 */
#pragma once
// The instruction numbers the compiler writes. They are the interpreter's
// numbers; the two sides must agree byte for byte.
#include <cstdint>

namespace nlv::op {

// Each value is written out, so adding or removing a name does not shift the ones after it. The
// numbering has gaps: 0, 44, 47, 52, 61 and 74 to 79 have no name here. NULL_ carries an
// underscore because NULL is a standard macro.
enum : uint8_t {
  BRT = 1, BRF = 2, BR = 3, T = 4, NULL_ = 5, PUSH = 6, NOT = 7,
  ADD = 8, SUB = 9, MUL = 10, DIV = 11, REM = 12, BAND = 13, BOR = 14, XOR = 15,
  BNOT = 16, SHL = 17, SHR = 18,
  LT = 19, LE = 20, EQ = 21, NE = 22, GE = 23, GT = 24,
  LIT = 25, GREF = 26, GSET = 27, GETP = 28, SETP = 29, RETURN = 30, CALL = 31, SEND = 32,
  EREF = 33, ESET = 34, FRAME = 35, UNFRAME = 36, VREF = 37, VSET = 38, NEG = 39,
  INC = 40, DEC = 41, DUP2 = 42, DROP = 43, OVER = 45, NEWOBJECT = 46, NEWVECTOR = 48,
  AFRAME = 49, AFRAMER = 50, CLOSE = 51, ARGSGE = 53, PUSHSCOPE = 54, THROW = 55,
  UNDEFINED = 56, INSTANCEOF = 57, TYPEOF = 58, EH_PUSH = 59, EH_POP = 60, IN = 62,
  NEXT = 63, NOTHING = 64, BRDEF = 65, OUTPUT = 66, EQ_STRONG = 67, NE_STRONG = 68,
  GETRANGE = 69, F = 70, SETPM = 71, GSETC = 72, PUSH_NS = 73, POP_NS = 80,
  THIS_FUNCTION = 81, BRUNDEF = 82, INCLUDE = 83, LIKE = 84, DEBUG = 85,
  BC_S_CALL = 86, BC_S_RETURN = 87, NEWCLASS = 88, USHL = 89, USHR = 90, NS = 91,
  CAR = 92, CDR = 93, RCAR = 94, RCDR = 95, GSETNS = 96, ROTATE = 97, INCLUDE_LIBRARY = 98,
  ASSERT = 99, PUSH_RVAL = 100, POP_RVAL = 101, RESET_RVAL = 102,
  EQ_M = 103, NE_M = 104, EQ_STRONG_M = 105, NE_STRONG_M = 106, STACK_RVAL = 107,
  ROOT_NS = 108, DELP = 109, GDEL = 110, VDEL = 111, TRACE = 112,
};

}  // namespace nlv::op
