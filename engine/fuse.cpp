// The load-time pass that marks fusible runs of instructions.
#include "engine/fuse.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/block_hoist.h"
#include "engine/bytes.h"
#include "engine/frame_variables.h"
#include "engine/instruction.h"
#include "engine/opcodes.h"
#include "engine/vm.h"

namespace nlv {

namespace {

constexpr uint8_t fused_operations[] = {
#define QV_FUSED_OP(op, ...) op_##op,
    QV_FUSED_OPERATIONS(QV_FUSED_OP)
#undef QV_FUSED_OP
};
constexpr int fused_operation_count = int(sizeof fused_operations);
// The stored forms are those of the first fused operations.
constexpr int fused_stored_count = fop_PVS_ADD - fop_PKS_ADD;
constexpr uint8_t stored_operations[] = {
#define QV_FUSED_OP(op, ...) op_##op,
    QV_FUSED_STORED(QV_FUSED_OP)
#undef QV_FUSED_OP
};
static_assert(sizeof stored_operations == fused_stored_count);
constexpr bool stored_lead_operations() {
  for (int k = 0; k < fused_stored_count; ++k)
    if (stored_operations[k] != fused_operations[k]) return false;
  return true;
}
static_assert(stored_lead_operations(), "PKS_ and PVS_ forms exist for the first fused operations");

struct original_table {
  uint8_t of[256];
  constexpr original_table() : of{} {
    for (int i = 0; i < 256; ++i) of[i] = uint8_t(i);
    of[fop_VINC] = of[fop_VDEC] = of[fop_VPOSTINC] = of[fop_VPOSTDEC] = op_EREF;
    of[fop_STEP_TEST] = of[fop_PRESTEP_TEST] = of[fop_STEP_LT_LIT] = of[fop_STEP_MEMBER_TEST] = op_EREF;
    of[fop_STEP_LT_LIT_AHEAD] = of[fop_STEP_LT_LIT_PAST] = op_EREF;
    of[fop_EREF_RETURN] = of[fop_EREF_BR_RETURN] = of[fop_VPUSH] = of[fop_VPUSH_BARE] = op_EREF;
    of[fop_VVS_ADD] = of[fop_VVS_SUB] = of[fop_VVS_MUL] = of[fop_MOVE] = op_EREF;
    of[fop_VEMPTY_TEST] = of[fop_VPUSH_METHOD] = of[fop_VV_VREF_ADD] = op_EREF;
    of[fop_VCALLEE] = of[fop_VUPDATE_GETP] = of[fop_VGETP_PUSH] = of[fop_VGETP_ESET] = of[fop_VPUSH_SEND] = op_EREF;
    of[fop_EMPTY_TEST] = of[fop_PUSH_METHOD] = op_PUSH;
    of[fop_KV_ADD] = of[fop_KV_SUB] = of[fop_KV_MUL] = op_LIT;
    of[fop_BR_RETURN] = op_BR;
    of[fop_DUP2_GETP] = op_DUP2;
    of[fop_PUSH_GCALLEE] = of[fop_PUSH_GREF_EQ] = op_PUSH;
    of[fop_ADD_RETURN] = op_ADD;
    of[fop_GSET_BR] = op_GSET;
    of[fop_SETP_BR] = op_SETP;
    of[fop_VSET_BR] = op_VSET;
    of[fop_PUSH_OVER] = of[fop_PUSH_KEY] = of[fop_PUSH_BARE] = of[fop_PUSH_VSET] = op_PUSH;
    of[fop_GCALLEE] = op_GREF;
    of[fop_PUSH_CALL] = of[fop_PUSH_SEND] = op_PUSH;
    of[fop_ESET_BR] = op_ESET;
    of[fop_BLOCK_ENTER] = of[fop_BLOCK_CLEAR] = op_FRAME;
    for (int d = fop_BLOCK_LEAVE1; d <= fop_BLOCK_LEAVE8; ++d) of[d] = op_UNFRAME;
    of[fop_BLOCK_SKIP] = op_UNFRAME;
    of[fop_ESET_SKIP_BR] = op_ESET;
    for (int k = 0; k < fused_operation_count; ++k) {
      of[fop_PK_ADD + k] = of[fop_PV_ADD + k] = op_PUSH;
      of[fop_VK_ADD + k] = of[fop_VV_ADD + k] = op_EREF;
    }
    for (int k = 0; k < fused_stored_count; ++k) of[fop_PKS_ADD + k] = of[fop_PVS_ADD + k] = op_PUSH;
  }
};

constexpr original_table originals;

// The position of `op` among the fused operations, or -1.
int operation_index(uint8_t op) {
  for (int k = 0; k < fused_operation_count; ++k)
    if (fused_operations[k] == op) return k;
  return -1;
}

// Decoded code: the instruction starts (then the end of the code), their
// opcodes as compiled (heads are replaced while runs are still matched), the
// opcodes the hoisting of block variables puts at some of them afterwards,
// and, for each byte position, its instruction's place among them (-1
// inside one).
struct decoded {
  const uint8_t* code;
  uint32_t literal_count = UINT32_MAX;
  std::vector<int32_t> starts;
  std::vector<uint8_t> ops;
  std::vector<uint8_t> hoisted;
  std::vector<int32_t> index;

  uint8_t op(size_t i) const { return i < ops.size() ? ops[i] : uint8_t(0); }
  uint8_t hoisted_op(size_t i) const { return i < hoisted.size() ? hoisted[i] : uint8_t(0); }
  bool loads_operand(size_t i) const { return op(i) == op_LIT || op(i) == op_EREF; }
  bool same_variable(size_t a, size_t b) const {
    const uint8_t* x = code + starts[a];
    const uint8_t* y = code + starts[b];
    return byte_operand(x, 0) == byte_operand(y, 0) && byte_operand(x, 1) == byte_operand(y, 1);
  }
  // The instruction a BR at `i` jumps to.
  size_t target_of(size_t i) const { return size_t(index[word_operand(code + starts[i])]); }
};

// Decodes the code; answers false when it does not decode cleanly.
bool decode(const uint8_t* code, int32_t length, decoded& d) {
  d.code = code;
  if (!walk_code(code, length, &d.starts)) return false;
  d.index.assign(size_t(length) + 1, -1);
  for (size_t i = 0; i < d.starts.size(); ++i) {
    d.index[size_t(d.starts[i])] = int32_t(i);
    d.ops.push_back(code[d.starts[i]]);
  }
  d.index[size_t(length)] = int32_t(d.starts.size());
  d.starts.push_back(length);
  return true;
}

bool is_order_compare(uint8_t op) { return op == op_LT || op == op_LE || op == op_GT || op == op_GE; }

// LIT k; PUSH; OVER at `at`: the name and receiver cells of a method call
// after the receiver's PUSH.
bool is_method_name(const decoded& d, size_t at) {
  return d.op(at) == op_LIT && d.op(at + 1) == op_PUSH && d.op(at + 2) == op_OVER;
}

// NULL | UNDEFINED; EQ | NE at `at`: the end of a comparison with either.
bool is_empty_comparison(const decoded& d, size_t at) {
  return (d.op(at) == op_NULL_ || d.op(at) == op_UNDEFINED) && (d.op(at + 1) == op_EQ || d.op(at + 1) == op_NE);
}

// The loads of an item write's value that PUSH_VSET takes: those the
// programs' item writes use (a literal, a variable, true and false).
bool is_item_value_load(uint8_t op) { return op == op_LIT || op == op_EREF || op == op_T || op == op_F; }

// A loop's test of the variable at `var`: EREF v; PUSH; LIT k | EREF l i;
// LT | LE | GT | GE; BRT | BRF a, starting at `at`.
bool is_loop_test(const decoded& d, size_t at, size_t var) {
  return d.op(at) == op_EREF && d.same_variable(at, var) && d.op(at + 1) == op_PUSH && d.loads_operand(at + 2) &&
         is_order_compare(d.op(at + 3)) && (d.op(at + 4) == op_BRT || d.op(at + 4) == op_BRF);
}

// A loop's test of the variable at `var` against a member read: EREF v;
// PUSH; EREF l i; PUSH; LIT k; GETP; LT | LE | GT | GE; BRT | BRF a, starting
// at `at`.
bool is_member_test(const decoded& d, size_t at, size_t var) {
  return d.op(at) == op_EREF && d.same_variable(at, var) && d.op(at + 1) == op_PUSH && d.op(at + 2) == op_EREF &&
         d.op(at + 3) == op_PUSH && d.op(at + 4) == op_LIT && d.op(at + 5) == op_GETP &&
         is_order_compare(d.op(at + 6)) && (d.op(at + 7) == op_BRT || d.op(at + 7) == op_BRF);
}

// The read that starts a member update, from `at`: EREF v; PUSH; LIT k;
// then DUP2; GETP, or PUSH; EREF v; PUSH; LIT k; GETP with the same v and k.
bool is_update_read(const decoded& d, size_t at) {
  if (d.op(at) != op_EREF || d.op(at + 1) != op_PUSH || d.op(at + 2) != op_LIT) return false;
  if (d.op(at + 3) == op_DUP2) return d.op(at + 4) == op_GETP;
  return d.op(at + 3) == op_PUSH && d.op(at + 4) == op_EREF && d.same_variable(at, at + 4) &&
         d.op(at + 5) == op_PUSH && d.op(at + 6) == op_LIT &&
         word_operand(d.code + d.starts[at + 2]) == word_operand(d.code + d.starts[at + 6]) &&
         d.op(at + 7) == op_GETP;
}

// Whether the code from instruction `at` on sets acc before anything reads
// it: a load comes first, reached through BRs, the heads of hoisted blocks
// (engine/block_hoist.h), the FRAMEs and UNFRAMEs of blocks and the EH_PUSH
// that starts a try body, which leave acc as it is and go on to the next
// instruction (an UNFRAME is taken as the end of the block its FRAME
// opened, as the compiler pairs them). A few steps are followed, so that a
// ring of BRs ends.
bool sets_acc_first(const decoded& d, size_t at) {
  for (int steps = 0; steps < 8 && at + 1 < d.starts.size(); ++steps) {
    uint8_t op = d.op(at);
    if (d.hoisted_op(at) || op == op_FRAME || op == op_UNFRAME || op == op_EH_PUSH) {
      ++at;
      continue;
    }
    switch (op) {
      case op_EREF:
      case op_LIT:
      case op_GREF:
      case op_NULL_:
      case op_UNDEFINED:
      case op_NOTHING:
      case op_T:
      case op_F:
        return true;
      case op_BR:
        at = d.target_of(at);
        continue;
      default:
        return false;
    }
  }
  return false;
}

// Whether no one reads the truth value that the compare before the BRT or
// BRF at `branch` leaves in acc: both ways on set acc first (the ways of
// `&&` and `||` read it).
bool truth_unread(const decoded& d, size_t branch) {
  return sets_acc_first(d, d.target_of(branch)) && sets_acc_first(d, branch + 1);
}

// Whether the loop test at `test` (EREF v; PUSH; LIT k; LT; BRT a) is
// followed by a BR and then by the v++ at `step` (EREF v; INC; ESET v; DEC;
// BR test), and its BRT goes to the instruction right after that step, or
// (`past_clear`) past a BLOCK_CLEAR there, which the hoisting sends branches
// past when it does nothing.
bool test_right_before(const decoded& d, size_t test, size_t step, bool past_clear) {
  size_t body = step + 5 + (past_clear ? 1 : 0);
  return test + 6 == step && d.op(test + 5) == op_BR && d.target_of(test + 4) == body &&
         d.starts[step] - d.starts[test] == step_lt_test_size && d.starts[step + 5] - d.starts[step] == step_lt_size &&
         (!past_clear || (d.hoisted_op(step + 5) == fop_BLOCK_CLEAR &&
                          d.starts[body] - d.starts[step + 5] == step_lt_skipped_size));
}

// EREF v; INC | DEC; ESET v, then (v++ and v--) the opposite step: the fused
// step, or 0. A BR to the loop's test that follows makes it the loop step,
// when the test's truth value is read by neither way on: the fused step
// leaves acc as it found it.
uint8_t step_for(const decoded& d, size_t at) {
  uint8_t step = d.op(at + 1);
  if ((step != op_INC && step != op_DEC) || d.op(at + 2) != op_ESET || !d.same_variable(at, at + 2)) return 0;
  bool post = d.op(at + 3) == (step == op_INC ? op_DEC : op_INC);
  size_t after = at + (post ? 4 : 3);
  if (d.op(after) == op_BR && is_loop_test(d, d.target_of(after), at) && truth_unread(d, d.target_of(after) + 4)) {
    size_t test = d.target_of(after);
    if (post && step == op_INC && d.op(test + 2) == op_LIT && d.op(test + 3) == op_LT && d.op(test + 4) == op_BRT)
      return test_right_before(d, test, at, false)  ? fop_STEP_LT_LIT_AHEAD
             : test_right_before(d, test, at, true) ? fop_STEP_LT_LIT_PAST
                                                    : fop_STEP_LT_LIT;
    return post ? fop_STEP_TEST : fop_PRESTEP_TEST;
  }
  if (d.op(after) == op_BR && is_member_test(d, d.target_of(after), at) && truth_unread(d, d.target_of(after) + 7))
    return fop_STEP_MEMBER_TEST;
  if (post) return step == op_INC ? fop_VPOSTINC : fop_VPOSTDEC;
  return step == op_INC ? fop_VINC : fop_VDEC;
}

// Whether the variables that the instructions from `at` on read or write
// lie in levels the interpreter caches: the fused instructions take that as
// given and do not test the level again. The next four instructions cover
// every run's own EREF and ESET but the five of the stored VV_ forms and of
// VGETP_ESET (a loop's limit is tested where it is read).
bool variables_cached(const decoded& d, size_t at, uint8_t fused) {
  size_t run = fused == fop_VVS_ADD || fused == fop_VVS_SUB || fused == fop_VVS_MUL || fused == fop_VGETP_ESET ? 5 : 4;
  for (size_t i = at; i < at + run && i + 1 < d.starts.size(); ++i)
    if ((d.op(i) == op_EREF || d.op(i) == op_ESET) && variable_level(d.code + d.starts[i]) >= VM::cached_levels)
      return false;
  return true;
}

// The instructions a run reaches from its head at most, and those of the
// loop test a step jumps to.
constexpr size_t run_reach = 8;

bool literals_below(const decoded& d, size_t from) {
  for (size_t i = from; i < from + run_reach && i + 1 < d.starts.size(); ++i)
    if ((d.op(i) == op_LIT || d.op(i) == op_GREF) && word_operand(d.code + d.starts[i]) >= d.literal_count)
      return false;
  return true;
}

// Whether every literal that the run at `at` may load or name (a global's
// name) lies inside the code's literals: the fused instructions read them
// without testing the index. The
// instructions within the run's reach are checked, and for a loop step those
// of the test it jumps to.
bool literals_inside(const decoded& d, size_t at, uint8_t fused) {
  if (!literals_below(d, at)) return false;
  if (fused != fop_STEP_TEST && fused != fop_PRESTEP_TEST && fused != fop_STEP_LT_LIT &&
      fused != fop_STEP_LT_LIT_AHEAD && fused != fop_STEP_LT_LIT_PAST && fused != fop_STEP_MEMBER_TEST)
    return true;
  for (size_t i = at; i < at + 5 && i + 1 < d.starts.size(); ++i)
    if (d.op(i) == op_BR) return literals_below(d, d.target_of(i));
  return true;
}

// Whether the run at `at`, found to be `fused`, may run fused.
bool fusible(const decoded& d, size_t at, uint8_t fused) {
  return variables_cached(d, at, fused) && literals_inside(d, at, fused);
}

uint8_t fused_for(const decoded& d, size_t at);

// Whether instruction `at` runs as a plain LIT or EREF in the fused code:
// it is one and heads no run (PUSH's look at what follows loads only those).
bool runs_as_plain_load(const decoded& d, size_t at) {
  if (!d.loads_operand(at)) return false;
  uint8_t fused = fused_for(d, at);
  return !fused || !fusible(d, at, fused);
}

// Whether the PUSH at `at` runs as PUSH_BARE in the fused code.
bool pushes_bare(const decoded& d, size_t at) {
  return d.op(at) == op_PUSH && fused_for(d, at) == fop_PUSH_BARE && fusible(d, at, fop_PUSH_BARE);
}

// The fused opcode for the run that starts with instruction `at`, or 0.
uint8_t fused_for(const decoded& d, size_t at) {
  switch (d.op(at)) {
    case op_PUSH: {
      if (d.op(at + 1) == op_CALL) return fop_PUSH_CALL;
      if (d.op(at + 1) == op_SEND) return fop_PUSH_SEND;
      if (d.op(at + 1) == op_OVER) return fop_PUSH_OVER;
      if (d.op(at + 1) == op_PUSH && d.op(at + 2) == op_LIT && d.op(at + 3) == op_PUSH) return fop_PUSH_KEY;
      if (d.op(at + 1) == op_GREF && d.op(at + 2) == op_PUSH && d.op(at + 3) == op_PUSHSCOPE) return fop_PUSH_GCALLEE;
      if (d.op(at + 1) == op_GREF && (d.op(at + 2) == op_EQ || d.op(at + 2) == op_NE)) return fop_PUSH_GREF_EQ;
      if (is_empty_comparison(d, at + 1)) return fop_EMPTY_TEST;
      if (is_method_name(d, at + 1)) return fop_PUSH_METHOD;
      if (is_item_value_load(d.op(at + 1)) && d.op(at + 2) == op_VSET) return fop_PUSH_VSET;
      int k = d.loads_operand(at + 1) ? operation_index(d.op(at + 2)) : -1;
      if (k < 0) return runs_as_plain_load(d, at + 1) ? 0 : fop_PUSH_BARE;
      bool literal = d.op(at + 1) == op_LIT;
      if (k < fused_stored_count && d.op(at + 3) == op_ESET)
        return uint8_t((literal ? fop_PKS_ADD : fop_PVS_ADD) + k);
      return uint8_t((literal ? fop_PK_ADD : fop_PV_ADD) + k);
    }
    case op_EREF: {
      if (uint8_t step = step_for(d, at)) return step;
      if (d.op(at + 1) == op_RETURN) return fop_EREF_RETURN;
      if (d.op(at + 1) == op_BR && d.op(d.target_of(at + 1)) == op_RETURN) return fop_EREF_BR_RETURN;
      if (d.op(at + 1) == op_ESET) return fop_MOVE;
      if (d.op(at + 1) != op_PUSH) return 0;
      if (is_update_read(d, at)) return fop_VUPDATE_GETP;
      if (d.op(at + 2) == op_PUSHSCOPE) return fop_VCALLEE;
      if (d.op(at + 2) == op_SEND) return fop_VPUSH_SEND;
      if (is_empty_comparison(d, at + 2)) return fop_VEMPTY_TEST;
      if (is_method_name(d, at + 2)) return fop_VPUSH_METHOD;
      int k = d.loads_operand(at + 2) ? operation_index(d.op(at + 3)) : -1;
      if (k < 0) return pushes_bare(d, at + 1) ? fop_VPUSH_BARE : fop_VPUSH;
      if (d.op(at + 2) == op_EREF && d.op(at + 3) == op_VREF && d.op(at + 4) == op_ADD) return fop_VV_VREF_ADD;
      if (d.op(at + 2) == op_LIT && d.op(at + 3) == op_GETP) {
        if (d.op(at + 4) == op_ESET) return fop_VGETP_ESET;
        // A PUSH that heads a run of its own is left to it.
        if (d.op(at + 4) == op_PUSH) {
          uint8_t push = fused_for(d, at + 4);
          if (!push || push == fop_PUSH_BARE) return fop_VGETP_PUSH;
        }
      }
      if (d.op(at + 2) == op_EREF && d.op(at + 4) == op_ESET) {
        if (d.op(at + 3) == op_ADD) return fop_VVS_ADD;
        if (d.op(at + 3) == op_SUB) return fop_VVS_SUB;
        if (d.op(at + 3) == op_MUL) return fop_VVS_MUL;
      }
      return uint8_t((d.op(at + 2) == op_LIT ? fop_VK_ADD : fop_VV_ADD) + k);
    }
    case op_LIT:
      if (d.op(at + 1) != op_PUSH || d.op(at + 2) != op_EREF) return 0;
      if (d.op(at + 3) == op_ADD) return fop_KV_ADD;
      if (d.op(at + 3) == op_SUB) return fop_KV_SUB;
      return d.op(at + 3) == op_MUL ? uint8_t(fop_KV_MUL) : uint8_t(0);
    case op_DUP2:
      return d.op(at + 1) == op_GETP ? uint8_t(fop_DUP2_GETP) : uint8_t(0);
    case op_BR:
      return d.op(d.target_of(at)) == op_RETURN ? uint8_t(fop_BR_RETURN) : uint8_t(0);
    case op_GREF:
      return d.op(at + 1) == op_PUSH && d.op(at + 2) == op_PUSHSCOPE ? uint8_t(fop_GCALLEE) : uint8_t(0);
    case op_ADD:
      return d.op(at + 1) == op_RETURN ? uint8_t(fop_ADD_RETURN) : uint8_t(0);
    case op_GSET:
      return d.op(at + 1) == op_BR ? uint8_t(fop_GSET_BR) : uint8_t(0);
    case op_SETP:
      return d.op(at + 1) == op_BR ? uint8_t(fop_SETP_BR) : uint8_t(0);
    case op_VSET:
      return d.op(at + 1) == op_BR ? uint8_t(fop_VSET_BR) : uint8_t(0);
    case op_ESET:
      if (d.op(at + 1) == op_BR) return fop_ESET_BR;
      return d.hoisted_op(at + 1) == fop_BLOCK_SKIP && d.op(at + 2) == op_BR ? uint8_t(fop_ESET_SKIP_BR)
                                                                              : uint8_t(0);
    default:
      return 0;
  }
}

}  // namespace

uint8_t original_opcode(uint8_t op) { return originals.of[op]; }

namespace {

// Fuses decodable code; answers its marks: fused, and whether any variable
// it reads or writes lies outside its own environment. `heads` are the
// opcodes the hoisting of block variables will put in.
int32_t fuse_marks(uint8_t* code, int32_t length, uint32_t literal_count,
                   const std::vector<std::pair<int32_t, uint8_t>>& heads = {}, int call_cells = 0) {
  if (!code || length <= 0) return 0;
  decoded d;
  if (!decode(code, length, d)) return 0;
  d.literal_count = literal_count;
  if (!heads.empty()) {
    d.hoisted.assign(d.ops.size(), 0);
    for (const auto& [position, head] : heads)
      if (position >= 0 && position < length && d.index[size_t(position)] >= 0)
        d.hoisted[size_t(d.index[size_t(position)])] = head;
  }
  int32_t marks = bytecode_fused_mark;
  // Proven on the code as compiled, before its heads are replaced.
  if (frame_variables_proven(code, d.starts, d.hoisted, call_cells)) marks |= bytecode_frame_mark;
  // The last start is the end of the code.
  for (size_t i = 0; i + 1 < d.starts.size(); ++i) {
    if ((d.op(i) == op_EREF || d.op(i) == op_ESET) && variable_level(code + d.starts[i]) > 0)
      marks |= bytecode_outer_mark;
    uint8_t fused = fused_for(d, i);
    if (fused && fusible(d, i, fused)) code[d.starts[i]] = fused;
  }
  return marks;
}

}  // namespace

bool fuse_bytecode(uint8_t* code, int32_t length, uint32_t literal_count) {
  return fuse_marks(code, length, literal_count) != 0;
}

void fuse_code_bytes(VM& vm, value* bytes, uint32_t literal_count) {
  if (!is_bytes(*bytes)) return;
  if (literal_count > bytecode_literal_bound_limit) literal_count = bytecode_literal_bound_limit;
  if (bytecode_marks(bytes_data(*bytes)) & bytecode_fused_mark) {
    if (bytecode_literal_bound(bytes_data(*bytes)) <= literal_count) return;
    std::vector<uint8_t> compiled = bytecode_as_compiled(*bytes);
    *bytes = make_bytes(vm, compiled.data(), int32_t(compiled.size()));
  }
  block_hoist_plan plan;
  bool hoisted = plan_block_hoist(bytes_data(*bytes), bytes_length(*bytes), plan);
  if (hoisted) {
    value compiled = make_bytes(vm, nullptr, bytes_length(*bytes));
    std::memcpy(bytes_data(compiled), bytes_data(*bytes), plan.code.size());
    set_bytes_extra(*bytes, 0, compiled);
    std::memcpy(bytes_data(*bytes), plan.code.data(), plan.code.size());
  }
  uint8_t* code = bytes_data(*bytes);
  int32_t marks = hoisted ? fuse_marks(code, bytes_length(*bytes), literal_count, plan.heads, plan.call_cells)
                          : fuse_marks(code, bytes_length(*bytes), literal_count);
  if (marks & bytecode_fused_mark) marks |= int32_t(literal_count) << bytecode_literal_bound_shift;
  // Only fused code runs the hoisted blocks, so only it counts their cells.
  if (hoisted && (marks & bytecode_fused_mark)) marks |= int32_t(plan.call_cells) << bytecode_call_cells_shift;
  object_at<bytes_object>(*bytes)->reserved |= marks;
  // The hoisted blocks' opcodes run only as fused code (the fuse pass reads
  // the code that walks cleanly here, so it always marks it).
  if (!hoisted) return;
  if (marks & bytecode_fused_mark) {
    for (const auto& [position, head] : plan.heads) code[position] = head;
  } else {
    std::memcpy(code, bytes_data(bytes_extra(*bytes, 0)), plan.code.size());
    set_bytes_extra(*bytes, 0, undefined_value);
  }
}

std::vector<uint8_t> bytecode_as_compiled(value bytes) {
  const uint8_t* code = bytes_data(bytes);
  int32_t length = bytes_length(bytes);
  value kept = bytes_extra(bytes, 0);
  if (is_bytes(kept) && bytes_length(kept) == length) return {bytes_data(kept), bytes_data(kept) + length};
  std::vector<uint8_t> out(code, code + length);
  if (!bytecode_is_fused(code)) return out;
  for (int32_t pos = 0; pos < length;) {
    out[size_t(pos)] = original_opcode(code[pos]);
    int32_t size = instruction_size(code, length, pos, out[size_t(pos)]);
    if (!size) break;
    pos += size;
  }
  return out;
}

}  // namespace nlv
