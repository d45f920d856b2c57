// The instruction set of the bytecode interpreter: one opcode byte followed
// by its operands, without padding. Bytes (b) are unsigned; words (w), literal
// indices (lit) and jump targets (addr) are 16-bit little-endian. Jump
// targets are byte offsets from the start of the bytecode; literal indices
// are slots of the running CompiledCode (the first literal is slot 5).
#pragma once

#include <cstdint>

namespace nlv {

// QV_OPCODES(X) calls X(value, id, name, operands, ) for each instruction;
// QV_OPCODE_TABLE(X, a) passes `a` on as the last argument.
#define QV_OPCODES(X) QV_OPCODE_TABLE(X, )
// Each row reaches the macro X as value, id, name text and operand kind, with `a` last. QV_OPCODES
// leaves that last argument empty, so the macros given to it end in `...` to take it up. The kind
// must be spelled as an operand_kind enumerator, because opcodes.cpp writes it after
// `operand_kind::`. The values have gaps: 0, 47, 61 and 74 to 79 have no row, and the table in
// opcodes.cpp keeps the invalid kind for them. A value used twice would compile, and the later row
// would replace the earlier one there.
#define QV_OPCODE_TABLE(X, a)                                \
  X(1, BRT, "BRT", addr, a)                                  \
  X(2, BRF, "BRF", addr, a)                                  \
  X(3, BR, "BR", addr, a)                                    \
  X(4, T, "T", none, a)                                      \
  X(5, NULL_, "NULL", none, a)                               \
  X(6, PUSH, "PUSH", none, a)                                \
  X(7, NOT, "NOT", none, a)                                  \
  X(8, ADD, "ADD", none, a)                                  \
  X(9, SUB, "SUB", none, a)                                  \
  X(10, MUL, "MUL", none, a)                                 \
  X(11, DIV, "DIV", none, a)                                 \
  X(12, REM, "REM", none, a)                                 \
  X(13, BAND, "BAND", none, a)                               \
  X(14, BOR, "BOR", none, a)                                 \
  X(15, XOR, "XOR", none, a)                                 \
  X(16, BNOT, "BNOT", none, a)                               \
  X(17, SHL, "SHL", none, a)                                 \
  X(18, SHR, "SHR", none, a)                                 \
  X(19, LT, "LT", none, a)                                   \
  X(20, LE, "LE", none, a)                                   \
  X(21, EQ, "EQ", none, a)                                   \
  X(22, NE, "NE", none, a)                                   \
  X(23, GE, "GE", none, a)                                   \
  X(24, GT, "GT", none, a)                                   \
  X(25, LIT, "LIT", lit, a)                                  \
  X(26, GREF, "GREF", lit, a)                                \
  X(27, GSET, "GSET", lit, a)                                \
  X(28, GETP, "GETP", none, a)                               \
  X(29, SETP, "SETP", none, a)                               \
  X(30, RETURN, "RETURN", none, a)                           \
  X(31, CALL, "CALL", byte, a)                               \
  X(32, SEND, "SEND", byte, a)                               \
  X(33, EREF, "EREF", byte2, a)                              \
  X(34, ESET, "ESET", byte2, a)                              \
  X(35, FRAME, "FRAME", byte_lit, a)                         \
  X(36, UNFRAME, "UNFRAME", none, a)                         \
  X(37, VREF, "VREF", none, a)                               \
  X(38, VSET, "VSET", none, a)                               \
  X(39, NEG, "NEG", none, a)                                  \
  X(40, INC, "INC", none, a)                                 \
  X(41, DEC, "DEC", none, a)                                 \
  X(42, DUP2, "DUP2", none, a)                               \
  X(43, DROP, "DROP", none, a)                               \
  X(44, DUP, "DUP", none, a)                                 \
  X(45, OVER, "OVER", none, a)                               \
  X(46, NEWOBJECT, "NEWOBJECT", byte, a)                     \
  X(48, NEWVECTOR, "NEWVECTOR", none, a)                     \
  X(49, AFRAME, "AFRAME", byte2, a)                          \
  X(50, AFRAMER, "AFRAMER", byte2, a)                        \
  X(51, CLOSE, "CLOSE", byte, a)                             \
  X(52, SWITCH, "SWITCH", switch_table, a)                   \
  X(53, ARGSGE, "ARGSGE", byte, a)                           \
  X(54, PUSHSCOPE, "PUSHSCOPE", none, a)                     \
  X(55, THROW, "THROW", none, a)                             \
  X(56, UNDEFINED, "UNDEFINED", none, a)                     \
  X(57, INSTANCEOF, "INSTANCEOF", none, a)                   \
  X(58, TYPEOF, "TYPEOF", none, a)                           \
  X(59, EH_PUSH, "EH_PUSH", addr, a)                         \
  X(60, EH_POP, "EH_POP", none, a)                           \
  X(62, IN, "IN", none, a)                                   \
  X(63, NEXT, "NEXT", word, a)                               \
  X(64, NOTHING, "NOTHING", none, a)                         \
  X(65, BRDEF, "BRDEF", addr, a)                             \
  X(66, OUTPUT, "OUTPUT", none, a)                           \
  X(67, EQ_STRONG, "EQ_STRONG", none, a)                     \
  X(68, NE_STRONG, "NE_STRONG", none, a)                     \
  X(69, GETRANGE, "GETRANGE", none, a)                       \
  X(70, F, "F", none, a)                                     \
  X(71, SETPM, "SETPM", none, a)                             \
  X(72, GSETC, "GSETC", lit, a)                              \
  X(73, PUSH_NS, "PUSH_NS", none, a)                         \
  X(80, POP_NS, "POP_NS", none, a)                           \
  X(81, THIS_FUNCTION, "THIS_FUNCTION", none, a)             \
  X(82, BRUNDEF, "BRUNDEF", addr, a)                         \
  X(83, INCLUDE, "INCLUDE", none, a)                         \
  X(84, LIKE, "LIKE", none, a)                               \
  X(85, DEBUG, "DEBUG", byte, a)                             \
  X(86, BC_S_CALL, "BC_S_CALL", addr, a)                     \
  X(87, BC_S_RETURN, "BC_S_RETURN", none, a)                 \
  X(88, NEWCLASS, "NEWCLASS", byte, a)                       \
  X(89, USHL, "USHL", none, a)                               \
  X(90, USHR, "USHR", none, a)                               \
  X(91, NS, "NS", none, a)                                   \
  X(92, CAR, "CAR", none, a)                                 \
  X(93, CDR, "CDR", none, a)                                 \
  X(94, RCAR, "RCAR", none, a)                               \
  X(95, RCDR, "RCDR", none, a)                               \
  X(96, GSETNS, "GSETNS", lit, a)                            \
  X(97, ROTATE, "ROTATE", byte, a)                           \
  X(98, INCLUDE_LIBRARY, "INCLUDE_LIBRARY", none, a)         \
  X(99, ASSERT, "ASSERT", none, a)                           \
  X(100, PUSH_RVAL, "PUSH_RVAL", none, a)                    \
  X(101, POP_RVAL, "POP_RVAL", none, a)                      \
  X(102, RESET_RVAL, "RESET_RVAL", none, a)                  \
  X(103, EQ_M, "EQ_M", word, a)                              \
  X(104, NE_M, "NE_M", word, a)                              \
  X(105, EQ_STRONG_M, "EQ_STRONG_M", word, a)                \
  X(106, NE_STRONG_M, "NE_STRONG_M", word, a)                \
  X(107, STACK_RVAL, "STACK_RVAL", none, a)                  \
  X(108, ROOT_NS, "ROOT_NS", none, a)                        \
  X(109, DELP, "DELP", none, a)                              \
  X(110, GDEL, "GDEL", lit, a)                               \
  X(111, VDEL, "VDEL", none, a)                              \
  X(112, TRACE, "TRACE", none, a)                            \
  X(113, GSETNEW, "GSETNEW", lit, a)

// The enumerators come from the same rows as the name and operand table, so a new row extends both
// at once. The enum is unscoped over uint8_t: an opcode converts to the byte that info_of_opcode
// takes, and a row value above 255 does not compile.
enum opcode : uint8_t {
// The prefix is pasted to the id, so the row (1, BRT, ...) becomes op_BRT = 1; text, kind and the
// empty last argument are dropped.
#define QV_OPCODE_ENUM(n, id, text, kind, ...) op_##id = n,
  QV_OPCODES(QV_OPCODE_ENUM)
#undef QV_OPCODE_ENUM
};

// The highest value in use, that of GSETNEW, so the bound is inclusive. It is a literal and not
// computed from the rows: a row with a higher value needs this raised too. A byte within the limit
// may still be one of the gaps, such as 47, so only the table entry tells whether it is an
// instruction.
constexpr int opcode_limit = 113;

// What follows an opcode byte.
enum class operand_kind : uint8_t {
  // Being first it has the value 0, so a zeroed opcode_info also reads as no instruction.
  invalid,       // not an instruction
  none,
  byte,          // b
  byte2,         // b b
  word,          // w
  // Counted in slots of the CompiledCode and not from its first literal: the bytes 5, 0 name the
  // first literal.
  lit,           // w, a literal slot
  // Absolute, so the place of the jump itself does not enter: the bytes 16, 1 mean offset 16 + 256
  // = 272 from the start of the bytecode. Code that moves or inserts instructions has to rewrite
  // these.
  addr,          // w, a jump target
  // Used by FRAME alone. The slot starts two bytes after the opcode, directly behind the single
  // byte, so it may lie at an odd address.
  byte_lit,      // b, then a literal slot
  // Used by SWITCH alone, and the one kind whose length depends on the bytecode. With n = 2 the
  // count takes operand bytes 0 and 1, the pairs 2 to 9 and the default target 10 and 11, so the
  // next instruction starts 13 bytes after the opcode.
  switch_table,  // w n, n pairs (lit, addr), then the default addr
};

// Filled by position in opcodes.cpp, name first and kind second, so the order of the fields
// matters.
struct opcode_info {
  const char* name;  // null for bytes that are no instruction
  operand_kind operands;
};

// The table for all 256 byte values.
const opcode_info& info_of_opcode(uint8_t op);

// Operand bytes of an instruction of fixed size (every kind but the switch
// table, which is 2 + 4 n + 2 bytes).
constexpr int operand_bytes(operand_kind k) {
  // The opcode byte is not counted: BR answers 2 and takes 3 bytes in all, FRAME answers 3 and
  // takes 4. A walk over bytecode steps by 1 plus this answer.
  switch (k) {
    case operand_kind::byte: return 1;
    case operand_kind::byte2:
    case operand_kind::word:
    case operand_kind::lit:
    case operand_kind::addr: return 2;
    case operand_kind::byte_lit: return 3;
    // Covers none, invalid and switch_table alike, so a 0 does not prove that nothing follows. A
    // caller has to pick out switch_table first and work out its length from the count word, or it
    // would take the pairs for instructions.
    default: return 0;
  }
}

}  // namespace nlv
