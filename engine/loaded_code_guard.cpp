// The checks of the loaded-code guard.
#include "engine/loaded_code_guard.h"

#include "engine/instruction.h"
#include "engine/objects.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// The cells the running code may read: down to its frame, and inside an
// open try body of this frame down to where the body started.
size_t readable_cells(const VM& vm, const value* sp) {
  const value* floor = vm.fp;
  if (vm.try_chain && vm.try_chain->saved_sp < floor) floor = vm.try_chain->saved_sp;
  return sp <= floor ? size_t(floor - sp) : 0;
}

// A try body still open in the innermost frame would outlive it.
bool may_leave_frame(const VM& vm) { return !vm.try_chain || vm.try_chain->saved_fp > vm.fp; }

// Whether `target` is the instruction after a BC_S_CALL of the running
// code (which is a Bytes payload).
bool is_return_point(const uint8_t* code, value target) {
  if (!code || !is_int(target)) return false;
  int32_t length = reinterpret_cast<const bytes_object*>(code)[-1].length, wanted = int_of(target);
  if (wanted < 3 || wanted >= length) return false;
  int32_t pos = 0;
  while (pos < wanted - 3) {
    int32_t size = instruction_size(code, length, pos, original_opcode(code[pos]));
    if (!size) return false;
    pos += size;
  }
  return pos == wanted - 3 && original_opcode(code[pos]) == op_BC_S_CALL;
}

}  // namespace

bool loaded_instruction_ok(VM& vm, const uint8_t* at, const value* sp, value acc) {
  size_t cells = readable_cells(vm, sp);
  switch (stack_use_of(*at)) {
    case stack_use::none:
      return true;
    case stack_use::one:
      return cells >= 1;
    case stack_use::two:
      return cells >= 2;
    case stack_use::call:
      return cells >= size_t(byte_operand(at)) + 1;
    case stack_use::pushed_call:
      return cells >= size_t(byte_operand(at + 1));
    case stack_use::variable_call:
      return cells >= size_t(byte_operand(at + 4));
    case stack_use::word_count:
      return cells >= word_operand(at);
    case stack_use::byte_count:
      return cells >= byte_operand(at);
    case stack_use::vector:
      // Not an Integer, or a negative one: NEWVECTOR raises its own error.
      return !is_int(acc) || int_of(acc) < 0 || cells >= size_t(int_of(acc));
    case stack_use::leave:
      return may_leave_frame(vm);
    case stack_use::one_then_leave:
      return cells >= 1 && may_leave_frame(vm);
    case stack_use::subroutine_return:
      return cells >= 1 && is_return_point(vm.code_start, *sp);
  }
  return false;
}

}  // namespace nlv
