// The instruction set of the bytecode interpreter: one opcode byte followed
// by its operands, without padding. Bytes (b) are unsigned; words (w), literal
// indices (lit) and jump targets (addr) are 16-bit little-endian. Jump
// targets are byte offsets from the start of the bytecode; literal indices
// are slots of the running CompiledCode (the first literal is slot 5).
#pragma once

#include <cstdint>

namespace nlv {

#define QV_OPCODES(X)                                        \
  X(1, BRT, "BRT", addr)                                     \
  X(2, BRF, "BRF", addr)                                     \
  X(3, BR, "BR", addr)                                       \
  X(4, T, "T", none)                                         \
  X(5, NULL_, "NULL", none)                                  \
  X(6, PUSH, "PUSH", none)                                   \
  X(7, NOT, "NOT", none)                                     \
  X(8, ADD, "ADD", none)                                     \
  X(9, SUB, "SUB", none)                                     \
  X(10, MUL, "MUL", none)                                    \
  X(11, DIV, "DIV", none)                                    \
  X(12, REM, "REM", none)                                    \
  X(13, BAND, "BAND", none)                                  \
  X(14, BOR, "BOR", none)                                    \
  X(15, XOR, "XOR", none)                                    \
  X(16, BNOT, "BNOT", none)                                  \
  X(17, SHL, "SHL", none)                                    \
  X(18, SHR, "SHR", none)                                    \
  X(19, LT, "LT", none)                                      \
  X(20, LE, "LE", none)                                      \
  X(21, EQ, "EQ", none)                                      \
  X(22, NE, "NE", none)                                      \
  X(23, GE, "GE", none)                                      \
  X(24, GT, "GT", none)                                      \
  X(25, LIT, "LIT", lit)                                     \
  X(26, GREF, "GREF", lit)                                   \
  X(27, GSET, "GSET", lit)                                   \
  X(28, GETP, "GETP", none)                                  \
  X(29, SETP, "SETP", none)                                  \
  X(30, RETURN, "RETURN", none)                              \
  X(31, CALL, "CALL", byte)                                  \
  X(32, SEND, "SEND", byte)                                  \
  X(33, EREF, "EREF", byte2)                                 \
  X(34, ESET, "ESET", byte2)                                 \
  X(35, FRAME, "FRAME", byte_lit)                            \
  X(36, UNFRAME, "UNFRAME", none)                            \
  X(37, VREF, "VREF", none)                                  \
  X(38, VSET, "VSET", none)                                  \
  X(39, NEG, "NEG", none)                                     \
  X(40, INC, "INC", none)                                    \
  X(41, DEC, "DEC", none)                                    \
  X(42, DUP2, "DUP2", none)                                  \
  X(43, DROP, "DROP", none)                                  \
  X(44, DUP, "DUP", none)                                    \
  X(45, OVER, "OVER", none)                                  \
  X(46, NEWOBJECT, "NEWOBJECT", byte)                        \
  X(48, NEWVECTOR, "NEWVECTOR", none)                        \
  X(49, AFRAME, "AFRAME", byte2)                             \
  X(50, AFRAMER, "AFRAMER", byte2)                           \
  X(51, CLOSE, "CLOSE", byte)                                \
  X(52, SWITCH, "SWITCH", switch_table)                      \
  X(53, ARGSGE, "ARGSGE", byte)                              \
  X(54, PUSHSCOPE, "PUSHSCOPE", none)                        \
  X(55, THROW, "THROW", none)                                \
  X(56, UNDEFINED, "UNDEFINED", none)                        \
  X(57, INSTANCEOF, "INSTANCEOF", none)                      \
  X(58, TYPEOF, "TYPEOF", none)                              \
  X(59, EH_PUSH, "EH_PUSH", addr)                            \
  X(60, EH_POP, "EH_POP", none)                              \
  X(62, IN, "IN", none)                                      \
  X(63, NEXT, "NEXT", word)                                  \
  X(64, NOTHING, "NOTHING", none)                            \
  X(65, BRDEF, "BRDEF", addr)                                \
  X(66, OUTPUT, "OUTPUT", none)                              \
  X(67, EQ_STRONG, "EQ_STRONG", none)                        \
  X(68, NE_STRONG, "NE_STRONG", none)                        \
  X(69, GETRANGE, "GETRANGE", none)                          \
  X(70, F, "F", none)                                        \
  X(71, SETPM, "SETPM", none)                                \
  X(72, GSETC, "GSETC", lit)                                 \
  X(73, PUSH_NS, "PUSH_NS", none)                            \
  X(80, POP_NS, "POP_NS", none)                              \
  X(81, THIS_FUNCTION, "THIS_FUNCTION", none)                \
  X(82, BRUNDEF, "BRUNDEF", addr)                            \
  X(83, INCLUDE, "INCLUDE", none)                            \
  X(84, LIKE, "LIKE", none)                                  \
  X(85, DEBUG, "DEBUG", byte)                                \
  X(86, BC_S_CALL, "BC_S_CALL", addr)                        \
  X(87, BC_S_RETURN, "BC_S_RETURN", none)                    \
  X(88, NEWCLASS, "NEWCLASS", byte)                          \
  X(89, USHL, "USHL", none)                                  \
  X(90, USHR, "USHR", none)                                  \
  X(91, NS, "NS", none)                                      \
  X(92, CAR, "CAR", none)                                    \
  X(93, CDR, "CDR", none)                                    \
  X(94, RCAR, "RCAR", none)                                  \
  X(95, RCDR, "RCDR", none)                                  \
  X(96, GSETNS, "GSETNS", lit)                               \
  X(97, ROTATE, "ROTATE", byte)                              \
  X(98, INCLUDE_LIBRARY, "INCLUDE_LIBRARY", none)            \
  X(99, ASSERT, "ASSERT", none)                              \
  X(100, PUSH_RVAL, "PUSH_RVAL", none)                       \
  X(101, POP_RVAL, "POP_RVAL", none)                         \
  X(102, RESET_RVAL, "RESET_RVAL", none)                     \
  X(103, EQ_M, "EQ_M", word)                                 \
  X(104, NE_M, "NE_M", word)                                 \
  X(105, EQ_STRONG_M, "EQ_STRONG_M", word)                   \
  X(106, NE_STRONG_M, "NE_STRONG_M", word)                   \
  X(107, STACK_RVAL, "STACK_RVAL", none)                     \
  X(108, ROOT_NS, "ROOT_NS", none)                           \
  X(109, DELP, "DELP", none)                                 \
  X(110, GDEL, "GDEL", lit)                                  \
  X(111, VDEL, "VDEL", none)                                 \
  X(112, TRACE, "TRACE", none)                               \
  X(113, GSETNEW, "GSETNEW", lit)

enum opcode : uint8_t {
#define QV_OPCODE_ENUM(n, id, text, kind) op_##id = n,
  QV_OPCODES(QV_OPCODE_ENUM)
#undef QV_OPCODE_ENUM
};

constexpr int opcode_limit = 113;

// What follows an opcode byte.
enum class operand_kind : uint8_t {
  invalid,       // not an instruction
  none,
  byte,          // b
  byte2,         // b b
  word,          // w
  lit,           // w, a literal slot
  addr,          // w, a jump target
  byte_lit,      // b, then a literal slot
  switch_table,  // w n, n pairs (lit, addr), then the default addr
};

struct opcode_info {
  const char* name;  // null for bytes that are no instruction
  operand_kind operands;
};

// The table for all 256 byte values.
const opcode_info& info_of_opcode(uint8_t op);

// Operand bytes of an instruction of fixed size (every kind but the switch
// table, which is 2 + 4 n + 2 bytes).
constexpr int operand_bytes(operand_kind k) {
  switch (k) {
    case operand_kind::byte: return 1;
    case operand_kind::byte2:
    case operand_kind::word:
    case operand_kind::lit:
    case operand_kind::addr: return 2;
    case operand_kind::byte_lit: return 3;
    default: return 0;
  }
}

}  // namespace nlv
