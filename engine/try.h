// Try nodes: a saved register set on the native stack, linked as the
// innermost node of the VM's try chain for a try body or a native entry.
// An error unwinds to a node by restoring what it saved.
#pragma once

#include <cstdint>

#include "engine/vm.h"

namespace nlv {

// How many native levels of the interpreter (try bodies, and native code
// calling script code: natives, getters, setters, finalizers, comparators)
// may be open at once. Each costs native stack, and the bound keeps all of
// them within a 256 KB thread stack. It is a count, not a measure of the
// stack, so running out is the same "Stack overflow" on every host.
constexpr int max_native_depth = 200;

// Counts one native level while it is open; one more than max_native_depth
// raises the stack overflow instead.
class native_level {
 public:
  explicit native_level(VM& vm) : vm_(vm) {
    if (vm.native_depth >= max_native_depth) vm.throw_stack_overflow();
    ++vm.native_depth;
  }
  ~native_level() { --vm_.native_depth; }
  native_level(const native_level&) = delete;
  native_level& operator=(const native_level&) = delete;

 private:
  VM& vm_;
};

// Inline: every native entry into script code makes one.
class try_scope : public try_node {
 public:
  explicit try_scope(VM& vm) : try_node{} {
    this->vm = &vm;
    next = vm.try_chain;
    saved_root_namespace = vm.global_scope_rec.ns;
    saved_current_namespace = vm.current_ns;
    saved_sp = vm.sp;
    saved_fp = vm.fp;
    saved_environment = vm.environment;
    saved_code = vm.current_code;
    saved_ip_offset = vm.ip && vm.code_start ? uint32_t(vm.ip - vm.code_start) : 0;
    saved_arg_pointer_ = vm.arg_pointer;
    saved_arg_count_ = vm.arg_count;
    vm.try_chain = this;
  }
  // Unlinks the node when it is still the innermost one.
  ~try_scope() {
    if (vm->try_chain == this) vm->try_chain = next;
  }
  try_scope(const try_scope&) = delete;
  try_scope& operator=(const try_scope&) = delete;

  // Puts the registers back as they were when the node was made: the stack,
  // the frames, the environment, both namespaces, the code and the
  // instruction pointer, and the argument area of the running call.
  void restore();

 private:
  value* saved_arg_pointer_;
  int32_t saved_arg_count_;
};

// Runs a try body (EH_PUSH): the body starts at the VM's instruction
// pointer. Answers true when the call of a native-entry frame returned inside
// the body (the frame is left by its entry, engine/native_entry.h); false
// when the body ended (EH_POP) or an error was caught, in which case
// execution goes on at the handler with the error value in register 0. An
// event of code 0 passes every try body.
bool run_try_body(VM& vm, uint32_t handler_offset);

}  // namespace nlv
