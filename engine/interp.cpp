// The dispatch loop of the bytecode interpreter. Register 0 is the
// accumulator: most instructions take their right operand from it and their
// left operand from the top of the stack, and leave their result in it.
//
// The instruction and stack pointers live in locals and are written back to
// the VM before anything that may allocate, call out or raise, and read back
// after it (a collection moves the bytecode, and calls move both).
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/call.h"
#include "engine/convert.h"
#include "engine/error.h"
#include "engine/frame.h"
#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/global_cache.h"
#include "engine/instruction.h"
#include "engine/interp_arith.h"
#include "engine/interp_ops.h"
#include "engine/loaded_code_guard.h"
#include "engine/opcodes.h"
#include "engine/stack_trace.h"
#include "engine/try.h"
#include "engine/value_text.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// The truth of the values that need no call: 1 or 0, and -1 for the rest.
inline int quick_truth(value v) {
  if (v == true_value) return 1;
  if (v == false_value) return 0;
  if (is_int(v)) return int_of(v) != 0;
  if (is_symbol(v) && (v == false_value || is_undefined_or_null(v))) return 0;
  return -1;
}

// true or false, chosen between two immediates rather than two constants in
// memory.
inline value truth_of(bool r) { return value{r ? true_value.bits : false_value.bits}; }

// is_int of the value at p, read as the tag word alone: one compare with
// memory, where the whole value in a register takes a copy and a shift too.
inline bool int_at(const value* p) {
  uint32_t tag;
  std::memcpy(&tag, reinterpret_cast<const char*>(p) + 4, sizeof tag);
  return tag == int_tag;
}
static_assert(std::endian::native == std::endian::little, "int_at reads the tag word's bytes");

// The test of a counting loop by its comparison opcode.
inline bool loop_test(uint8_t relation, int32_t n, int32_t m) {
  switch (relation) {
    case op_LT: return n < m;
    case op_LE: return n <= m;
    case op_GT: return n > m;
    default: return n >= m;
  }
}

// The running code's slots (the items of its CompiledCode), read through
// the VM's current code where they are used: the code is current whenever
// instructions run, and the calls that switch it then have nothing more to
// note.
// The low byte of the bytecode's marks (engine/fuse.h), which holds every
// mark that picks a dispatch table: read as a byte, it needs no mask.
inline uint32_t table_marks(const uint8_t* start) {
  static_assert(std::endian::native == std::endian::little, "the marks' low byte comes first");
  static_assert((bytecode_fused_mark | bytecode_guarded_mark | bytecode_outer_mark | bytecode_frame_mark) < 256 &&
                bytecode_call_cells_shift >= 8);
  if (!start) return 0;
  return *reinterpret_cast<const uint8_t*>(&reinterpret_cast<const bytes_object*>(start)[-1].reserved);
}

inline tuple_object* running_code(const VM& vm) { return heap_object_at<tuple_object>(vm.current_code); }
inline uint32_t slot_count(const VM& vm) { return uint32_t(running_code(vm)->count); }
inline value* code_slots(const VM& vm) { return tuple_items(running_code(vm)); }

// Caches the running environment's variables; the outer levels count no
// variables until first used.
inline void reset_run_cache(VM& vm) {
  VM::run_cache& c = vm.run;
  cache_level(c, 0, vm.environment);
  for (int level = 1; level < VM::cached_levels; ++level) c.counts[level] = 0;
}

// The cache a level of the interpreter starts with: a try body goes on in
// the frame of the level that started it, whose cache still holds.
inline void load_run_cache(VM& vm) {
  if (vm.run_cache_kept) {
    vm.run_cache_kept = false;
    return;
  }
  reset_run_cache(vm);
}

// Level 0's count `count` and no count for the other levels, written as two
// words (level 0's word holds level 1's count above its own) rather than
// one store per level: calls and returns set them every time.
inline void cache_counts_from_zero(VM::run_cache& c, uint32_t count) {
  static_assert(VM::cached_levels == 4 && sizeof c.counts == 2 * sizeof(uint64_t));
  static_assert(std::endian::native == std::endian::little, "level 0's count is the word's low half");
  uint64_t first = count, rest = 0;
  std::memcpy(&c.counts[0], &first, sizeof first);
  std::memcpy(&c.counts[2], &rest, sizeof rest);
}

// The cache of a call just entered: its own variables, those of the
// environment it captured when its code reads enclosing ones (a closure's
// first use of an outer variable then walks nothing). A caller that has
// enclosing levels cached gets its cache kept for its return (the frame
// becomes a kept_cache_frame_kind one); any other caller's cache is rebuilt
// then, which costs less than the copy. `count` is the call's count of
// variables, which the entry wrote in its environment's header (taken as the
// entry had it, not read back).
inline void cache_entered_call(VM& vm, uint32_t count) {
  // What the new cache needs is read before the copy, whose stores could
  // otherwise be taken to change it.
  value* fp = vm.fp;
  tuple_object* env = &reinterpret_cast<call_frame*>(fp)->env;
  value* vars = tuple_items(env) + 2 + count;
  bool outer = bytecode_marks(vm.code_start) & bytecode_outer_mark;
  VM::run_cache& c = vm.run;
  // A caller with enclosing levels cached nearly always has the first (in a
  // block's frame, its call's own variables are the first); one with only
  // further levels finds them again on first use.
  if (c.counts[1] != 0) [[unlikely]] {
    VM::caller_cache& saved = caller_cache_of(vm, fp);
    saved.frame = fp;
    saved.cache = c;
    reinterpret_cast<call_frame*>(fp)->kind = &kept_cache_frame_kind;
  }
  c.vars[0] = vars;
  cache_counts_from_zero(c, count);
  // Code that reads no enclosing environment (a top-level function's names
  // are globals) leaves its captured one uncached.
  if (outer) cache_level(c, 1, tuple_items(env)[0]);
}

// Whether the instructions at `ip` leave a script call's frame, the
// innermost one, at once: RETURN, or NOTHING and RETURN (a body's end). A
// RETURN there takes its fast way, which puts back the caller's cache
// whatever the running one holds.
inline bool returns_from_call(const VM& vm, const uint8_t* ip) {
  bool leaves = ip[0] == op_RETURN || (ip[0] == op_NOTHING && ip[1] == op_RETURN);
  const frame_kind* kind = frame_kind_at(vm.fp);
  return leaves && (kind == &script_frame_kind || kind == &kept_cache_frame_kind);
}

// Back in the caller from a script frame: its cache rebuilt from the
// caller's environment (its header `env` when not null).
inline void restore_caller_cache(VM& vm, tuple_object* env) {
  VM::run_cache& c = vm.run;
  if (env) [[likely]] {
    c.vars[0] = tuple_items(env) + env->count;
    cache_counts_from_zero(c, uint32_t(env->count - 2));
    return;
  }
  cache_level(c, 0, vm.environment);
  for (int level = 1; level < VM::cached_levels; ++level) c.counts[level] = 0;
}

// Back in the caller from the call whose frame, of kept_cache_frame_kind,
// was at `frame`: its cache as it was when the entry kept it, unless a
// collection or a frame made since cleared the copy, else rebuilt.
inline void restore_kept_cache(VM& vm, const value* frame) {
  const VM::caller_cache& saved = caller_cache_of(vm, frame);
  if (saved.frame == frame)
    vm.run = saved.cache;
  else
    reset_run_cache(vm);
}

// After CLOSE moved the environment chain to the heap without a collection
// (the frames on the stack would have counted it): the levels that were
// stack environments are now their heap copies, the others are unchanged.
inline void cache_closed_environment(VM& vm) {
  VM::run_cache& c = vm.run;
  cache_level(c, 0, vm.environment);
  for (uint32_t level = 1; level < VM::cached_levels; ++level) {
    if (c.counts[level] == 0) continue;
    auto* env = reinterpret_cast<tuple_object*>(c.vars[level] - (c.counts[level] + 2)) - 1;
    if (env->record == &moved_environment_dispatch) cache_level(c, level, tuple_items(env)[0]);
  }
}

// A block frame's environment encloses the running one: the cached levels
// move one out (FRAME) or one in (UNFRAME), as the chain did. No collection
// and no move of an environment happen in between, so what the moved levels
// hold stays right.
inline void cache_entered_block(VM& vm) {
  VM::run_cache& c = vm.run;
  for (int level = VM::cached_levels - 1; level > 0; --level) {
    c.vars[level] = c.vars[level - 1];
    c.counts[level] = c.counts[level - 1];
  }
  tuple_object* env = &reinterpret_cast<block_frame*>(vm.fp)->env;
  c.vars[0] = after_frame_environment(env);
  c.counts[0] = uint32_t(env->count - 2);
}
// Leaving, the enclosing level becomes the running one: taken as it is
// when cached (a CLOSE in the block kept it up to date), else read.
inline void cache_left_block(VM& vm) {
  VM::run_cache& c = vm.run;
  bool enclosing_cached = c.counts[1] != 0;
  for (int level = 0; level + 1 < VM::cached_levels; ++level) {
    c.vars[level] = c.vars[level + 1];
    c.counts[level] = c.counts[level + 1];
  }
  c.counts[VM::cached_levels - 1] = 0;
  if (!enclosing_cached) cache_level(c, 0, vm.environment);
}

// The variable cell of EREF and ESET when the cache counts no such variable:
// walks the environment chain (caching the level it reaches), or answers
// null when the operands do not fit the chain.
[[gnu::noinline]] value* variable_cell(VM& vm, uint32_t level, uint32_t index) {
  value env = vm.environment;
  for (uint32_t i = 0; i < level; ++i) {
    if (!is_environment(env)) return nullptr;
    env = live_environment(tuple_items(heap_object_at<tuple_object>(env))[0]);
  }
  if (!is_environment(env)) return nullptr;
  auto* t = heap_object_at<tuple_object>(env);
  value* vars = tuple_items(t) + t->count;
  uint32_t count = t->count >= 2 ? uint32_t(t->count - 2) : 0u;
  if (level < VM::cached_levels) {
    vm.run.vars[level] = vars;
    vm.run.counts[level] = count;
  }
  return index - 1 < count ? vars - index : nullptr;
}

// PUSHSCOPE: the current namespace and its class (undefined when it has
// none) go on the stack, which has room for them; answers the new top.
inline value* push_scope(VM& vm, value* sp) {
  value ns = vm.current_namespace();
  value cls = is_object_like(ns) ? object_at<object_object>(ns)->cls : undefined_value;
  *--sp = ns;
  *--sp = value_is_set(cls) ? cls : undefined_value;
  return sp;
}

// The bytes a member update's read (VUPDATE_GETP) runs past, by the opcode
// after its LIT: the DUP2 of `v.k op= e` (fused or not) ends a run of 8; any
// other opcode there is the PUSH of `v.k = v.k op e`, whose run is 15 long.
// One load of this table tells them apart, with no compare and branch for
// each DUP2 opcode on the path of every update.
struct update_read_lengths {
  uint8_t at[256];
  constexpr update_read_lengths() : at{} {
    for (uint8_t& n : at) n = 15;
    at[op_DUP2] = at[fop_DUP2_GETP] = 8;
  }
};
constexpr update_read_lengths update_read_length;

// Script code called by the member rules (getters, Properties, catch-all
// handlers) enters through the method-call entry.
value call_from_member_rules(VM& vm, value self, value fn, value lookup, int argc, const value* argv) {
  return vm.call_with_args(self, fn, lookup, argc, argv);
}

[[maybe_unused]] const bool caller_installed = (script_caller() = call_from_member_rules, true);

}  // namespace

// The fused instructions (engine/fuse.h) that read or write variables, which
// code with its level-0 variables proven runs in untested forms (L_P_*); the
// operation shapes with a variable among their operands are the others.
#define QV_PROVEN_SINGLES(X, ...)                                                                  \
  X(VINC, __VA_ARGS__) X(VDEC, __VA_ARGS__) X(VPOSTINC, __VA_ARGS__) X(VPOSTDEC, __VA_ARGS__)      \
  X(ESET_BR, __VA_ARGS__) X(STEP_TEST, __VA_ARGS__) X(PRESTEP_TEST, __VA_ARGS__)                   \
  X(STEP_LT_LIT, __VA_ARGS__) X(EREF_RETURN, __VA_ARGS__) X(EREF_BR_RETURN, __VA_ARGS__)           \
  X(VPUSH, __VA_ARGS__) X(ESET_SKIP_BR, __VA_ARGS__) X(VVS_ADD, __VA_ARGS__) X(VVS_SUB, __VA_ARGS__) \
  X(VVS_MUL, __VA_ARGS__) X(MOVE, __VA_ARGS__) X(VEMPTY_TEST, __VA_ARGS__) X(VPUSH_METHOD, __VA_ARGS__) \
  X(KV_ADD, __VA_ARGS__) X(KV_SUB, __VA_ARGS__) X(KV_MUL, __VA_ARGS__) X(VV_VREF_ADD, __VA_ARGS__)  \
  X(VUPDATE_GETP, __VA_ARGS__) X(VGETP_PUSH, __VA_ARGS__) X(VGETP_ESET, __VA_ARGS__)          \
  X(PUSH_VSET, __VA_ARGS__) X(VPUSH_BARE, __VA_ARGS__) X(STEP_LT_LIT_AHEAD, __VA_ARGS__)                \
  X(STEP_LT_LIT_PAST, __VA_ARGS__)

bool VM::run_instructions() {
  // The dispatch tables come from the instruction set and the fused
  // opcodes: entry `at` is the handler of the instruction with that value,
  // L_bad for a value that is none (chosen while compiling, so the tables are
  // constant data).
#define QV_LABEL_CASE(n, id, text, kind, at) (at) == n ? &&L_##id:
#define QV_FUSED_CASE(id, at) (at) == fop_##id ? &&L_##id:
#define QV_FUSED_OPERATION_CASES(op, at) \
  (at) == fop_PK_##op ? &&L_PK_##op : (at) == fop_PV_##op ? &&L_PV_##op : \
  (at) == fop_VK_##op ? &&L_VK_##op : (at) == fop_VV_##op ? &&L_VV_##op:
#define QV_FUSED_STORE_CASES(op, at) (at) == fop_PKS_##op ? &&L_PKS_##op : (at) == fop_PVS_##op ? &&L_PVS_##op:
#define QV_PLAIN_LABEL(at) QV_OPCODE_TABLE(QV_LABEL_CASE, at) &&L_bad
#define QV_LABEL(at)                                                                     \
  QV_OPCODE_TABLE(QV_LABEL_CASE, at) QV_FUSED_SINGLES(QV_FUSED_CASE, at)                  \
  QV_FUSED_OPERATIONS(QV_FUSED_OPERATION_CASES, at) QV_FUSED_STORED(QV_FUSED_STORE_CASES, at) \
  &&L_bad
#define QV_LABELS_4(L, at) L(at), L(at + 1), L(at + 2), L(at + 3)
#define QV_LABELS_16(L, at) QV_LABELS_4(L, at), QV_LABELS_4(L, at + 4), QV_LABELS_4(L, at + 8), QV_LABELS_4(L, at + 12)
#define QV_LABELS_64(L, at) \
  QV_LABELS_16(L, at), QV_LABELS_16(L, at + 16), QV_LABELS_16(L, at + 32), QV_LABELS_16(L, at + 48)
#define QV_LABELS_256(L) QV_LABELS_64(L, 0), QV_LABELS_64(L, 64), QV_LABELS_64(L, 128), QV_LABELS_64(L, 192)
  // Fused code (engine/fuse.h) runs with the table that knows its fused
  // opcodes; any other code with one where fused values are bad opcodes,
  // as they are in the instruction set.
  static void* const labels[256] = {QV_LABELS_256(QV_LABEL)};
  static void* const plain_labels[256] = {QV_LABELS_256(QV_PLAIN_LABEL)};
  // Code from outside the process: the instructions the loaded-code guard
  // checks go through it first. An item write's run reads the Array below
  // before its PUSH, which the guard would check in the name of the PUSH:
  // there it runs as its instructions, each checked as always.
#define QV_GUARDED_LABEL(at) \
  ((at) == fop_PUSH_VSET ? &&L_PUSH : stack_use_of(at) != stack_use::none ? &&L_guarded : (QV_LABEL(at)))
  static void* const guarded_labels[256] = {QV_LABELS_256(QV_GUARDED_LABEL)};
#undef QV_GUARDED_LABEL
  // Fused code whose level-0 variables are proven (bytecode_frame_mark): the
  // instructions that read or write variables take their untested forms,
  // prefixed P (L_P_*); O (L_O_*) when the code also reads and writes no
  // variable of an enclosing environment (no bytecode_outer_mark), whose
  // forms do not test the level either.
#define QV_FORM_CASE(id, at, P) (at) == fop_##id ? &&L_##P##id:
#define QV_FORM_OPERATION_CASES(op, at, P)                                      \
  (at) == fop_PK_##op ? &&L_##P##PK_##op : (at) == fop_PV_##op ? &&L_##P##PV_##op : \
  (at) == fop_VK_##op ? &&L_##P##VK_##op : (at) == fop_VV_##op ? &&L_##P##VV_##op:
#define QV_FORM_STORE_CASES(op, at, P) \
  (at) == fop_PKS_##op ? &&L_##P##PKS_##op : (at) == fop_PVS_##op ? &&L_##P##PVS_##op:
#if defined(QV_SANITIZE)
  // The sanitizer build gives every local of the loop its own guarded slot,
  // and nested interpreter levels (try bodies) must still fit the stack: only
  // EREF and ESET take their untested forms there.
#define QV_FORM_LABEL(at, P) (at) == op_EREF ? &&L_##P##EREF : (at) == op_ESET ? &&L_##P##ESET : QV_LABEL(at)
#else
#define QV_FORM_LABEL(at, P)                                                                  \
  (at) == op_EREF ? &&L_##P##EREF : (at) == op_ESET ? &&L_##P##ESET : QV_PROVEN_SINGLES(QV_FORM_CASE, at, P) \
  QV_FUSED_OPERATIONS(QV_FORM_OPERATION_CASES, at, P) QV_FUSED_STORED(QV_FORM_STORE_CASES, at, P) QV_LABEL(at)
#endif
#define QV_PROVEN_LABEL(at) QV_FORM_LABEL(at, P_)
#define QV_OWN_LABEL(at) QV_FORM_LABEL(at, O_)
  static void* const proven_labels[256] = {QV_LABELS_256(QV_PROVEN_LABEL)};
  static void* const own_labels[256] = {QV_LABELS_256(QV_OWN_LABEL)};
#undef QV_FORM_CASE
#undef QV_FORM_OPERATION_CASES
#undef QV_FORM_STORE_CASES
#undef QV_FORM_LABEL
#undef QV_PROVEN_LABEL
#undef QV_OWN_LABEL
  // By the bytecode's marks (fused 1, guarded 2, outer 4, frame 8): plain,
  // fused, guarded (fused or not), and fused with its frame's variables,
  // with (13) or without (9) outer ones. Picked by the marks' whole low
  // byte (table_marks), whose upper bits no mark uses: the sixteen repeat
  // for them rather than being masked off on every pick.
#define QV_TABLES_16                                                                                          \
  plain_labels, labels, guarded_labels, guarded_labels, plain_labels, labels, guarded_labels, guarded_labels, \
      plain_labels, own_labels, guarded_labels, guarded_labels, plain_labels, proven_labels, guarded_labels,   \
      guarded_labels
#define QV_TABLES_64 QV_TABLES_16, QV_TABLES_16, QV_TABLES_16, QV_TABLES_16
  static void* const* const tables[256] = {QV_TABLES_64, QV_TABLES_64, QV_TABLES_64, QV_TABLES_64};
#undef QV_TABLES_64
#undef QV_TABLES_16
#undef QV_LABEL_CASE
#undef QV_FUSED_CASE
#undef QV_FUSED_OPERATION_CASES
#undef QV_FUSED_STORE_CASES
#undef QV_PLAIN_LABEL
#undef QV_LABEL
#undef QV_LABELS_4
#undef QV_LABELS_16
#undef QV_LABELS_64
#undef QV_LABELS_256

  VM& vm = *this;
  const uint8_t* ip = vm.ip;
  value* sp = vm.sp;
  // Register 0 is kept in a local and written back with ip and sp.
  value acc = vm.registers[0];
  // Set only for the run of a try body's own level: a script throw whose
  // innermost try node is that body returns to it without unwinding C++.
  try_node* const body = vm.body_entry;
  forget_member_update();
  vm.body_entry = nullptr;
  ++vm.interpreter_levels;
  // The running call's variables and literals, and (on first use) those of
  // the enclosing environment; reloaded after anything that may call,
  // allocate or change frames.
  load_run_cache(vm);
  // The dispatch table of the running code; picked again whenever the
  // running code may have changed.
  void* const* table;
#define PICK_TABLE() (table = tables[table_marks(vm.code_start)])
  // Every entry sets ip into code it has made current: the code's start is
  // never absent here, and its marks are read without that test.
  if (!vm.code_start) __builtin_unreachable();
  PICK_TABLE();

// The opcode is read before ip moves: read through the moved ip's old
// value, it took a copy of ip first.
#define DISPATCH() DISPATCH_AT(0)
// The instruction `n` bytes on: its opcode is read at that offset, so that
// ip moves once rather than being added to and then stepped.
#define DISPATCH_AT(n)           \
  {                              \
    uint32_t at_op_ = ip[n];     \
    ip += (n) + 1;               \
    goto* table[at_op_];         \
  }
#define SYNC() (vm.ip = ip, vm.sp = sp, vm.registers[0] = acc)
#define RELOAD() (ip = vm.ip, sp = vm.sp, acc = vm.registers[0], reset_run_cache(vm), PICK_TABLE())
#define OUT(stmt) \
  do {            \
    SYNC();       \
    stmt;         \
    RELOAD();     \
  } while (0)
// OUT for an operation that makes no frame of its own: script code it runs
// (a getter, a setter) leaves the running frame's environments where they
// were, so unless a collection scanned the frames meanwhile, the cache from
// before still holds and is put back instead of being rebuilt level by level.
#define OUT_IN_FRAME(stmt)                                   \
  do {                                                       \
    SYNC();                                                  \
    uint32_t scans_before = vm.frame_scans;                  \
    VM::run_cache cache_before = vm.run;                     \
    stmt;                                                    \
    ip = vm.ip, sp = vm.sp, acc = vm.registers[0];           \
    if (scans_before == vm.frame_scans && vm.fp < vm.stack_end) \
      vm.run = cache_before;                                 \
    else                                                     \
      reset_run_cache(vm);                                   \
    PICK_TABLE();                                            \
  } while (0)
#define RAISE(stmt) \
  do {              \
    SYNC();         \
    stmt;           \
  } while (0)
#define WORD() (ip += 2, code_word(ip - 2))
#define JUMP(target) (ip = vm.code_start + (target))
#define ROOM(n)                                                                \
  do {                                                                         \
    if (size_t(sp - vm.stack_base) < size_t(n)) RAISE(vm.throw_stack_overflow()); \
  } while (0)
#define TRUTH(v, t)                  \
  int t = quick_truth(v);            \
  if (t < 0) OUT(t = vm.to_bool(v));
#define BINARY(opc, fast_ok, fast) BINARY_F(opc, fast_ok, fast, false, 0.0)
// Float operands (two Floats read directly, or one Integer and one Float) of
// + - * / are computed here too; division by zero goes the slow way for its
// error. The operand below is told an Integer in memory, once for both the
// Integer and the mixed tests.
#define BINARY_F(opc, fast_ok, fast, float_ok, float_op)                    \
  {                                                                         \
    value l = *sp;                                                          \
    if (float_ok && both_float(l, acc)) {                                   \
      /* unused where the operation has no Float form */                   \
      [[maybe_unused]] stored_float a{l.bits};                              \
      [[maybe_unused]] held_float b{acc.bits};                              \
      if (opc != op_DIV || !stored_float_is_zero(acc)) {                    \
        acc = float_result(float_op);                                       \
        ++sp;                                                               \
        DISPATCH();                                                         \
      }                                                                     \
    } else if (int_at(sp) && is_int(acc)) {                                 \
      int32_t a = int_of(l), b = int_of(acc);                               \
      if (fast_ok) {                                                        \
        acc = int_value(fast);                                              \
        ++sp;                                                               \
        DISPATCH();                                                         \
      }                                                                     \
    } else if (float_ok && (int_at(sp) || is_float(l)) && is_number(acc)) { \
      double a = number_of(l), b = number_of(acc);                          \
      BINARY_FLOAT_RESULT(opc, float_op)                                    \
    }                                                                       \
    OUT(vm.registers[0] = vm.arithmetic(opc, l, acc));                      \
    ++sp;                                                                   \
    DISPATCH();                                                             \
  }
#define BINARY_FLOAT_RESULT(opc, float_op) \
  (void)a;                                 \
  if (opc != op_DIV || b != 0.0) {         \
    acc = float_value(float_op);           \
    ++sp;                                  \
    DISPATCH();                            \
  }
// A comparison is nearly always followed by its branch, which is taken here
// on the known truth value. Each way the truth is found branches on it
// straight away, so that it is never made into a Boolean to be tested again.
#define COMPARE(rel)                                              \
  {                                                               \
    value l = *sp;                                                \
    if (both_float(l, acc)) {                                     \
      bool r = float_order_is(rel, float_of(l), float_of(acc));   \
      ++sp;                                                       \
      BRANCH_AT(0, r);                                            \
    } else if (int_at(sp) && is_int(acc)) {                       \
      bool r = int_of(l) rel int_of(acc);                         \
      ++sp;                                                       \
      BRANCH_AT(0, r);                                            \
    } else if ((int_at(sp) || is_float(l)) && is_number(acc)) {   \
      bool r = float_order_is(rel, number_of(l), number_of(acc)); \
      ++sp;                                                       \
      BRANCH_AT(0, r);                                            \
    } else {                                                      \
      int c;                                                      \
      OUT(c = vm.compare(l, acc, 0));                             \
      ++sp;                                                       \
      BRANCH_AT(0, c rel 0);                                      \
    }                                                             \
  }
// The truth `r` left in acc as its Boolean, and the branch `n` bytes on
// (when there is one) taken on it. Each truth has its own way, which writes
// its Boolean as a constant and tests the one opcode that branches on it:
// a Boolean made from the truth, and the truth added to the opcode, cost
// several instructions more. (A write of the same Boolean just before is
// left out by the compiler.)
#define BRANCH_AT(n, r)                                          \
  {                                                              \
    uint32_t branch_op_ = ip[n];                                 \
    if (r) {                                                     \
      BRANCH_ON_BOOLEAN(n, true_value, op_BRT, op_BRF)           \
    } else {                                                     \
      BRANCH_ON_BOOLEAN(n, false_value, op_BRF, op_BRT)          \
    }                                                            \
    DISPATCH_AT(n);                                              \
  }
// One way of BRANCH_AT: `taken` branches on this Boolean, `passed` does not.
#define BRANCH_ON_BOOLEAN(n, boolean, taken, passed) \
  acc = boolean;                                     \
  if (branch_op_ == taken) {                         \
    JUMP(word_operand(ip + (n)));                    \
    DISPATCH();                                      \
  }                                                  \
  if (branch_op_ == passed) DISPATCH_AT((n) + 3);
#define UNARY(opc, fast)                   \
  {                                        \
    if (is_int(acc)) {                     \
      int32_t a = int_of(acc);             \
      acc = int_value(fast);               \
    } else {                               \
      OUT(vm.registers[0] = vm.unary_op(opc, acc));    \
    }                                      \
    DISPATCH();                            \
  }
#define LEAVE()                                                              \
  {                                                                          \
    if (vm.fp >= vm.stack_end) RAISE(vm.throw_bad_opcode(ip[-1]));           \
    SYNC();                                                                  \
    /* A native caller gets control back: nothing here runs on to reload. */ \
    if (leave_frame(vm)) return true;                                        \
    RELOAD();                                                                \
    DISPATCH();                                                              \
  }

  DISPATCH();

L_guarded:
  if (!loaded_instruction_ok(vm, ip - 1, sp, acc)) RAISE(vm.throw_bad_opcode(original_opcode(ip[-1])));
  goto* labels[ip[-1]];

L_bad:
L_AFRAME:
L_AFRAMER:
  RAISE(vm.throw_bad_opcode(ip[-1]));

L_BRT: {
  uint32_t target = WORD();
  TRUTH(acc, t);
  if (t) JUMP(target);
  DISPATCH();
}
L_BRF: {
  uint32_t target = WORD();
  TRUTH(acc, t);
  if (!t) JUMP(target);
  DISPATCH();
}
L_BR: {
  uint32_t target = WORD();
  JUMP(target);
  DISPATCH();
}
L_BRDEF: {
  uint32_t target = WORD();
  if (acc != nothing_value) JUMP(target);
  DISPATCH();
}
L_BRUNDEF: {
  uint32_t target = WORD();
  if (acc == nothing_value) JUMP(target);
  DISPATCH();
}
L_T:
  acc = true_value;
  DISPATCH();
L_F:
  acc = false_value;
  DISPATCH();
L_NULL_:
  acc = null_value;
  DISPATCH();
L_UNDEFINED:
  acc = undefined_value;
  DISPATCH();
L_NOTHING:
  acc = nothing_value;
  DISPATCH();
L_PUSH:
  ROOM(1);
  *--sp = acc;
  // The right operand of a binary operation is most often a literal or a
  // variable: loaded here, it saves a dispatch.
  if (*ip == op_LIT) {
    uint32_t i = word_operand(ip);
    if (i < slot_count(vm)) {
      acc = code_slots(vm)[i];
      DISPATCH_AT(3)
    }
  } else if (*ip == op_EREF) {
    uint32_t level = variable_level(ip), index = variable_index(ip);
    if (level < VM::cached_levels && index - 1 < vm.run.counts[level]) {
      acc = vm.run.vars[level][-int(index)];
      DISPATCH_AT(3)
    }
  }
  DISPATCH();
// A PUSH after which nothing is loaded here (engine/fuse.h).
L_PUSH_BARE:
  ROOM(1);
  *--sp = acc;
  DISPATCH();
L_NOT: {
  TRUTH(acc, t);
  acc = t ? false_value : true_value;
  DISPATCH();
}

L_ADD: BINARY_F(op_ADD, true, int_add(a, b), true, a + b)
L_SUB: BINARY_F(op_SUB, true, int_sub(a, b), true, a - b)
L_MUL: BINARY_F(op_MUL, true, int_mul(a, b), true, a * b)
L_DIV: BINARY_F(op_DIV, b != 0, int_div(a, b), true, a / b)
L_REM: BINARY(op_REM, b != 0, int_rem(a, b))
L_BAND: BINARY(op_BAND, true, a & b)
L_BOR: BINARY(op_BOR, true, a | b)
L_XOR: BINARY(op_XOR, true, a ^ b)
L_SHR: BINARY(op_SHR, true, int_shr(a, b))
L_USHL: BINARY(op_USHL, true, int_shl(a, b))
L_USHR: BINARY(op_USHR, true, int_ushr(a, b))
L_SHL: {
  value l = *sp;
  if (is_int(l) && is_int(acc)) {
    acc = int_value(int_shl(int_of(l), int_of(acc)));
    ++sp;
    DISPATCH();
  }
  OUT(ops::shift_left(vm));
  DISPATCH();
}
L_BNOT: UNARY(op_BNOT, ~a)
L_NEG: UNARY(op_NEG, int_sub(0, a))
L_INC: UNARY(op_INC, int_add(a, 1))
L_DEC: UNARY(op_DEC, int_sub(a, 1))

L_LT: COMPARE(<)
L_LE: COMPARE(<=)
L_GE: COMPARE(>=)
L_GT: COMPARE(>)
// == and != apart, each with its truth known where it is found.
#define EQUALITY(want)                 \
  {                                    \
    value l = *sp;                     \
    int q = ops::quick_equal(l, acc);  \
    if (q >= 0) {                      \
      ++sp;                            \
      BRANCH_AT(0, (q > 0) == (want)); \
    }                                  \
    bool r;                            \
    OUT(r = vm.loose_equal(l, acc));   \
    ++sp;                              \
    BRANCH_AT(0, r == (want));         \
  }
// (L_PUSH_GREF_EQ goes on to L_EQ for either opcode.)
L_EQ:
  if (ip[-1] == op_NE) goto L_NE;
  EQUALITY(true)
L_NE: EQUALITY(false)
L_EQ_STRONG:
L_NE_STRONG: {
  bool r = same_value_or_string(*sp, acc);
  acc = truth_of(r == (ip[-1] == op_EQ_STRONG));
  ++sp;
  DISPATCH();
}

L_LIT: {
  uint32_t i = WORD();
  if (i >= slot_count(vm)) RAISE(vm.throw_bad_opcode(op_LIT));
  acc = code_slots(vm)[i];
  DISPATCH();
}
L_GREF: {
  // The operand read in place and the ip moved past it on each way out:
  // taken with the move, the operand was read byte by byte.
  uint32_t i = word_operand(ip - 1);
  value v, ns;
  if (i < slot_count(vm) && read_global(vm, code_slots(vm) + i, &v, &ns)) {
    acc = v;
    ip += 2;
    DISPATCH();
  }
  ip += 2;
  // A getter or Property that the rules call runs in a frame of its own.
  OUT_IN_FRAME(ops::get_variable(vm, i));
  DISPATCH();
}
L_GSET: {
  uint32_t i = WORD();
  if (i < slot_count(vm) && write_global(vm, code_slots(vm) + i, acc)) DISPATCH();
  OUT(ops::set_variable(vm, i, false));
  DISPATCH();
}
L_GSETNEW: {
  uint32_t i = WORD();
  OUT(ops::set_variable(vm, i, true));
  DISPATCH();
}
L_GSETC: {
  uint32_t i = WORD();
  OUT(ops::define_constant(vm, i));
  DISPATCH();
}
L_GSETNS: {
  uint32_t i = WORD();
  OUT(ops::define_variable(vm, i));
  DISPATCH();
}
L_GDEL: {
  uint32_t i = WORD();
  OUT(ops::delete_variable(vm, i));
  DISPATCH();
}
L_EREF: {
  uint32_t level = variable_level(ip - 1), index = variable_index(ip - 1);
  ip += 2;
  value* cell;
  if (level < VM::cached_levels && index - 1 < vm.run.counts[level]) {
    cell = vm.run.vars[level] - index;
  } else if (!(cell = variable_cell(vm, level, index))) {
    RAISE(vm.throw_bad_opcode(op_EREF));
  }
  acc = *cell;
  DISPATCH();
}
L_ESET: {
  uint32_t level = variable_level(ip - 1), index = variable_index(ip - 1);
  ip += 2;
  value* cell;
  if (level < VM::cached_levels && index - 1 < vm.run.counts[level]) {
    cell = vm.run.vars[level] - index;
  } else if (!(cell = variable_cell(vm, level, index))) {
    RAISE(vm.throw_bad_opcode(op_ESET));
  }
  *cell = nothing_to_undefined(acc);
  DISPATCH();
}

L_GETP:
  if (value v; ops::quick_get_member(vm, *sp, acc, &v)) {
    acc = v;
    ++sp;
    DISPATCH();
  }
  OUT_IN_FRAME(ops::get_property(vm));
  DISPATCH();
L_SETP:
  if (ops::quick_set_noted(vm, sp[1], sp[0], acc)) {
    sp += 2;
    DISPATCH();
  }
L_SETP_by_hook:
  if (ops::add_new_member(vm, sp[1], sp[0], acc) || ops::set_length_quickly(vm, sp[1], sp[0], acc)) {
    sp += 2;
    DISPATCH();
  }
  OUT_IN_FRAME(ops::set_property_by_hook(vm));
  DISPATCH();
// The common cases of these opcodes are decided inline (they neither
// allocate, call out nor raise); the full rules run out of line.
L_VREF:
  if (value v; ops::quick_get_item(*sp, acc, &v)) {
    acc = v;
    ++sp;
    DISPATCH();
  }
  OUT_IN_FRAME(ops::get_item(vm));
  DISPATCH();
L_VSET:
  if (ops::quick_set_item_at(sp[1], sp, acc)) {
    sp += 2;
    DISPATCH();
  }
  OUT_IN_FRAME(ops::set_item(vm));
  DISPATCH();
L_SETPM:
  OUT(ops::set_own_member(vm));
  DISPATCH();
L_DELP:
L_VDEL:
  OUT(ops::delete_member(vm));
  DISPATCH();
L_IN:
  OUT(ops::has_member(vm));
  DISPATCH();
L_INSTANCEOF:
  OUT(ops::instance_of(vm));
  DISPATCH();
L_TYPEOF:
  OUT(vm.registers[0] = type_of(vm, acc));
  DISPATCH();

// A method found by name is called as CALL calls its callee; a Function
// found is not tested again, nor is any other callee (a native, mostly)
// tested for being one.
L_SEND:
  switch (resolve_plain_method(vm, sp + *ip)) {
    case plain_method::function: goto L_CALL_function;
    case plain_method::callable: ++ip; goto L_CALL_setup;
    case plain_method::none: break;
  }
  {
    int argc = *ip++;
    SYNC();
    bool kept = send_keeping_cache(vm, argc);
    // A native that ran no script code and let no collection run (kept)
    // leaves the code where it was: ip goes on from where it is.
    sp = vm.sp, acc = vm.registers[0];
    if (!kept) ip = vm.ip, reset_run_cache(vm);
    // ip lies in the running code, whose start is never absent.
    if (!vm.code_start) __builtin_unreachable();
    PICK_TABLE();
    DISPATCH();
  }
L_CALL: {
  // The count stays local to the call, out of the interpreter's long-lived
  // values. SEND enters past the test of the callee, with the count still
  // to read.
  // (The callee is held as its bits, which a jump may pass over.)
  uintptr_t argc;
  uint64_t callee;
  argc = call_count_operand(ip);
  callee = sp[argc].bits;
  if (!is_function_callee(value{callee})) goto L_CALL_setup;
  if (false) {
  L_CALL_function:
    argc = call_count_operand(ip);
    callee = sp[argc].bits;
  }
  if (uint32_t variables; const uint8_t* entry = enter_function_call(vm, sp, int(argc), value{callee}, ip, variables)) {
    ip = entry;
    cache_entered_call(vm, variables);
    PICK_TABLE();
    DISPATCH();
  }
}
L_CALL_setup: {
  // A native makes no frame, and unless it ran script code (which starts a
  // level of the interpreter) or a collection moved things, the running
  // call's cache still holds.
  int argc = ip[-1];
  SYNC();
  bool kept = call_keeping_cache(vm, argc);
  ip = vm.ip, sp = vm.sp, acc = vm.registers[0];
  if (!kept) reset_run_cache(vm);
  if (!vm.code_start) __builtin_unreachable();
  PICK_TABLE();
  DISPATCH();
}
// UNFRAME nearly always leaves a block frame; RETURN a call's frame. Each
// leaves whichever frame is innermost.
L_UNFRAME:
  if (vm.fp < vm.stack_end && frame_kind_at(vm.fp) == &block_frame_kind) {
    sp = pop_block_frame(vm);
    if (returns_from_call(vm, ip)) {
      // The call's RETURN comes next and puts back its caller's cache: the
      // call's own is not rebuilt for it.
      if (*ip == op_NOTHING) acc = nothing_value, ++ip;
      DISPATCH();
    }
    cache_left_block(vm);
    DISPATCH();
  }
L_RETURN: {
  tuple_object* caller_env;
  if (const uint8_t* back = leave_plain_call(vm, sp, caller_env)) {
    ip = back;
    restore_caller_cache(vm, caller_env);
    PICK_TABLE();
    DISPATCH();
  }
  // A call made where the caller had enclosing levels cached.
  if (value* frame = vm.fp; const uint8_t* back = leave_kept_call(vm, sp)) {
    ip = back;
    restore_kept_cache(vm, frame);
    PICK_TABLE();
    DISPATCH();
  }
}
  if (vm.fp < vm.stack_end) {
    const frame_kind* kind = frame_kind_at(vm.fp);
    // A native's call of a script function ends here: the native gets
    // control back, and its entry leaves the frame (engine/native_entry.h).
    // Tested first: a block's frame is nearly always left by UNFRAME, not
    // here.
    if (kind == &native_entry_frame_kind) {
      vm.registers[0] = acc;
      return true;
    }
    if (kind == &block_frame_kind) {
      sp = pop_block_frame(vm);
      cache_left_block(vm);
      DISPATCH();
    }
  }
  LEAVE()
L_FRAME: {
  int n = int(byte_operand(ip - 1));
  ip += 3;
  if (size_t(sp - vm.stack_base) >= size_t(n) + block_frame_cells) {
    sp = push_block_frame(vm, sp, n);
    cache_entered_block(vm);
    DISPATCH();
  }
  OUT(enter_block_frame(vm, n));
  DISPATCH();
}
// A block whose variables live in the running frame (engine/block_hoist.h):
// entering sets them to undefined and notes the stack in the frame's cell
// for the block's depth (element 1 + depth); leaving puts the stack back
// there, dropping what the block left on it, as UNFRAME would. The checks
// hold for any path through the code.
L_BLOCK_ENTER: {
  uint32_t n = ip[0], first = ip[1], depth = ip[2];
  ip += 3;
  uint32_t count = vm.run.counts[0];
  if (first + n > count + 1 || depth > count) RAISE(vm.throw_bad_opcode(op_FRAME));
  value* vars = vm.run.vars[0];
  for (uint32_t k = 0; k < n; ++k) vars[-int(first + k)] = undefined_value;
  vars[int(depth) - 1 - int(count)] = int_value(int32_t(vm.stack_end - sp));
  DISPATCH();
}
// A block that leaves the stack as it found it (on every path, as the load
// showed) only sets its variables that may be read before they are set;
// leaving it does nothing.
L_BLOCK_CLEAR: {
  uint32_t n = ip[0], first = ip[1];
  ip += 3;
  if (first + n > vm.run.counts[0] + 1) RAISE(vm.throw_bad_opcode(op_FRAME));
  value* vars = vm.run.vars[0];
  for (uint32_t k = 0; k < n; ++k) vars[-int(first + k)] = undefined_value;
  DISPATCH();
}
L_BLOCK_SKIP:
  if (*ip == op_BR) JUMP(word_operand(ip));
  DISPATCH();
L_BLOCK_LEAVE1:
L_BLOCK_LEAVE2:
L_BLOCK_LEAVE3:
L_BLOCK_LEAVE4:
L_BLOCK_LEAVE5:
L_BLOCK_LEAVE6:
L_BLOCK_LEAVE7:
L_BLOCK_LEAVE8: {
  uint32_t depth = uint32_t(ip[-1] - fop_BLOCK_LEAVE1) + 1, count = vm.run.counts[0];
  value saved = depth <= count ? vm.run.vars[0][int(depth) - 1 - int(count)] : undefined_value;
  // Between the stack as it is and the running frame, and never above an
  // open try body's start (its cells must stay where it restores them).
  intptr_t at = is_int(saved) ? int_of(saved) : -1;
  intptr_t limit = vm.try_chain && vm.try_chain->saved_sp < vm.fp ? vm.stack_end - vm.try_chain->saved_sp
                                                                   : vm.stack_end - vm.fp;
  if (at < limit || at > vm.stack_end - sp) RAISE(vm.throw_bad_opcode(op_UNFRAME));
  sp = vm.stack_end - at;
  // Most often the end of a loop's body.
  if (*ip == op_BR) JUMP(word_operand(ip));
  DISPATCH();
}
L_ARGSGE: {
  int n = *ip++;
  acc = truth_of(running_arg_count(vm) >= n);
  DISPATCH();
}
L_PUSHSCOPE:
  ROOM(2);
  sp = push_scope(vm, sp);
  DISPATCH();
L_THIS_FUNCTION:
  OUT(ops::this_function(vm));
  DISPATCH();
L_CLOSE: {
  int kind = *ip++;
  uint32_t scans = vm.frame_scans;
  SYNC();
  ops::close(vm, kind);
  ip = vm.ip, sp = vm.sp, acc = vm.registers[0];
  if (scans == vm.frame_scans && vm.fp < vm.stack_end)
    cache_closed_environment(vm);
  else
    reset_run_cache(vm);
  PICK_TABLE();
  DISPATCH();
}

L_THROW:
  SYNC();
  if (body && vm.try_chain == body) {
    vm.body_threw = true;
    return false;
  }
  throw error_event(error_uncaught);
L_EH_PUSH: {
  uint32_t handler = WORD();
  bool native;
  // Nothing moves before the body's level starts.
  vm.run_cache_kept = true;
  OUT(native = run_try_body(vm, handler));
  if (native) return true;
  DISPATCH();
}
L_EH_POP:
  SYNC();
  return false;
L_BC_S_CALL: {
  uint32_t target = WORD();
  ROOM(1);
  *--sp = int_value(int32_t(ip - vm.code_start));
  JUMP(target);
  DISPATCH();
}
L_BC_S_RETURN: {
  value v = *sp++;
  if (!is_int(v) || int_of(v) < 0 || int_of(v) >= bytecode_length(vm.current_code))
    RAISE(vm.throw_bad_opcode(op_BC_S_RETURN));
  JUMP(uint32_t(int_of(v)));
  DISPATCH();
}
L_SWITCH: {
  uint32_t target;
  OUT(target = ops::switch_target(vm, ip - 1));
  JUMP(target);
  DISPATCH();
}

L_DUP2: {
  ROOM(2);
  value x = *sp;
  *--sp = acc;
  *--sp = x;
  DISPATCH();
}
L_DROP:
  acc = *sp++;
  DISPATCH();
L_DUP: {
  ROOM(1);
  value x = *sp;
  *--sp = x;
  DISPATCH();
}
L_OVER: {
  ROOM(1);
  value x = sp[1];
  *--sp = x;
  DISPATCH();
}
L_ROTATE: {
  int n = *ip++;
  if (n >= 2) {
    if (n > vm.fp - sp) RAISE(vm.throw_bad_opcode(op_ROTATE));
    value top = sp[0];
    for (int i = 0; i < n - 1; ++i) sp[i] = sp[i + 1];
    sp[n - 1] = top;
  }
  DISPATCH();
}

L_NEWOBJECT: {
  int ctor = *ip++;
  OUT_IN_FRAME(ops::new_object(vm, ctor));
  DISPATCH();
}
L_NEWVECTOR:
  if (value made = ops::new_vector_quickly(vm, sp, acc); value_is_set(made)) {
    sp += int_of(acc);
    acc = made;
    DISPATCH();
  }
  OUT_IN_FRAME(ops::new_vector(vm));
  DISPATCH();
L_NEWCLASS: {
  int is_class = *ip++;
  OUT(ops::new_class(vm, is_class));
  DISPATCH();
}
L_NEXT: {
  int mode = int(WORD());
  OUT(ops::enumerate(vm, mode));
  DISPATCH();
}
L_OUTPUT:
  OUT(ops::output(vm));
  DISPATCH();
L_GETRANGE:
  OUT(ops::get_range(vm));
  DISPATCH();
L_CAR:
L_CDR:
L_RCAR:
L_RCDR: {
  int opcode = ip[-1];
  OUT(ops::string_cut(vm, opcode));
  DISPATCH();
}
L_LIKE:
  OUT(ops::like(vm));
  DISPATCH();
L_INCLUDE:
  OUT(ops::include(vm, false));
  DISPATCH();
L_INCLUDE_LIBRARY:
  OUT(ops::include(vm, true));
  DISPATCH();
L_DEBUG: {
  int what = *ip++;
  OUT(ops::debug(vm, what));
  DISPATCH();
}
L_ASSERT:
  OUT(ops::assert_value(vm));
  DISPATCH();
L_TRACE:
  OUT(vm.registers[0] = stack_trace_array(vm));
  DISPATCH();

L_PUSH_NS:
  ROOM(1);
  *--sp = vm.current_ns;
  vm.current_ns = acc;
  DISPATCH();
L_POP_NS:
  vm.current_ns = *sp++;
  DISPATCH();
L_NS:
  acc = vm.current_namespace();
  DISPATCH();
L_ROOT_NS:
  acc = vm.global_scope_rec.ns;
  DISPATCH();

L_PUSH_RVAL:
  OUT(ops::push_result(vm));
  DISPATCH();
L_POP_RVAL:
  OUT(ops::pop_result(vm));
  DISPATCH();
L_RESET_RVAL:
  vm.register_count = 1;
  DISPATCH();
L_EQ_M:
L_NE_M:
L_EQ_STRONG_M:
L_NE_STRONG_M: {
  int opcode = ip[-1];
  int n = int(WORD());
  OUT(ops::compare_results(vm, opcode, n));
  DISPATCH();
}
L_STACK_RVAL:
  OUT(ops::stack_results(vm));
  DISPATCH();

// ---- fused instructions (engine/fuse.h) ------------------------------------
// Each does its whole run when every part is the common case, and otherwise
// jumps to the handler of its first instruction with nothing changed.

// The operand loads: a variable from the cache, a literal of the running
// code; a PUSH of the run needs one free stack cell even though the fast path
// does not use it, so that a full stack raises where it always did.
#define F_VAR(dst, at, fallback)                                          \
  {                                                                       \
    /* the operand bytes of the EREF or ESET, read here directly: with */ \
    /* variable_level() GCC lays out the fused loops worse (+4% on     */ \
    /* bench/scripts/int_loop.qv)                                      */ \
    /* (the fuse pass left out levels the cache does not keep)         */ \
    uint32_t level_ = ip[at], index_ = ip[(at) + 1];                      \
    if (index_ - 1 >= vm.run.counts[level_]) goto fallback;               \
    dst = &vm.run.vars[level_][-intptr_t(index_)];                        \
  }
// A literal of the run: the fuse pass fused the run only with its literal
// indexes inside the code that runs it (engine/fuse.h fuse_code_bytes), so
// they are not tested again; `fallback` is kept for the shapes' signature.
#define F_LIT(dst, at, fallback)                                          \
  {                                                                       \
    dst = code_slots(vm) + word_operand(ip + (at) - 1);                   \
  }
#define F_ROOM(fallback) \
  if (sp <= vm.stack_base) goto fallback;

// The operations, on l and r, ending the run `next` bytes on. Two Floats
// end the run on their own, so that their result is not moved into the
// register the other cases share before the end they jump to.
#define F_ARITH(fallback, next, tail, int_result, float_ok, float_expr) \
  if (float_ok && both_float(l, r)) {                                   \
    [[maybe_unused]] held_float a{l.bits};                              \
    [[maybe_unused]] stored_float b{r.bits};                            \
    acc = float_result(float_expr);                                     \
    tail(next)                                                          \
  } else if (int_at(rp) && F_LEFT_IS_INT) {                             \
    [[maybe_unused]] int32_t a = int_of(l), b = int_of(r);              \
    acc = int_result;                                                   \
  } else if (float_ok && (int_at(rp) || is_float(r)) && is_number(l)) { \
    double a = number_of(l), b = number_of(r);                          \
    (void)a, (void)b;                                                   \
    acc = float_value(float_expr);                                      \
  } else {                                                              \
    goto fallback;                                                      \
  }                                                                     \
  tail(next)
#define F_INT(fallback, next, tail, expr) F_ARITH(fallback, next, tail, expr, false, 0.0)
// The ends of an arithmetic run: the next instruction, or a store of the
// result (never nothing) into the variable at `store` and a BR after it.
#define F_TO_NEXT(next) DISPATCH_AT(next)
#define F_TO_STORE(next)                                        \
  *store = acc;                                                 \
  if (ip[next] == op_BR) {                                      \
    JUMP(word_operand(ip + (next)));                            \
    DISPATCH();                                                 \
  }                                                             \
  DISPATCH_AT(next)
#define F_COMPARE(fallback, next, rel)                                \
  if (both_float(l, r)) {                                             \
    BRANCH_AT(next, float_order_is(rel, float_of(l), float_of(r)));   \
  } else if (int_at(rp) && F_LEFT_IS_INT) {                           \
    BRANCH_AT(next, int_of(l) rel int_of(r));                         \
  } else if ((int_at(rp) || is_float(r)) && is_number(l)) {           \
    BRANCH_AT(next, float_order_is(rel, number_of(l), number_of(r))); \
  }                                                                   \
  goto fallback;
#define F_EQUAL(fallback, next, want)     \
  {                                       \
    int f_q = ops::quick_equal(l, r);     \
    if (f_q < 0) goto fallback;           \
    BRANCH_AT(next, (f_q > 0) == (want)); \
  }
#define F_QUICK(fallback, next, quick) \
  value v;                                \
  if (!(quick)) goto fallback;            \
  acc = v;                                \
  DISPATCH_AT(next)

// The Integer results: & and | of two Integers keep their common tag, so
// their values are combined whole, with no tag made again.
#define F_OP_ADD(fb, n, t) F_ARITH(fb, n, t, int_sum_value(l, r), true, a + b)
#define F_OP_SUB(fb, n, t) F_ARITH(fb, n, t, int_value(int_sub(a, b)), true, a - b)
#define F_OP_MUL(fb, n, t) F_ARITH(fb, n, t, int_value(int_mul(a, b)), true, a * b)
#define F_OP_BAND(fb, n, t) F_INT(fb, n, t, value{l.bits & r.bits})
#define F_OP_BOR(fb, n, t) F_INT(fb, n, t, value{l.bits | r.bits})
#define F_OP_XOR(fb, n, t) F_INT(fb, n, t, int_value(a ^ b))
#define F_OP_SHL(fb, n, t) F_INT(fb, n, t, int_value(int_shl(a, b)))
#define F_OP_SHR(fb, n, t) F_INT(fb, n, t, int_value(int_shr(a, b)))
#define F_OP_USHR(fb, n, t) F_INT(fb, n, t, int_value(int_ushr(a, b)))
#define F_OP_LT(fb, n, t) F_COMPARE(fb, n, <)
#define F_OP_LE(fb, n, t) F_COMPARE(fb, n, <=)
#define F_OP_GT(fb, n, t) F_COMPARE(fb, n, >)
#define F_OP_GE(fb, n, t) F_COMPARE(fb, n, >=)
#define F_OP_EQ(fb, n, t) F_EQUAL(fb, n, true)
#define F_OP_NE(fb, n, t) F_EQUAL(fb, n, false)
#define F_OP_VREF(fb, n, t) F_QUICK(fb, n, ops::quick_get_item_at(l, rp, &v))
#define F_OP_GETP(fb, n, t) F_QUICK(fb, n, ops::quick_get_member(vm, l, r, &v))

// The four operand shapes of each operation: where the left operand comes
// from (acc or a variable, with the PUSH's free cell), then the right one at
// byte `at` after the fused opcode; the run is `next` bytes long.
// A left operand in memory (at lp) is told an Integer there; the
// accumulator, in a register, by its value (F_LEFT_IS_INT).
#define F_LEFT_ACC(fallback)               \
  F_ROOM(fallback);                        \
  [[maybe_unused]] constexpr bool left_in_acc = true; \
  [[maybe_unused]] const value* lp = nullptr;         \
  value l = acc;
#define F_LEFT_VAR(fallback)               \
  const value* lp;                         \
  F_VAR(lp, 0, fallback);                  \
  F_ROOM(fallback);                        \
  [[maybe_unused]] constexpr bool left_in_acc = false; \
  value l = *lp;
#define F_LEFT_IS_INT (left_in_acc ? is_int(l) : int_at(lp))
#define F_SHAPE(label, op, fallback, LEFT, RIGHT, at, next) \
  label : {                                                 \
    LEFT(fallback);                                         \
    const value* rp;                                        \
    RIGHT(rp, at, fallback);                                \
    value r = *rp;                                          \
    F_OP_##op(fallback, next, F_TO_NEXT)                    \
  }
// (P prefixes the labels: empty here, P_ and O_ for the proven forms below.)
#define F_SHAPES(op, P)                                              \
  F_SHAPE(L_##P##PK_##op, op, L_PUSH, F_LEFT_ACC, F_LIT, 1, 4)        \
  F_SHAPE(L_##P##PV_##op, op, L_PUSH, F_LEFT_ACC, F_VAR, 1, 4)        \
  F_SHAPE(L_##P##VK_##op, op, L_EREF, F_LEFT_VAR, F_LIT, 4, 7)        \
  F_SHAPE(L_##P##VV_##op, op, L_EREF, F_LEFT_VAR, F_VAR, 4, 7)
  QV_FUSED_OPERATIONS(F_SHAPES, )
// The stored variable is checked with the operands, before anything changes.
#define F_STORE_SHAPE(label, op, fallback, LEFT, RIGHT, at, store_at, next) \
  label : {                                                                \
    LEFT(fallback);                                                        \
    const value* rp;                                                       \
    RIGHT(rp, at, fallback);                                               \
    value* store;                                                          \
    F_VAR(store, store_at, fallback);                                      \
    value r = *rp;                                                         \
    F_OP_##op(fallback, next, F_TO_STORE)                                  \
  }
#define F_STORE_SHAPES(op, P)                                             \
  F_STORE_SHAPE(L_##P##PKS_##op, op, L_PUSH, F_LEFT_ACC, F_LIT, 1, 5, 7) \
  F_STORE_SHAPE(L_##P##PVS_##op, op, L_PUSH, F_LEFT_ACC, F_VAR, 1, 5, 7)
  QV_FUSED_STORED(F_STORE_SHAPES, )
// The VV_ forms of + - * with the store of their result.
#define F_VVS_SHAPES(P)                                                      \
  F_STORE_SHAPE(L_##P##VVS_ADD, ADD, L_EREF, F_LEFT_VAR, F_VAR, 4, 8, 10) \
  F_STORE_SHAPE(L_##P##VVS_SUB, SUB, L_EREF, F_LEFT_VAR, F_VAR, 4, 8, 10) \
  F_STORE_SHAPE(L_##P##VVS_MUL, MUL, L_EREF, F_LEFT_VAR, F_VAR, 4, 8, 10)
  F_VVS_SHAPES()
// A variable copied into another, and the BR after it (also past the
// BLOCK_SKIP that ends a loop's body).
#define F_MOVE                                      \
  {                                                 \
    const value* from;                              \
    F_VAR(from, 0, L_EREF);                         \
    value* to;                                      \
    F_VAR(to, 3, L_EREF);                           \
    acc = *from;                                    \
    *to = nothing_to_undefined(acc);                \
    if (ip[5] == op_BR) {                           \
      JUMP(word_operand(ip + 5));                   \
    } else if (ip[5] == fop_BLOCK_SKIP && ip[6] == op_BR) { \
      JUMP(word_operand(ip + 6));                   \
    } else {                                        \
      DISPATCH_AT(5)                                \
    }                                               \
    DISPATCH();                                     \
  }
L_MOVE: F_MOVE
// ++v and --v leave the new value; v++ and v-- the old one, and take the BR
// that follows a loop's step.
// The counter's cell (an Integer, else the EREF runs), its value `v` and
// the stepped count `n`, written in place: the cell keeps its Integer tag.
#define F_STEP_COUNTER(cell, v, n, delta)  \
  value* cell;                             \
  F_VAR(cell, 0, L_EREF);                  \
  if (!int_at(cell)) goto L_EREF;          \
  value v = *cell;                         \
  int32_t n = int_add(int_of(v), delta);   \
  set_int_in_place(cell, n);
#define F_STEP(delta, post)                             \
  {                                                     \
    F_STEP_COUNTER(cell, v, n, delta)                   \
    value stepped = int_value(n);                       \
    if (post) {                                         \
      acc = v;                                          \
      if (ip[7] == op_BR) {                             \
        JUMP(word_operand(ip + 7));                     \
        DISPATCH();                                     \
      }                                                 \
      DISPATCH_AT(7)                                    \
    }                                                   \
    acc = stepped;                                      \
    DISPATCH_AT(6)                                      \
  }
L_VINC: F_STEP(1, false)
L_VDEC: F_STEP(-1, false)
L_VPOSTINC: F_STEP(1, true)
L_VPOSTDEC: F_STEP(-1, true)
// The step of a counting loop, then its test at the BR's target (whose
// layout was checked when the code was fused). A test whose operands are not
// the common kind is left to the test's own instructions, which load acc
// first. The parts are read from the code, or (in the common form) known:
// step, literal limit, test and branch. Neither the step's value nor the
// test's truth is left in acc: the fuse pass took this form only where both
// ways on from the test set acc before reading it.
// A step whose test lies right before it and whose body right after it
// (STEP_LT_LIT_AHEAD, or past a BLOCK_CLEAR: STEP_LT_LIT_PAST, engine/fuse.h)
// finds both at known distances: `ahead` is the body's, 0 for the others.
#define F_LOOP_STEP(post, delta, literal_limit, relation, branch_if, ahead)                     \
  {                                                                                             \
    F_STEP_COUNTER(cell, v, n, delta)                                                           \
    const uint8_t* br = ip + (post ? 7 : 6);                                                    \
    const uint8_t* t = (ahead) ? ip - 1 - step_lt_test_size : vm.code_start + word_operand(br); \
    /* the limit's cell, told an Integer in memory */                                           \
    const value* limit = nullptr;                                                               \
    if (literal_limit) {                                                                        \
      limit = code_slots(vm) + code_word_loaded(t + 5);                                         \
    } else {                                                                                    \
      uint32_t level = variable_level(t + 4), index = variable_index(t + 4);                    \
      if (level < VM::cached_levels && index - 1 < vm.run.counts[level])                        \
        limit = vm.run.vars[level] - index;                                                     \
    }                                                                                           \
    if (!limit || !int_at(limit) || sp <= vm.stack_base) {                                      \
      ip = t;                                                                                   \
      DISPATCH();                                                                               \
    }                                                                                           \
    bool r = loop_test(relation, n, int_of(*limit));                                            \
    if ((ahead) && r) DISPATCH_AT((ahead) - 1);                                                 \
    ip = r == (branch_if) ? vm.code_start + word_operand(t + 8) : t + 11;                       \
    DISPATCH();                                                                                 \
  }
L_STEP_TEST: F_LOOP_STEP(true, ip[2] == op_INC ? 1 : -1, t[4] == op_LIT, t[7], t[8] == op_BRT, 0)
L_PRESTEP_TEST: F_LOOP_STEP(false, ip[2] == op_INC ? 1 : -1, t[4] == op_LIT, t[7], t[8] == op_BRT, 0)
L_STEP_LT_LIT: F_LOOP_STEP(true, 1, true, op_LT, true, 0)
L_STEP_LT_LIT_AHEAD: F_LOOP_STEP(true, 1, true, op_LT, true, step_lt_size)
L_STEP_LT_LIT_PAST: F_LOOP_STEP(true, 1, true, op_LT, true, step_lt_size + step_lt_skipped_size)
// The step of a loop whose test reads a member: one that GETP's quick paths
// read (a plain member, an Array's or a String's built-in length) is read and
// compared here when it is an Integer; anything else is left to the test's
// own instructions, as is a step of a value that is not an Integer. As in
// the other steps, acc is left as it was.
L_STEP_MEMBER_TEST: {
  value* cell;
  F_VAR(cell, 0, L_EREF);
  value v = *cell;
  if (!is_int(v)) goto L_EREF;
  // Read before the store below, which could otherwise be taken to change
  // the current code.
  tuple_object* code = running_code(vm);
  bool post = ip[6] != op_BR;
  int32_t n = int_add(int_of(v), ip[2] == op_INC ? 1 : -1);
  set_int_in_place(cell, n);
  const uint8_t* t = vm.code_start + word_operand(ip + (post ? 7 : 6));
  // The test's two PUSHes need their cells even though they go unused.
  uint32_t level = variable_level(t + 4), index = variable_index(t + 4), k = word_operand(t + 8);
  value limit;
  if (level >= VM::cached_levels || index - 1 >= vm.run.counts[level] ||
      size_t(sp - vm.stack_base) < 2 ||
      !ops::quick_get_member(vm, vm.run.vars[level][-int(index)], tuple_items(code)[k], &limit) || !is_int(limit)) {
    ip = t;
    DISPATCH();
  }
  bool r = loop_test(t[12], n, int_of(limit));
  ip = r == (t[13] == op_BRT) ? vm.code_start + word_operand(t + 13) : t + 16;
  DISPATCH();
}
// The callee of a global function call with its scope cells: GREF f;
// PUSH; PUSHSCOPE (room for the three cells is checked first, as the PUSH
// and PUSHSCOPE would). The fuse pass made sure that the name is one of the
// code's literals.
L_GCALLEE:
  if (!stack_room(vm, sp, 3)) goto L_GREF;
// PUSH_GCALLEE enters here, with room for its cells checked.
L_GCALLEE_with_room: {
  uint32_t i = word_operand(ip - 1);
  value f, ns;
  if (read_global(vm, code_slots(vm) + i, &f, &ns)) {
    // The namespace the read started in is an Object-kind object (a heap
    // reference, whose bits are its address): its class is PUSHSCOPE's
    // second cell.
    value cls = heap_object_at<object_object>(ns)->cls;
    acc = f;
    sp[-1] = f;
    sp[-2] = ns;
    sp[-3] = value{value_is_set(cls) ? cls.bits : undefined_value.bits};
    sp -= 3;
    DISPATCH_AT(4);
  }
  goto L_GREF;
}
// The callee of a call of a variable or parameter (a closure passed in):
// EREF l i; PUSH; PUSHSCOPE, with room for the three cells checked first,
// as the PUSH and PUSHSCOPE would.
L_VCALLEE: {
  const value* cell;
  F_VAR(cell, 0, L_EREF);
  if (size_t(sp - vm.stack_base) < 3) goto L_EREF;
  acc = *cell;
  *--sp = acc;
  sp = push_scope(vm, sp);
  ip += 4;
  DISPATCH();
}
// A comparison with a global: PUSH; GREF g; EQ | NE, taking a BRT or BRF
// that follows. Values the quick equality cannot decide go on to the EQ or
// NE handler with the PUSH and GREF done; a global the cache does not answer
// runs the PUSH, then the GREF by the full rules. The fuse pass made sure
// that the name is one of the code's literals.
L_PUSH_GREF_EQ: {
  uint32_t i = word_operand(ip);
  value r, ns;
  if (sp <= vm.stack_base || !read_global(vm, code_slots(vm) + i, &r, &ns)) goto L_PUSH;
  ip += 4;
  int q = ops::quick_equal(acc, r);
  if (q < 0) {
    *--sp = acc;
    acc = r;
    goto L_EQ;
  }
  bool eq = (q > 0) == (ip[-1] == op_EQ);
  acc = truth_of(eq);
  BRANCH_AT(0, eq);
}
// A call as an operand: the PUSH of the left one, then the callee.
L_PUSH_GCALLEE:
  if (!stack_room(vm, sp, 4)) goto L_PUSH;
  sp[-1] = acc;
  --sp;
  ++ip;
  goto L_GCALLEE_with_room;
// The sum of two Integers as the result.
L_ADD_RETURN: {
  value l = *sp;
  if (!is_int(l) || !is_int(acc)) goto L_ADD;
  acc = int_value(int_add(int_of(l), int_of(acc)));
  ++sp;
  ++ip;
  goto L_RETURN;
}
// The last argument's PUSH, then the call. (These pushes store below `sp`
// before moving it: the store through the moved pointer took a copy of it.)
L_PUSH_CALL:
  if (sp <= vm.stack_base) goto L_PUSH;
  sp[-1] = acc;
  --sp;
  ++ip;
  goto L_CALL;
L_PUSH_SEND:
  if (sp <= vm.stack_base) goto L_PUSH;
  sp[-1] = acc;
  --sp;
  ++ip;
  goto L_SEND;
// A variable read into acc, then the instruction at `next` (ip just past its
// opcode) run by its own handler.
#define F_VAR_THEN(next, handler) \
  {                               \
    const value* cell;            \
    F_VAR(cell, 0, L_EREF);       \
    acc = *cell;                  \
    ip = next;                    \
    goto handler;                 \
  }
// A variable as the result: EREF v; RETURN, or a BR to a RETURN between
// them; the RETURN runs as if reached.
L_EREF_RETURN: F_VAR_THEN(ip + 3, L_RETURN)
L_EREF_BR_RETURN: F_VAR_THEN(vm.code_start + word_operand(ip + 2) + 1, L_RETURN)
// DUP2; GETP: the object and key stay on the stack, acc gets the member.
L_DUP2_GETP: {
  value v;
  if (size_t(sp - vm.stack_base) < 2 || !ops::quick_get_property(vm, *sp, acc, &v)) goto L_DUP2;
  *--sp = acc;
  acc = v;
  ++ip;
  DISPATCH();
}
// PUSH; PUSH; LIT k; PUSH (a member of an object literal: the object twice,
// then the key), ending in the last PUSH with its look at what follows.
// Without room for the three cells, the run goes instruction by instruction
// and fails where it would have.
L_PUSH_KEY: {
  uint32_t i = word_operand(ip + 1);
  if (size_t(sp - vm.stack_base) < 3) goto L_PUSH;
  sp -= 2;
  sp[0] = sp[1] = acc;
  acc = code_slots(vm)[i];
  ip += 5;
  goto L_PUSH;
}
// PUSH; OVER is DUP2.
L_PUSH_OVER:
  if (size_t(sp - vm.stack_base) < 2) goto L_PUSH;
  ++ip;
  goto L_DUP2;
// EREF v; PUSH, the PUSH run by the handler its opcode names: with its look
// at what follows, or without it as PUSH_BARE.
#define F_VPUSH                 \
  {                             \
    const value* cell;          \
    F_VAR(cell, 0, L_EREF);     \
    acc = *cell;                \
    DISPATCH_AT(2)              \
  }
L_VPUSH: F_VPUSH
// EREF v; PUSH where the PUSH is a PUSH_BARE: both here. Without room for
// the cell, the EREF runs, then the PUSH fails as it would.
#define F_VPUSH_BARE            \
  {                             \
    const value* cell;          \
    F_VAR(cell, 0, L_EREF);     \
    F_ROOM(L_EREF);             \
    acc = *cell;                \
    sp[-1] = acc;               \
    --sp;                       \
    DISPATCH_AT(3)              \
  }
L_VPUSH_BARE: F_VPUSH_BARE
// A method call's last argument read from a variable, then its PUSH and
// the SEND, in one dispatch: EREF v; PUSH; SEND n. Proven code runs this
// form too, which goes on in PUSH_SEND's: more code for it in the loop
// changes what the compiler inlines elsewhere in the loop.
L_VPUSH_SEND: F_VAR_THEN(ip + 3, L_PUSH_SEND)
// Stores at the end of a loop's body, with their BR.
L_GSET_BR: {
  uint32_t i = word_operand(ip - 1);
  if (i >= slot_count(vm) || !write_global(vm, code_slots(vm) + i, acc)) goto L_GSET;
  JUMP(word_operand(ip + 2));
  DISPATCH();
}
L_SETP_BR:
  if (!ops::quick_set_noted(vm, sp[1], sp[0], acc)) goto L_SETP_by_hook;
  sp += 2;
  JUMP(word_operand(ip));
  DISPATCH();
L_VSET_BR:
  if (!ops::quick_set_item_at(sp[1], sp, acc)) goto L_VSET;
  sp += 2;
  JUMP(word_operand(ip));
  DISPATCH();
// An item write of a value loaded after the index's PUSH (PUSH; LIT k |
// EREF l i | T | F; VSET), the index kept in acc and the value stored
// straight into the Array below it: the load's opcode tells its kind and
// where the VSET lies. Of the four loads the fuse pass takes, one bit tells
// T and F (the most common: a sieve's flags) from the others, and another
// tells T from F. A BR after the VSET runs on its own: testing for it cost
// the writes without one more than it saved.
static_assert((op_T & 4) && (op_F & 4) && !(op_LIT & 4) && !(op_EREF & 4), "one bit tells T and F");
static_assert(op_T >> 6 == 0 && op_F >> 6 == 1 && false_value.bits == true_value.bits + 1,
              "T and F give their values by their opcodes' bit 6");
#define F_ITEM_STORE(v, next)                                  \
  if (!ops::quick_set_item_held(*sp, acc, v)) goto L_PUSH;     \
  acc = v;                                                     \
  ++sp;                                                        \
  DISPATCH_AT(next)
#define F_PUSH_VSET                                            \
  {                                                            \
    F_ROOM(L_PUSH);                                            \
    uint32_t load_ = ip[0];                                    \
    if (load_ & 4) {                                           \
      value v{true_value.bits + (load_ >> 6)};                 \
      F_ITEM_STORE(v, 2)                                       \
    }                                                          \
    if (load_ == op_EREF) {                                    \
      const value* cell;                                       \
      F_VAR(cell, 1, L_PUSH);                                  \
      value v = *cell;                                         \
      F_ITEM_STORE(v, 4)                                       \
    }                                                          \
    const value* kp;                                           \
    F_LIT(kp, 1, L_PUSH);                                      \
    value v = *kp;                                             \
    F_ITEM_STORE(v, 4)                                         \
  }
L_PUSH_VSET: F_PUSH_VSET
L_BR_RETURN:
  ip = vm.code_start + word_operand(ip - 1) + 1;
  goto L_RETURN;
// The BR's operand is `at` bytes past the fused opcode.
#define F_ESET_THEN_BR(at)               \
  {                                      \
    value* cell;                         \
    F_VAR(cell, 0, L_ESET);              \
    *cell = nothing_to_undefined(acc);   \
    JUMP(word_operand(ip + (at)));       \
    DISPATCH();                          \
  }
L_ESET_BR: F_ESET_THEN_BR(2)
L_ESET_SKIP_BR: F_ESET_THEN_BR(3)

// A comparison with null or undefined, decided without calls, and the
// branch after it: the EQ or NE is `at` bytes past the fused opcode.
#define F_EMPTY_TEST(v, at, fallback)                  \
  {                                                   \
    F_ROOM(fallback);                                 \
    int q = ops::quick_equal_empty(v);                \
    if (q < 0) goto fallback;                         \
    bool r = (q > 0) == (ip[(at) - 1] == op_EQ);       \
    acc = truth_of(r);                                \
    BRANCH_AT(at, r);                                 \
  }
L_EMPTY_TEST: F_EMPTY_TEST(acc, 2, L_PUSH)
#define F_VEMPTY_TEST            \
  {                              \
    const value* cell;           \
    F_VAR(cell, 0, L_EREF);      \
    F_EMPTY_TEST(*cell, 5, L_EREF) \
  }
L_VEMPTY_TEST: F_VEMPTY_TEST
// A method call's receiver, its name (left in acc) and the receiver again,
// with room for the three cells; the name's LIT is `at` bytes past the
// fused opcode and the run ends `next` bytes past it.
#define F_METHOD(recv, at, next, fallback)                \
  {                                                       \
    const value* kp;                                      \
    F_LIT(kp, at, fallback);                              \
    if (size_t(sp - vm.stack_base) < 3) goto fallback;    \
    value r = recv;                                       \
    acc = *kp;                                            \
    sp -= 3;                                              \
    sp[2] = r;                                            \
    sp[1] = acc;                                          \
    sp[0] = r;                                            \
    DISPATCH_AT(next)                                     \
  }
L_PUSH_METHOD: F_METHOD(acc, 1, 5, L_PUSH)
#define F_VPUSH_METHOD            \
  {                               \
    const value* cell;            \
    F_VAR(cell, 0, L_EREF);       \
    F_METHOD(*cell, 4, 8, L_EREF) \
  }
L_VPUSH_METHOD: F_VPUSH_METHOD
// A literal as the left operand of + - * with a variable: LIT k; PUSH;
// EREF l i; op, the literal's index right after the fused opcode. A literal
// that is no number (a String to join) or a run that is not the common case
// goes on from the PUSH, the LIT done.
#define F_KV_SHAPE(op, P)                             \
  L_##P##KV_##op : {                                  \
    const value* lp;                                  \
    F_LIT(lp, 0, L_LIT);                              \
    [[maybe_unused]] constexpr bool left_in_acc = false; \
    value l = *lp;                                    \
    if (!is_number(l)) goto L_##P##KV_##op##_pushed;  \
    {                                                 \
      F_ROOM(L_##P##KV_##op##_pushed);                \
      const value* rp;                                \
      F_VAR(rp, 4, L_##P##KV_##op##_pushed);          \
      value r = *rp;                                  \
      F_OP_##op(L_##P##KV_##op##_pushed, 7, F_TO_NEXT) \
    }                                                 \
  L_##P##KV_##op##_pushed:                            \
    acc = l;                                          \
    ip += 3;                                          \
    goto L_PUSH;                                      \
  }
  F_KV_SHAPE(ADD, )
  F_KV_SHAPE(SUB, )
  F_KV_SHAPE(MUL, )
// EREF l i; PUSH; EREF l i; VREF; ADD: a variable's item added to the cell
// below the PUSH, which the ADD takes off the stack.
#define F_TO_NEXT_POP(next) \
  ++sp;                     \
  F_TO_NEXT(next)
#define F_VV_VREF_ADD                                            \
  {                                                              \
    value* ap;                                                   \
    F_VAR(ap, 0, L_EREF);                                        \
    F_ROOM(L_EREF);                                              \
    const value* kp;                                             \
    F_VAR(kp, 4, L_EREF);                                        \
    const value* rp = ops::quick_item_cell_in(ap, *kp);          \
    if (!rp) goto L_EREF;                                        \
    /* items summed are most often Integers: told first */       \
    if (int_at(rp) && int_at(sp)) {                              \
      acc = int_value(int_add(int_of(*sp), int_of(*rp)));        \
      F_TO_NEXT_POP(8)                                           \
    }                                                            \
    value r = *rp;                                               \
    const value* lp = sp;                                        \
    constexpr bool left_in_acc = false;                          \
    value l = *lp;                                               \
    F_OP_ADD(L_EREF, 8, F_TO_NEXT_POP)                           \
  }
L_VV_VREF_ADD: F_VV_VREF_ADD
// The read that starts a member update (v.k op= e; v.k = v.k op e): the
// object and the key go on the stack, the member into acc, as the run would
// leave them, with its record noted for the SETP that ends the update. A
// member that GETP's quick path reads but that cannot be noted (one of the
// class chain, or of an object with odd members) is read without a note.
// The run's three cells are checked first, as its PUSHes would; the object
// and the key are written to their free cells before the read, so that
// neither is kept for after it (a read that fails leaves those cells to the
// PUSHes that then run).
#define F_VUPDATE_GETP                                                                       \
  {                                                                                          \
    const value* cell;                                                                       \
    F_VAR(cell, 0, L_EREF);                                                                  \
    uint32_t k = word_operand(ip + 3);                                                       \
    if (size_t(sp - vm.stack_base) < 3) goto L_EREF;                                          \
    value obj = *cell, key = code_slots(vm)[k], v;                                          \
    store_apart(sp[-1], obj);                                                                \
    store_apart(sp[-2], key);                                                                \
    if (!read_member_for_update(vm, obj, key, &v) &&                                          \
        !ops::quick_get_property(vm, obj, key, &v))                                          \
      goto L_EREF;                                                                           \
    sp -= 2;                                                                                 \
    acc = v;                                                                                 \
    ip += update_read_length.at[ip[6]];                                                      \
    DISPATCH();                                                                              \
  }
L_VUPDATE_GETP: F_VUPDATE_GETP
// A member read that GETP's quick paths decide, of an object in a variable
// by a literal key, then pushed (VGETP_PUSH: what follows runs by its own
// handler, the PUSH having nothing to load) or stored into a variable with
// the BR that may follow (VGETP_ESET). The one stack cell that the run's
// PUSHes take at most is checked first, as they would.
#define F_VGETP(end)                                            \
  {                                                            \
    const value* cell;                                         \
    F_VAR(cell, 0, L_EREF);                                    \
    F_ROOM(L_EREF);                                            \
    const value* kp;                                           \
    F_LIT(kp, 4, L_EREF);                                      \
    value v;                                                   \
    if (!ops::quick_get_member(vm, *cell, *kp, &v)) goto L_EREF; \
    end                                                        \
  }
#define F_VGETP_PUSH F_VGETP(acc = v; *--sp = v; DISPATCH_AT(8))
// (the stored variable is found once the read is done, which leaves the
// read's loop the registers it had)
#define F_VGETP_ESET                                            \
  F_VGETP(value* store; F_VAR(store, 8, L_EREF); *store = nothing_to_undefined(v); acc = v; \
          ip += 10; if (*ip == op_BR) JUMP(word_operand(ip)); DISPATCH();)
L_VGETP_PUSH: F_VGETP_PUSH
L_VGETP_ESET: F_VGETP_ESET

// ---- fused code whose level-0 variables are proven -------------------------
// The instructions above that read or write variables, again, for code in
// which the load proved every level-0 variable within the frame it runs in
// (engine/frame_variables.h): those are read without the cache's test.
// Further levels keep it.
#undef F_VAR
#define F_VAR(dst, at, fallback)                                 \
  {                                                              \
    uint32_t level_ = ip[at], index_ = ip[(at) + 1];             \
    if (level_ == 0) [[likely]] {                                \
      dst = &vm.run.vars[0][-intptr_t(index_)];                  \
    } else {                                                     \
      if (index_ - 1 >= vm.run.counts[level_]) goto fallback;    \
      dst = &vm.run.vars[level_][-intptr_t(index_)];             \
    }                                                            \
  }
L_P_EREF:
  if (ip[0] != 0) goto L_EREF;
  acc = vm.run.vars[0][-int(ip[1])];
  DISPATCH_AT(2)
L_P_ESET:
  if (ip[0] != 0) goto L_ESET;
  vm.run.vars[0][-int(ip[1])] = nothing_to_undefined(acc);
  DISPATCH_AT(2)
// The fused forms, by prefix.
#define F_VARIABLE_FORMS(P)                                                                             \
  QV_FUSED_OPERATIONS(F_SHAPES, P)                                                                      \
  QV_FUSED_STORED(F_STORE_SHAPES, P)                                                                    \
  F_VVS_SHAPES(P)                                                                                       \
  L_##P##MOVE : F_MOVE L_##P##VINC : F_STEP(1, false) L_##P##VDEC : F_STEP(-1, false)                   \
  L_##P##VPOSTINC : F_STEP(1, true) L_##P##VPOSTDEC : F_STEP(-1, true)                                  \
  L_##P##STEP_TEST : F_LOOP_STEP(true, ip[2] == op_INC ? 1 : -1, t[4] == op_LIT, t[7], t[8] == op_BRT, 0) \
  L_##P##PRESTEP_TEST : F_LOOP_STEP(false, ip[2] == op_INC ? 1 : -1, t[4] == op_LIT, t[7], t[8] == op_BRT, 0) \
  L_##P##STEP_LT_LIT : F_LOOP_STEP(true, 1, true, op_LT, true, 0)                                       \
  L_##P##STEP_LT_LIT_AHEAD : F_LOOP_STEP(true, 1, true, op_LT, true, step_lt_size)                      \
  L_##P##STEP_LT_LIT_PAST : F_LOOP_STEP(true, 1, true, op_LT, true, step_lt_size + step_lt_skipped_size) \
  L_##P##EREF_RETURN : F_VAR_THEN(ip + 3, L_RETURN)                                                     \
  L_##P##EREF_BR_RETURN : F_VAR_THEN(vm.code_start + word_operand(ip + 2) + 1, L_RETURN)                \
  L_##P##VPUSH : F_VPUSH                                                                                \
  L_##P##VPUSH_BARE : F_VPUSH_BARE                                                                      \
  L_##P##ESET_BR : F_ESET_THEN_BR(2)                                                                    \
  L_##P##ESET_SKIP_BR : F_ESET_THEN_BR(3)                                                               \
  L_##P##VEMPTY_TEST : F_VEMPTY_TEST                                                                    \
  L_##P##VPUSH_METHOD : F_VPUSH_METHOD                                                                  \
  F_KV_SHAPE(ADD, P) F_KV_SHAPE(SUB, P) F_KV_SHAPE(MUL, P)                                              \
  L_##P##VV_VREF_ADD : F_VV_VREF_ADD                                                                    \
  L_##P##VUPDATE_GETP : F_VUPDATE_GETP                                                                  \
  L_##P##VGETP_PUSH : F_VGETP_PUSH                                                                      \
  L_##P##VGETP_ESET : F_VGETP_ESET                                                                      \
  L_##P##PUSH_VSET : F_PUSH_VSET
#if !defined(QV_SANITIZE)
  F_VARIABLE_FORMS(P_)
#endif

// ---- proven code with no variables of enclosing environments ---------------
// The same instructions for proven code that reads and writes no level but
// 0 (the fuse pass found no other): neither the index nor the level is
// tested.
#undef F_VAR
#define F_VAR(dst, at, fallback) \
  { dst = &vm.run.vars[0][-intptr_t(ip[(at) + 1])]; }
L_O_EREF:
  acc = vm.run.vars[0][-int(ip[1])];
  DISPATCH_AT(2)
L_O_ESET:
  vm.run.vars[0][-int(ip[1])] = nothing_to_undefined(acc);
  DISPATCH_AT(2)
#if !defined(QV_SANITIZE)
  F_VARIABLE_FORMS(O_)
#endif
#undef F_VARIABLE_FORMS
#undef F_VVS_SHAPES
#undef F_MOVE
#undef F_ESET_THEN_BR
#undef F_VEMPTY_TEST
#undef F_VPUSH
#undef F_VPUSH_BARE
#undef F_VPUSH_METHOD
#undef F_VV_VREF_ADD
#undef F_VUPDATE_GETP
#undef F_VGETP
#undef F_VGETP_PUSH
#undef F_VGETP_ESET
#undef F_PUSH_VSET
#undef F_ITEM_STORE

#undef F_METHOD
#undef F_KV_SHAPE
#undef F_TO_NEXT_POP
#undef F_EMPTY_TEST
#undef F_VAR
#undef F_LIT
#undef F_ROOM
#undef F_ARITH
#undef F_INT
#undef F_COMPARE
#undef F_EQUAL
#undef F_QUICK
#undef F_LEFT_ACC
#undef F_LEFT_VAR
#undef F_LEFT_IS_INT
#undef F_SHAPE
#undef F_SHAPES
#undef F_STORE_SHAPE
#undef F_STORE_SHAPES
#undef F_TO_NEXT
#undef F_TO_STORE
#undef F_STEP
#undef F_LOOP_STEP
#undef F_VAR_THEN

#undef DISPATCH
#undef PICK_TABLE
#undef SYNC
#undef RELOAD
#undef OUT
#undef RAISE
#undef WORD
#undef JUMP
#undef ROOM
#undef TRUTH
#undef BINARY
#undef COMPARE
#undef BRANCH_AT
#undef BRANCH_ON_BOOLEAN
#undef EQUALITY
#undef DISPATCH_AT
#undef BINARY_F
#undef BINARY_FLOAT_RESULT
#undef UNARY
#undef LEAVE
}

}  // namespace nlv
