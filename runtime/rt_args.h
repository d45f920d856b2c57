// Small helpers the runtime natives share: reading the script arguments of
// the running native call, and the receiver tests the classes share.
//
// A native's cells (engine/call.h): cell 0 the callee, 1 `this`, 2 `!next`,
// 3 and up the script arguments. The cells live on the operand stack, which
// the collector keeps up to date, so a native re-reads them after anything
// that may collect instead of keeping copies in locals.
#pragma once

#include "engine/dispatch.h"
#include "engine/error.h"
#include "engine/native_class.h"
#include "engine/vm.h"

namespace nlv::rt {

// The argument area of the running native, kept by the native itself: calls
// into script code change the VM's own fields, the cells do not move.
struct native_args {
  value* cells;
  int32_t count;  // index of the last cell (2 + script arguments)
  explicit native_args(VM& vm) : cells(vm.arg_pointer), count(vm.arg_count) {}
  int argc() const { return count - 2; }
  value self() const { return count >= 1 ? cells[-1] : nothing_value; }
  value& self_cell() { return cells[-1]; }
  value callee() const { return cells[0]; }
  // Script argument i (0-based); nothing when not passed.
  value operator[](int i) const { return i + 3 <= count ? cells[-(i + 3)] : nothing_value; }
  value& cell(int i) { return cells[-(i + 3)]; }
  // The cell above the callee: the new instance a constructor call returns.
  value& result_cell() { return cells[1]; }
};

inline bool is_array_value(value v) { return is_array(v); }

// The receiver of a property of a native class: refused unless it is an
// instance of the record's class (or of a class derived from it), with the
// error parse_args' `V=` gives a method's `this` (error 6 naming the class),
// so a getter or setter never reads another class's data word.
inline value property_receiver(VM& vm, value v, const dispatch* record) {
  if (!record_derives_from(value_class_of(v), record)) vm.throw_wrong_type_expected(v, record->name);
  return v;
}

}  // namespace nlv::rt
