// The argument reader of the engine's and the runtime's own natives (value
// f(VM&), engine/function.h): the running native call's cells, and checked
// readers that raise the argument errors themselves, so a native states what
// it takes and never writes a type test.
//
// A native's cells (engine/call.h): cell 0 the callee, 1 `this`, 2 `!next`,
// 3 and up the script arguments. The cells live on the operand stack, which
// the collector keeps up to date, so a native re-reads them after anything
// that may collect instead of keeping copies in locals; the units a string
// reader answers are valid only until the next allocation.
//
// The readers take the script position (0 is the first argument). A required
// reader of an argument that was not passed raises error 4 naming the
// callee; the forms with a fallback answer it then. A passed value of
// another kind is refused by every form:
//   require(n)          at least n arguments          else error 4
//   require(n, max)     and at most max               else error 3
//   integer(i)          integers                      else error 6 "integer"
//   number(i)           integers converted, floats    else error 6 "float"
//   string(i)           a String's units and length   else error 5
//   symbol(i)           the symbol's number           else error 6 "symbol"
//   boolean(i, b)       false only for the value false (never refused)
//   any(i)              any value
//   function(i)         a script or native function   else error 6 "Function"
//   instance(i, record) a value whose class is the record's or derives
//                       from it                       else error 6 naming it
// The receiver:
//   self_as(record)     as instance(), for `this`
//   self_string()       `this` as a String            else error 5
//   self_native(record) the data word of a native object whose record (or
//                       a native base of it) has the record as base kind;
//                       else error 6 naming it, so no word is read from
//                       anything else
// Arguments beyond those a native reads are ignored.
#pragma once

#include <cstdint>

#include "engine/convert.h"
#include "engine/dispatch.h"
#include "engine/native_class.h"
#include "engine/string_obj.h"
#include "engine/vm.h"

namespace nlv {

// A String's units (until the next allocation) and their count.
struct string_span {
  const char16_t* units;
  int32_t length;
};

// v itself when its class is the record's or derives from it; else error 6
// naming the record, so no native reads another class's data word.
inline value checked_instance(VM& vm, value v, const dispatch* record) {
  if (!record_derives_from(value_class_of(v), record)) [[unlikely]]
    vm.throw_wrong_type_expected(v, record->name);
  return v;
}

class native_args {
 public:
  explicit native_args(VM& vm) : cells(vm.arg_pointer), count(vm.arg_count), vm_(vm) {}

  value* cells;
  int32_t count;  // index of the last cell (2 + script arguments)

  int argc() const { return count - 2; }
  bool has(int i) const { return i < argc(); }
  value self() const { return count >= 1 ? cells[-1] : nothing_value; }
  value& self_cell() { return cells[-1]; }
  value callee() const { return cells[0]; }
  // Script argument i, unchecked; nothing when not passed.
  value operator[](int i) const { return i + 3 <= count ? cells[-(i + 3)] : nothing_value; }
  value& cell(int i) { return cells[-(i + 3)]; }
  // The cell above the callee: the new instance a constructor call returns.
  value& result_cell() { return cells[1]; }

  // ---- checked readers ----
  void require(int n) const {
    if (argc() < n) [[unlikely]] vm_.throw_wrong_arg_count(callee());
  }
  void require(int n, int max) const {
    require(n);
    if (argc() > max) [[unlikely]] vm_.throw_too_many_args(callee());
  }
  value any(int i) const { return present(i); }
  value function(int i) const {
    value v = present(i);
    if (!is_function(v) && !is_native_function(v)) [[unlikely]] vm_.throw_wrong_type_expected(v, "Function");
    return v;
  }
  int32_t integer(int i) const {
    value v = present(i);
    if (!is_int(v)) [[unlikely]] vm_.throw_wrong_type_expected(v, "integer");
    return int_of(v);
  }
  int32_t integer(int i, int32_t fallback) const { return has(i) ? integer(i) : fallback; }
  double number(int i) const {
    value v = present(i);
    if (!is_number(v)) [[unlikely]] vm_.throw_wrong_type_expected(v, "float");
    return number_of(v);
  }
  double number(int i, double fallback) const { return has(i) ? number(i) : fallback; }
  string_span string(int i) const { return units_of(present(i)); }
  string_span string(int i, string_span fallback) const { return has(i) ? string(i) : fallback; }
  uint32_t symbol(int i) const {
    value v = present(i);
    if (!is_symbol(v)) [[unlikely]] vm_.throw_wrong_type_expected(v, "symbol");
    return symbol_id_of(v);
  }
  uint32_t symbol(int i, uint32_t fallback) const { return has(i) ? symbol(i) : fallback; }
  bool boolean(int i, bool fallback) const { return has(i) ? cells[-(i + 3)] != false_value : fallback; }
  value instance(int i, const dispatch* record) const { return instance_of(present(i), record); }

  value self_as(const dispatch* record) const { return instance_of(self(), record); }
  string_span self_string() const { return units_of(self()); }
  void* self_native(const dispatch* record) const;

 private:
  value present(int i) const {
    if (!has(i)) [[unlikely]] vm_.throw_wrong_arg_count(callee());
    return cells[-(i + 3)];
  }
  string_span units_of(value v) const {
    if (!is_string(v)) [[unlikely]] vm_.throw_wrong_type(v);
    return {string_chars(v), string_length(v)};
  }
  value instance_of(value v, const dispatch* record) const { return checked_instance(vm_, v, record); }

  VM& vm_;
};

}  // namespace nlv
