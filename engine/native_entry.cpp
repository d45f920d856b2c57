// The entries through which native code calls script functions, and the
// helpers with which natives read their arguments.
#include "engine/native_entry.h"

#include "engine/call.h"
#include "engine/error.h"
#include "engine/opcodes.h"
#include "engine/try.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Pushes the three leading cells and the arguments, runs the call and
// answers register 0; an error puts the VM back as it was and goes on.
// The argument area of the native that called in is put back too: the
// native goes on reading its own cells, and its call's clean-up drops them
// by that area.
// The part of an entry inside its native level and try node.
template <class Source>
value run_entered(VM& vm, try_scope& node, value first, value second, value third,
                  const Source& args, bool method) {
  value* saved_arg_pointer = vm.arg_pointer;
  int32_t saved_arg_count = vm.arg_count;
  try {
    int argc = args.count();
    vm.check_stack(size_t(argc) + 3);
    // A method that is a script closure needs no resolution: its cells are
    // laid out here as send_setup lays them out, and it is called as a
    // function is.
    bool resolve = method && !(is_closure(second) && !is_undefined_or_null(first));
    if (method && !resolve) {
      vm.push(second);
      vm.push(first);
      vm.push(method_next_class(third));
    } else {
      vm.push(first);
      vm.push(second);
      vm.push(third);
    }
    for (int i = 0; i < argc; ++i) vm.push(args.get(i));
    bool done = resolve ? send_setup(vm, argc + 2, &native_entry_frame_kind)
                        : !enter_native_plain_call(vm, argc + 2) && call_setup(vm, argc + 2, &native_entry_frame_kind);
    // Only a try body ends with EH_POP; met at this level the code is damaged.
    if (!done && !vm.execute()) vm.throw_bad_opcode(op_EH_POP);
  } catch (...) {
    node.restore();
    vm.arg_pointer = saved_arg_pointer;
    vm.arg_count = saved_arg_count;
    throw;
  }
  vm.arg_pointer = saved_arg_pointer;
  vm.arg_count = saved_arg_count;
  return vm.registers[0];
}

template <class Source>
value enter(VM& vm, value first, value second, value third, const Source& args, bool method) {
  native_level level(vm);
  try_scope node(vm);
  return run_entered(vm, node, first, second, third, args, method);
}

class argv_source final : public vargs {
 public:
  argv_source(int n, const value* v) : n_(n), v_(v) {}
  int count() const override { return n_; }
  value get(int i) const override { return v_[i]; }

 private:
  int n_;
  const value* v_;
};

// The arguments of a repeated call, read without a virtual call: a sort's
// comparator is called some million times.
struct argv_span {
  int n;
  const value* v;
  int count() const { return n; }
  value get(int i) const { return v[i]; }
};

}  // namespace

value VM::call_with_argv(value self, value fn, int argc, const value* argv) {
  if (self == null_value) self = global_scope_rec.ns;
  return enter(*this, self, fn, self, argv_source(argc, argv), true);
}

value VM::call_with_args(value receiver, value method, value lookup, int argc, const value* argv) {
  return enter(*this, receiver, method, lookup, argv_source(argc, argv), true);
}

value VM::call_this_with_args(value self, value fn, int argc, const value* argv) {
  return enter(*this, self, fn, self, argv_source(argc, argv), true);
}

value VM::call_with_vargs(scope& s, value fn, const vargs& args) {
  return enter(*s.vm, fn, s.ns, s.ns, args, false);
}

value VM::run_call(int argc) {
  native_level level(*this);
  if (!send_setup(*this, argc, &native_entry_frame_kind)) execute();
  return registers[0];
}

value scope_call_this(scope& s, value self, value fn, int argc, const value* argv) {
  return s.vm->call_this_with_args(self, fn, argc, argv);
}

value scope_call(scope& s, value fn, int argc, const value* argv) {
  return VM::call_with_vargs(s, fn, argv_source(argc, argv));
}

value call_function(scope& s, value fn, int argc, const value* argv) {
  return scope_call(s, fn, argc, argv);
}

value call_function(scope& s, value fn, std::initializer_list<value> args) {
  return scope_call(s, fn, int(args.size()), args.begin());
}

repeated_call::repeated_call(VM& vm) : vm_(vm), level_(vm), node_(vm) {}

value repeated_call::operator()(value fn, int argc, const value* argv) {
  value ns = vm_.global_scope().ns;
  return run_entered(vm_, node_, fn, ns, ns, argv_span{argc, argv}, false);
}

function_less::function_less(VM& vm, value fn) : vm_(vm), holder_(&vm, fn) {}

function_less::~function_less() = default;

bool function_less::operator()(value a, value b) const {
  const value args[2] = {a, b};
  value r = call_function(vm_.global_scope(), holder_.get(), 2, args);
  return is_int(r) && int_of(r) < 0;
}

}  // namespace nlv
