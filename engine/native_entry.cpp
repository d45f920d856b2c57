// The entries through which native code calls script functions, and the
// helpers with which natives read their arguments.
#include "engine/native_entry.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "engine/call.h"
#include "engine/error.h"
#include "engine/native_guard.h"
#include "engine/object.h"
#include "engine/opcodes.h"
#include "engine/try.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Arguments held in an array, read without a virtual call: the entries
// that take one are those of callbacks called many times.
struct argv_span {
  int n;
  const value* v;
  int count() const { return n; }
  value get(int i) const { return v[i]; }
};

// Arguments that are cells of a native's own, read downwards from the
// first, as the native reads them.
struct cells_span {
  int n;
  const value* first;
  int count() const { return n; }
  value get(int i) const { return first[-i]; }
};

// Whether reading a source's arguments may allocate, and so collect (a
// vargs may make each value as it is read). Such arguments are pushed one
// by one where the collector finds them, and the callee is set up from its
// cell afterwards (enter_general); an array's are read without allocating.
template <class Source>
constexpr bool reads_may_collect = true;
template <>
constexpr bool reads_may_collect<argv_span> = false;
template <>
constexpr bool reads_may_collect<cells_span> = false;

// A script function entered without the general call set-up: a Function
// or a Property (a getter or setter the member rules call) whose code
// starts with AFRAME, with its entry mark (engine/function.h). `code` is
// its bytecode, `locals` the cells its frame holds past the arguments.
struct marked_callee {
  const uint8_t* code;
  int locals;
};

inline bool marked_entry(value callee, marked_callee& out) {
  if (!is_closure(callee)) return false;
  uint32_t flags = heap_object_at<function_object>(callee)->flags;
  if (flags & closure_plain_entry) [[likely]]
    out.locals = 0;
  else if (flags & closure_locals_entry)
    out.locals = closure_locals_of(flags);
  else
    return false;
  out.code = running_bytecode(heap_object_at<function_object>(callee)->code);
  return true;
}

// The `!next` of a method called on `lookup`: for the common lookup, an
// object, its class, read here without the out-of-line walk.
inline value entry_next_class(value lookup) {
  if (is_object_like(lookup)) {
    value cls = object_class(lookup);
    return value_is_set(cls) ? cls : undefined_value;
  }
  return method_next_class(lookup);
}

// The interpreter's cache for the call frame just entered, handed to the
// level about to start (VM::run_cache_kept) so that it need not rebuild it:
// the frame's own variables, and those of the environment the callee
// captured when its code reads enclosing ones (as a script call caches
// them); the levels past those count none until first used. `variables`
// is the count the entry gave the frame, taken as the entry had it rather
// than read back from the header just written.
inline void hand_entered_cache(VM& vm, int variables) {
  tuple_object* env = &reinterpret_cast<call_frame*>(vm.fp)->env;
  VM::run_cache& c = vm.run;
  c.vars[0] = tuple_items(env) + 2 + variables;
  // The counts as two words, level 0's holding level 1's above its own.
  static_assert(VM::cached_levels == 4 && sizeof c.counts == 2 * sizeof(uint64_t));
  static_assert(std::endian::native == std::endian::little, "level 0's count is the word's low half");
  uint64_t first = uint32_t(variables), rest = 0;
  std::memcpy(&c.counts[0], &first, sizeof first);
  std::memcpy(&c.counts[2], &rest, sizeof rest);
  if (bytecode_marks(vm.code_start) & bytecode_outer_mark) cache_level(c, 1, tuple_items(env)[0]);
  vm.run_cache_kept = true;
}

// Pushes the three leading cells and the arguments of a marked callee given
// at least its required ones, and enters its native-entry frame. Only the
// arguments it names are pushed, and undefined for those not passed, so the
// frame is the one that call_setup would make from all of them: surplus
// arguments dropped with the count the callee's total, missing ones
// undefined with the count what was passed. `exact`: given exactly those it
// names, without cells past them.
template <bool exact, class Source>
[[gnu::always_inline]] inline void enter_marked(VM& vm, const marked_callee& m, value callee, value self,
                                                value next, const Source& args, uint32_t ip_offset) {
  int argc = args.count();
  int named = exact ? argc : m.code[1] + m.code[2] - 2;
  int given = argc < named ? argc : named;
  int locals = exact ? 0 : m.locals;
  // One check for the cells and the frame.
  vm.check_stack(size_t(named) + 3 + call_frame_cells + size_t(locals));
  // Written through a local pointer: the VM's own would be stored again
  // after every argument read.
  value* sp = vm.sp;
  sp[-1] = callee;
  sp[-2] = self;
  sp[-3] = next;
  sp -= 3;
  // Callbacks take one to three arguments (a comparator two, map's three):
  // those counts are written without the loop's steps.
  switch (given) {
    case 3:
      sp[-3] = args.get(2);
      [[fallthrough]];
    case 2:
      sp[-2] = args.get(1);
      [[fallthrough]];
    case 1:
      sp[-1] = args.get(0);
      [[fallthrough]];
    case 0:
      break;
    default:
      for (int i = 0; i < given; ++i) sp[-1 - i] = args.get(i);
  }
  sp -= given;
  for (int i = given; i < named; ++i) *--sp = undefined_value;
  // VM::arg_pointer is left to the native that called in: script code never
  // reads it, each native call sets its own, and the entry puts the
  // caller's back once the callee is done.
  // The frame as enter_call_frame makes it, with room for it known.
  int variables = named + 2 + locals;
  push_call_frame(vm, fill_undefined_above_frame(sp, locals), &native_entry_frame_kind, callee, ip_offset, given + 2,
                  variables);
  vm.sp = vm.fp;
  // A callee's code is never absent: its marks are read without that test.
  if (!m.code) __builtin_unreachable();
  vm.code_start = m.code;
  vm.ip = call_start(m.code, locals);
  hand_entered_cache(vm, variables);
}

// enter_marked for a callee given other than exactly its parameters, or
// with cells past them: the common callback (map passes three values to a
// function naming one), so inline too.
template <class Source>
[[gnu::always_inline]] inline void enter_adapted(VM& vm, const marked_callee& m, value callee, value self,
                                                 value next, const Source& args, uint32_t ip_offset) {
  enter_marked<false>(vm, m, callee, self, next, args, ip_offset);
}

// Pushes the three leading cells and the arguments of a call of any other
// callee and sets the call up; answers whether it is complete (a native
// callee), else the callee's frame is entered. Out of line, so that the
// common entry keeps to few registers.
template <class Source>
[[gnu::noinline]] bool enter_general(VM& vm, value first, value second, value third, const Source& args,
                                     bool method) {
  // A method that is a script closure needs no resolution: its cells are
  // laid out here as send_setup lays them out, and it is called as a
  // function is.
  bool resolve = method && !(is_closure(second) && !is_undefined_or_null(first));
  int argc = args.count();
  vm.check_stack(size_t(argc) + 3);
  if (method && !resolve) {
    vm.push(second);
    vm.push(first);
    vm.push(entry_next_class(third));
  } else {
    vm.push(first);
    vm.push(second);
    vm.push(third);
  }
  for (int i = 0; i < argc; ++i) vm.push(args.get(i));
  return resolve ? send_setup(vm, argc + 2, &native_entry_frame_kind)
                 : call_setup(vm, argc + 2, &native_entry_frame_kind);
}

// Puts back the argument area of the native that called in. The area and
// the VM's pointer and count have one layout, padding included: one 16-byte
// copy (the padding's bytes are no value of either).
inline void put_back_area(VM& vm, const argument_area& saved) {
  static_assert(sizeof(argument_area) == 16 && offsetof(argument_area, count) == 8 &&
                offsetof(vm_state, arg_count) == offsetof(vm_state, arg_pointer) + 8 &&
                offsetof(vm_state, stack_base) == offsetof(vm_state, arg_pointer) + 16);
  std::memcpy(static_cast<void*>(&vm.arg_pointer), &saved, sizeof(argument_area));
}

// Pushes the three leading cells and the arguments, runs the call and
// answers register 0; an error puts the VM back as it was and goes on.
// The argument area of the native that called in is put back too: the
// native goes on reading its own cells, and its call's clean-up drops them
// by that area. `saved` is that area as the entry found it: read again
// after the call, not kept in registers across it.
// The part of an entry inside its native level and try node. `ip_offset`
// is the return point of the frame entered: the one the try node took,
// since every call made under the node returns to where it was made (or
// the node puts it back).
// `leave` leaves the native-entry frame once its call has returned (the
// interpreter hands it back in place): a repeated call puts back the state
// it noted, any other entry the frame's.
// `noted`: the caller has found `known` to hold for this call, with the
// callee given exactly the parameters it names (noted_exact) or not
// (noted_adapted); nothing is tested again. Else (unnoted) it is tested here.
enum noted_form { unnoted, noted_exact, noted_adapted };
template <noted_form noted = unnoted, class Source, class Leave>
[[gnu::always_inline]] inline value run_entered(VM& vm, try_scope& node, const argument_area& saved, value first,
                                                value second, value third, const Source& args, bool method,
                                                uint32_t ip_offset, Leave leave,
                                                known_marked_callee* known = nullptr) {
  try {
    bool done = false;
    // A method's callee (second) is called as a function is when it is a
    // closure and the receiver is neither undefined nor null: its cells are
    // laid out here as send_setup lays them out.
    value callee = method ? second : first;
    marked_callee m;
    int argc = args.count();
    bool marked, exact;
    if (noted != unnoted) {
      m = {known->code, known->locals};
      marked = true;
      exact = noted == noted_exact;
    } else if (known && known->callee == callee && known->stamp == vm.global_stamp && known->argc == argc)
        [[likely]] {
      m = {known->code, known->locals};
      marked = true;
      exact = known->exact;
    } else {
      marked = !reads_may_collect<Source> && marked_entry(callee, m) && argc + 2 >= m.code[1];
      exact = marked && m.locals == 0 && argc + 2 == m.code[1] + m.code[2];
      if (known && marked) *known = {callee, vm.global_stamp, m.code, m.locals, argc, exact, exact ? argc : -1};
    }
    if (marked && !(method && is_undefined_or_null(first))) [[likely]] {
      value self = method ? first : second;
      value next = method ? entry_next_class(third) : third;
      if (exact) [[likely]]
        enter_marked<true>(vm, m, callee, self, next, args, ip_offset);
      else
        enter_adapted(vm, m, callee, self, next, args, ip_offset);
    } else {
      done = enter_general(vm, first, second, third, args, method);
    }
    // Only a try body ends with EH_POP; met at this level the code is damaged.
    // The interpreter is entered as VM::execute enters it, under the same
    // guard, inline: a callback runs a level for every call.
    if (!done) {
      if (!guarded(vm, [&vm] { return vm.run_instructions(); })) vm.throw_bad_opcode(op_EH_POP);
      leave(vm);
    }
  } catch (...) {
    node.restore();
    put_back_area(vm, saved);
    throw;
  }
  put_back_area(vm, saved);
  return vm.registers[0];
}

template <class Source>
value enter(VM& vm, value first, value second, value third, const Source& args, bool method) {
  native_level level(vm);
  try_scope node(vm);
  argument_area saved{vm.arg_pointer, vm.arg_count};
  return run_entered(vm, node, saved, first, second, third, args, method, node.saved_ip_offset,
                     [](VM& entered) { leave_call_frame(entered); });
}

}  // namespace

value VM::call_with_argv(value self, value fn, int argc, const value* argv) {
  if (self == null_value) self = global_scope_rec.ns;
  return enter(*this, self, fn, self, argv_span{argc, argv}, true);
}

value VM::call_with_args(value receiver, value method, value lookup, int argc, const value* argv) {
  return enter(*this, receiver, method, lookup, argv_span{argc, argv}, true);
}

value VM::call_this_with_args(value self, value fn, int argc, const value* argv) {
  return enter(*this, self, fn, self, argv_span{argc, argv}, true);
}

value VM::call_with_vargs(scope& s, value fn, const vargs& args) {
  return enter(*s.vm, fn, s.ns, s.ns, args, false);
}

value VM::run_call(int argc) {
  native_level level(*this);
  if (!send_setup(*this, argc, &native_entry_frame_kind)) {
    execute();
    leave_call_frame(*this);
  }
  return registers[0];
}

value scope_call_this(scope& s, value self, value fn, int argc, const value* argv) {
  return s.vm->call_this_with_args(self, fn, argc, argv);
}

value call_this_with_cells(VM& vm, value self, value fn, int argc, const value* first) {
  return enter(vm, self, fn, self, cells_span{argc, first}, true);
}

value scope_call(scope& s, value fn, int argc, const value* argv) {
  return enter(*s.vm, fn, s.ns, s.ns, argv_span{argc, argv}, false);
}

value call_function(scope& s, value fn, int argc, const value* argv) {
  return scope_call(s, fn, argc, argv);
}

value call_function(scope& s, value fn, std::initializer_list<value> args) {
  return scope_call(s, fn, int(args.size()), args.begin());
}

repeated_call::repeated_call(VM& vm)
    : vm_(vm), level_(vm), node_(vm), saved_{vm.arg_pointer, vm.arg_count} {
  note_caller();
}

void repeated_call::note_caller() {
  VM& vm = vm_;
  // Only an environment still on the stack can be moved to the heap by a
  // call (a closure made over it); any other is given back as it is.
  value environment = live_environment(vm.environment);
  caller_ = {vm.sp,
             vm.fp,
             vm.current_code,
             vm.code_start,
             vm.code_start ? vm.code_start + node_.saved_ip_offset : nullptr,
             vm.global_scope_rec.ns,
             vm.current_ns,
             environment,
             is_stack_environment(environment)};
  // Without any frame below, a collection between calls would scan none:
  // the count noted then matches no count of scans, and every call leaves
  // by the frame's fields.
  scans_ = vm.frame_scans | (vm.fp < vm.stack_end ? 0 : uint64_t(1) << 32);
}

// A frame scanned since the state was noted: the frame's fields are what
// holds, and the state is noted again. Out of line, as it is rare: the
// common way then saves fewer registers.
void repeated_call::leave_scanned_entry(VM& vm) {
  leave_call_frame(vm);
  note_caller();
}

// With no frame scanned since the state was noted, nothing it holds has
// moved: it is what the frame's fields give, and is put back without
// reading them. A frame scanned (a collection) goes the frame's way and
// notes the state again.
inline void repeated_call::leave_entry(VM& vm) {
  if (vm.frame_scans != scans_) [[unlikely]] {
    leave_scanned_entry(vm);
    return;
  }
  QV_ASSERT(after_frame_environment(&reinterpret_cast<call_frame*>(vm.fp)->env) + 1 == caller_.sp);
  // sp, fp, the code, its start and ip lie in this order in both: one copy.
  static_assert(offsetof(caller_state, ip) - offsetof(caller_state, sp) == 4 * sizeof(void*) &&
                offsetof(vm_state, ip) - offsetof(vm_state, sp) == 4 * sizeof(void*) &&
                offsetof(caller_state, fp) == offsetof(caller_state, sp) + sizeof(void*) &&
                offsetof(vm_state, fp) == offsetof(vm_state, sp) + sizeof(void*) &&
                offsetof(caller_state, code) == offsetof(caller_state, sp) + 2 * sizeof(void*) &&
                offsetof(vm_state, current_code) == offsetof(vm_state, sp) + 2 * sizeof(void*) &&
                offsetof(caller_state, code_start) == offsetof(caller_state, sp) + 3 * sizeof(void*) &&
                offsetof(vm_state, code_start) == offsetof(vm_state, sp) + 3 * sizeof(void*));
  std::memcpy(static_cast<void*>(&vm.sp), &caller_.sp, 5 * sizeof(void*));
  vm.global_scope_rec.ns = caller_.root_ns;
  vm.current_ns = caller_.ns;
  vm.environment = caller_.environment_may_move ? live_environment(caller_.environment) : caller_.environment;
}

// Each form of call in a function of its own, reached by a jump: each
// saves only the registers its own way needs.
value repeated_call::operator()(value fn, int argc, const value* argv) {
  if (known_.callee == fn && known_.stamp == vm_.global_stamp) [[likely]] {
    if (known_.exact_argc == argc) [[likely]]
      return call_as<noted_exact>(fn, argc, argv);
    if (known_.argc == argc) return call_as<noted_adapted>(fn, argc, argv);
  }
  return call_as<unnoted>(fn, argc, argv);
}

template <int form>
value repeated_call::call_as(value fn, int argc, const value* argv) {
  value ns = vm_.global_scope().ns;
  return run_entered<noted_form(form)>(vm_, node_, saved_, fn, ns, ns, argv_span{argc, argv}, false,
                                       node_.saved_ip_offset, [this](VM& entered) { leave_entry(entered); }, &known_);
}

value repeated_call::call_this(value self, value fn, int argc, const value* argv) {
  return run_entered(vm_, node_, saved_, self, fn, self, argv_span{argc, argv}, true, node_.saved_ip_offset,
                     [this](VM& entered) { leave_entry(entered); }, &known_);
}

function_less::function_less(VM& vm, value fn) : vm_(vm), holder_(&vm, fn) {}

function_less::~function_less() = default;

bool function_less::operator()(value a, value b) const {
  const value args[2] = {a, b};
  value r = call_function(vm_.global_scope(), holder_.get(), 2, args);
  return is_int(r) && int_of(r) < 0;
}

}  // namespace nlv
