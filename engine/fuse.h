// Fused instructions: internal opcodes that stand for a common run of
// instructions and do it in one dispatch.
//
// When code is loaded, the first opcode byte of such a run is replaced by the
// fused opcode; every other byte stays as it was, so a jump into the run and
// the instruction lengths are unchanged, and original_opcode() applied to the
// opcode byte of each instruction (never to operand bytes) gives back the
// bytecode as compiled, as listings and anything that writes code out need. A fused
// instruction takes its fast path only when the whole run is the common case
// (cached variables, Integer operands, plain members); otherwise it runs its
// first instruction the ordinary way, having changed nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects.h"
#include "engine/opcodes.h"
#include "engine/value.h"

namespace nlv {

class VM;

// Each list calls X(name, ...) with the list's further arguments.
//
// The binary operations that fuse with the loads of their operands. Each
// forms four instructions, by where the operands come from (the left one is
// the accumulator or a variable, the right one a literal or a variable):
//   PK_op  PUSH; LIT k; op             PV_op  PUSH; EREF l i; op
//   VK_op  EREF l i; PUSH; LIT k; op   VV_op  EREF l i; PUSH; EREF l i; op
#define QV_FUSED_OPERATIONS(X, ...)                                                         \
  QV_FUSED_ARITHMETIC(X, __VA_ARGS__) X(LT, __VA_ARGS__) X(LE, __VA_ARGS__) X(GT, __VA_ARGS__) \
  X(GE, __VA_ARGS__) X(EQ, __VA_ARGS__) X(NE, __VA_ARGS__) X(VREF, __VA_ARGS__) X(GETP, __VA_ARGS__)
#define QV_FUSED_ARITHMETIC(X, ...)                                                      \
  QV_FUSED_STORED(X, __VA_ARGS__) X(BOR, __VA_ARGS__) X(XOR, __VA_ARGS__) X(SHL, __VA_ARGS__) \
  X(SHR, __VA_ARGS__) X(USHR, __VA_ARGS__)
// The first arithmetic ones (+ - * &, the ones whose results code stores
// most) also fuse with a store of their result when the left operand is the
// accumulator, taking a BR that follows:
//   PKS_op  PUSH; LIT k; op; ESET l i    PVS_op  PUSH; EREF l i; op; ESET l i
#define QV_FUSED_STORED(X, ...) X(ADD, __VA_ARGS__) X(SUB, __VA_ARGS__) X(MUL, __VA_ARGS__) X(BAND, __VA_ARGS__)

// The other fused instructions:
//   VINC      EREF l i; INC; ESET l i          (++v)
//   VDEC      EREF l i; DEC; ESET l i          (--v)
//   VPOSTINC  EREF l i; INC; ESET l i; DEC     (v++), taking a BR that follows
//   VPOSTDEC  EREF l i; DEC; ESET l i; INC     (v--), taking a BR that follows
//   ESET_BR   ESET l i; BR a
// and the step of a counting loop with its test, when the BR after v++ or
// v-- (STEP_TEST) or ++v or --v (PRESTEP_TEST) goes to
//   EREF v; PUSH; LIT k | EREF l i; LT | LE | GT | GE; BRT | BRF a,
// with STEP_LT_LIT for the most common of them, v++ then v < k and BRT,
// and STEP_LT_LIT_AHEAD for that one where the test (with the BR that
// leaves the loop) lies right before the step and the BRT goes to the
// instruction right after its BR, as a `for` loop is laid out: the test and
// the body are found at known distances (STEP_LT_LIT_PAST for the same
// layout where the body starts with a block's BLOCK_CLEAR that does
// nothing, which the BRT goes past: the body's first instruction of its
// own is found four bytes further on),
// and STEP_MEMBER_TEST (any of the four steps) when it goes to a test of
// v against a member (`i < a.length`, `i < this.last`):
//   EREF v; PUSH; EREF l i; PUSH; LIT k; GETP; LT | LE | GT | GE; BRT | BRF a.
// These four leave acc as they found it, neither the step's value nor the
// test's truth: they are taken only where both ways on from the test load
// acc before reading it (the step is VPOSTINC and so on elsewhere).
// and the parts of calls:
//   GCALLEE      GREF f; PUSH; PUSHSCOPE
//   PUSH_CALL    PUSH; CALL n
//   PUSH_SEND    PUSH; SEND n
//   EREF_RETURN     EREF l i; RETURN
//   BR_RETURN       BR a, where a holds a RETURN
//   EREF_BR_RETURN  EREF l i; BR a, where a holds a RETURN
//   PUSH_GCALLEE    PUSH; GREF f; PUSH; PUSHSCOPE (a call as an operand)
//   PUSH_GREF_EQ    PUSH; GREF g; EQ | NE (a comparison with a global),
//                   taking a BRT or BRF that follows
//   ADD_RETURN      ADD; RETURN
//   VCALLEE         EREF l i; PUSH; PUSHSCOPE (the callee in a variable or
//                   parameter, a closure passed in)
// and of member updates and method calls:
//   DUP2_GETP  DUP2; GETP        (the read of o.k op= v)
//   PUSH_OVER  PUSH; OVER        (a method's receiver after its name)
// and of object literals, whose every member starts with its key:
//   PUSH_KEY   PUSH; PUSH; LIT k; PUSH
// and VPUSH, EREF l i; PUSH, when no operation follows to fuse with, or
// VPUSH_BARE when that PUSH is a PUSH_BARE (below), which it then does too;
// VVS_ADD, VVS_SUB and VVS_MUL, the VV_ form of those operations with the
// store of its result (EREF l i; PUSH; EREF l i; op; ESET l i); MOVE, EREF
// l i; ESET l i, taking a BR that follows (after a BLOCK_SKIP too); and the
// other stores followed by a BR (the end of a loop's body): GSET_BR, SETP_BR,
// VSET_BR.
// The FRAME and UNFRAME of a block whose variables live in an enclosing
// block's frame (engine/block_hoist.h) become BLOCK_ENTER and BLOCK_LEAVE1 to
// BLOCK_LEAVE8 (by the block's depth below that frame), or BLOCK_CLEAR and
// BLOCK_SKIP for a block that leaves the stack as it found it; an ESET
// before such a BLOCK_SKIP and a BR is ESET_SKIP_BR.
// The comparisons with null or undefined, taking a BRT or BRF that follows:
//   EMPTY_TEST   PUSH; NULL | UNDEFINED; EQ | NE
//   VEMPTY_TEST  EREF l i; PUSH; NULL | UNDEFINED; EQ | NE
// and a method call's receiver and name, from acc or a variable:
//   PUSH_METHOD   PUSH; LIT k; PUSH; OVER
//   VPUSH_METHOD  EREF l i; PUSH; LIT k; PUSH; OVER
// and a literal as the left operand of + - * with a variable (2.0 * x):
//   KV_ADD, KV_SUB, KV_MUL  LIT k; PUSH; EREF l i; op
// and a variable's item added to what the stack holds (s + a[i]):
//   VV_VREF_ADD  EREF l i; PUSH; EREF l i; VREF; ADD
// and the read that starts a member update, the object in a variable and the
// key a literal, both left on the stack for the SETP that ends it:
//   VUPDATE_GETP  EREF v; PUSH; LIT k; DUP2; GETP                  (v.k op= e)
//                 EREF v; PUSH; LIT k; PUSH; EREF v; PUSH; LIT k; GETP
//                                                                 (v.k = v.k op e)
// and a member read pushed as an operand, or stored into a variable (taking
// a BR that follows):
//   VGETP_PUSH  EREF v; PUSH; LIT k; GETP; PUSH      (v.k op ..., the PUSH no head)
//   VGETP_ESET  EREF v; PUSH; LIT k; GETP; ESET l i  (x = v.k)
// a method call whose last argument is a variable's value (o.m(v)):
//   VPUSH_SEND  EREF l i; PUSH; SEND n
// an item write whose value is loaded after the index's PUSH (a[i] = v,
// the array below and the index in acc):
//   PUSH_VSET   PUSH; LIT k | EREF l i | T | F; VSET
// and PUSH_BARE, a PUSH that heads no run and after which no plain LIT or
// EREF runs (the next instruction is none or heads a run itself): it
// pushes without PUSH's look at what follows, which would find nothing.
#define QV_FUSED_SINGLES(X, ...)                                                                \
  X(VINC, __VA_ARGS__) X(VDEC, __VA_ARGS__) X(VPOSTINC, __VA_ARGS__) X(VPOSTDEC, __VA_ARGS__)   \
  X(ESET_BR, __VA_ARGS__) X(STEP_TEST, __VA_ARGS__) X(PRESTEP_TEST, __VA_ARGS__)                \
  X(GCALLEE, __VA_ARGS__) X(PUSH_CALL, __VA_ARGS__) X(PUSH_SEND, __VA_ARGS__)                   \
  X(EREF_RETURN, __VA_ARGS__) X(BR_RETURN, __VA_ARGS__) X(EREF_BR_RETURN, __VA_ARGS__)          \
  X(DUP2_GETP, __VA_ARGS__) X(PUSH_OVER, __VA_ARGS__) X(STEP_LT_LIT, __VA_ARGS__)               \
  X(VPUSH, __VA_ARGS__) X(GSET_BR, __VA_ARGS__) X(SETP_BR, __VA_ARGS__) X(VSET_BR, __VA_ARGS__) \
  X(PUSH_GCALLEE, __VA_ARGS__) X(ADD_RETURN, __VA_ARGS__) X(PUSH_KEY, __VA_ARGS__)               \
  X(BLOCK_ENTER, __VA_ARGS__) X(BLOCK_LEAVE1, __VA_ARGS__) X(BLOCK_LEAVE2, __VA_ARGS__)         \
  X(BLOCK_LEAVE3, __VA_ARGS__) X(BLOCK_LEAVE4, __VA_ARGS__) X(BLOCK_LEAVE5, __VA_ARGS__)        \
  X(BLOCK_LEAVE6, __VA_ARGS__) X(BLOCK_LEAVE7, __VA_ARGS__) X(BLOCK_LEAVE8, __VA_ARGS__)         \
  X(BLOCK_CLEAR, __VA_ARGS__) X(BLOCK_SKIP, __VA_ARGS__) X(ESET_SKIP_BR, __VA_ARGS__)           \
  X(VVS_ADD, __VA_ARGS__) X(VVS_SUB, __VA_ARGS__) X(VVS_MUL, __VA_ARGS__) X(MOVE, __VA_ARGS__)         \
  X(EMPTY_TEST, __VA_ARGS__) X(VEMPTY_TEST, __VA_ARGS__) X(PUSH_METHOD, __VA_ARGS__) X(VPUSH_METHOD, __VA_ARGS__) \
  X(KV_ADD, __VA_ARGS__) X(KV_SUB, __VA_ARGS__) X(KV_MUL, __VA_ARGS__) X(VV_VREF_ADD, __VA_ARGS__)    \
  X(PUSH_GREF_EQ, __VA_ARGS__) X(STEP_MEMBER_TEST, __VA_ARGS__)                                \
  X(VCALLEE, __VA_ARGS__)                                                                        \
  X(VUPDATE_GETP, __VA_ARGS__)                                                                  \
  X(VGETP_PUSH, __VA_ARGS__) X(VGETP_ESET, __VA_ARGS__)                                        \
  X(VPUSH_SEND, __VA_ARGS__)                                                                    \
  X(PUSH_VSET, __VA_ARGS__)                                                                     \
  X(PUSH_BARE, __VA_ARGS__) X(VPUSH_BARE, __VA_ARGS__) X(STEP_LT_LIT_AHEAD, __VA_ARGS__) \
  X(STEP_LT_LIT_PAST, __VA_ARGS__)

// The fused opcodes take the byte values after the instruction set's (an
// int enum, so that the end past the last one may be 256).
enum fused_opcode : int {
  fused_first = opcode_limit + 1,
  fused_before_singles = fused_first - 1,
#define QV_FUSED_ENUM(id, ...) fop_##id,
  QV_FUSED_SINGLES(QV_FUSED_ENUM)
#undef QV_FUSED_ENUM
#define QV_FUSED_ENUM(op, ...) fop_PK_##op,
  QV_FUSED_OPERATIONS(QV_FUSED_ENUM)
#undef QV_FUSED_ENUM
#define QV_FUSED_ENUM(op, ...) fop_PV_##op,
  QV_FUSED_OPERATIONS(QV_FUSED_ENUM)
#undef QV_FUSED_ENUM
#define QV_FUSED_ENUM(op, ...) fop_VK_##op,
  QV_FUSED_OPERATIONS(QV_FUSED_ENUM)
#undef QV_FUSED_ENUM
#define QV_FUSED_ENUM(op, ...) fop_VV_##op,
  QV_FUSED_OPERATIONS(QV_FUSED_ENUM)
#undef QV_FUSED_ENUM
#define QV_FUSED_ENUM(op, ...) fop_PKS_##op,
  QV_FUSED_STORED(QV_FUSED_ENUM)
#undef QV_FUSED_ENUM
#define QV_FUSED_ENUM(op, ...) fop_PVS_##op,
  QV_FUSED_STORED(QV_FUSED_ENUM)
#undef QV_FUSED_ENUM
  fused_end
};
static_assert(fused_end <= 256, "the fused opcodes fit in a byte");

// The byte lengths of STEP_LT_LIT_AHEAD's parts: the test before the step (EREF v;
// PUSH; LIT k; LT; BRT a; BR b) and the step (EREF v; INC; ESET v; DEC; BR t).
constexpr int step_lt_test_size = 14;
constexpr int step_lt_size = 11;
// The BLOCK_CLEAR that STEP_LT_LIT_PAST's BRT goes past (a FRAME's bytes).
constexpr int step_lt_skipped_size = 4;
static_assert(fop_BLOCK_LEAVE8 - fop_BLOCK_LEAVE1 == 7);

// The opcode a byte of loaded bytecode was compiled as (every byte that is
// not a fused opcode answers itself).
uint8_t original_opcode(uint8_t op);

// Replaces the heads of fusible runs in freshly loaded bytecode and answers
// true. Code that does not decode cleanly (an opcode outside the instruction
// set, fused ones included; a cut instruction; a jump that does not land on
// an instruction) is left exactly as it is, and the answer is false. A run
// that loads a literal at or past `literal_count` is not fused.
bool fuse_bytecode(uint8_t* code, int32_t length, uint32_t literal_count = UINT32_MAX);

// Prepares the bytecode of a Bytes object (at `bytes`, a place the collector
// updates) to run: hoists block variables (engine/block_hoist.h), keeping the
// code as loaded in the Bytes object's first spare value, then fuses it and
// marks it as fused (and, when it reads enclosing environments, with
// bytecode_outer_mark) in its header: only marked code runs with the fused
// opcodes, so in any other code their values stay bad opcodes. Code already
// marked is left as it is. May collect.
//
// The fused instructions read their literals without testing the index:
// the code will run with `literal_count` literals (the count of the
// CompiledCode that holds it; the interpreter reads literals from the code
// whose bytes run), and only runs whose every literal index lies below it
// are fused. The count they were checked against is kept in the header;
// Bytes already fused against more literals than `literal_count` are not
// run with fewer: `*bytes` is then replaced by a fresh copy of the code as
// compiled, fused for this count (the CompiledCode made from them must take
// that copy). A CompiledCode's count never changes, and only the two makers
// of one (make_compiled_code and the reading of compiled files, which
// checks its code first) fuse code, so every fused run meets its literals.
void fuse_code_bytes(VM& vm, value* bytes, uint32_t literal_count);

// The bytecode of a Bytes object as compiled: the code kept when block
// variables were hoisted, else the bytes with every fused opcode given back.
// What writes or lists code reads it here.
std::vector<uint8_t> bytecode_as_compiled(value bytes);

// The marks in the header of a bytecode Bytes object: fused, from outside
// the process (run under engine/loaded_code_guard.h), and (set when fused)
// reading variables of enclosing environments, whose first level a call's
// entry then caches at once; and (set when fused) having each variable of
// level 0 within the frame it runs in (engine/frame_variables.h), which the
// interpreter then reads untested.
constexpr int32_t bytecode_fused_mark = 1;
constexpr int32_t bytecode_guarded_mark = 2;
constexpr int32_t bytecode_outer_mark = 4;
constexpr int32_t bytecode_frame_mark = 8;
inline int32_t bytecode_marks(const uint8_t* start) {
  return start ? reinterpret_cast<const bytes_object*>(start)[-1].reserved : 0;
}

// The cells past the arguments that every entry of a call running the
// bytecode at `start` makes for the blocks hoisted into its frame
// (engine/block_hoist.h), kept in the header's second byte when the code is
// fused (no fused code, no such cells).
constexpr int bytecode_call_cells_shift = 8;
inline int bytecode_call_cells(const uint8_t* start) { return (bytecode_marks(start) >> bytecode_call_cells_shift) & 0xff; }

// The literal count the fused runs were checked against (engine/fuse.cpp
// fuse_code_bytes), kept above the call cells; counts past the limit fuse
// only the literals below it.
constexpr int bytecode_literal_bound_shift = 16;
constexpr uint32_t bytecode_literal_bound_limit = 0x7fff;
inline uint32_t bytecode_literal_bound(const uint8_t* start) {
  return uint32_t(bytecode_marks(start) >> bytecode_literal_bound_shift) & bytecode_literal_bound_limit;
}

// Whether the bytecode starting at `start` (a Bytes payload, or null) was
// fused.
inline bool bytecode_is_fused(const uint8_t* start) { return (bytecode_marks(start) & bytecode_fused_mark) != 0; }

}  // namespace nlv
