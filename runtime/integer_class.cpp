// The Integer class: methods and constants installed on the
// `Integer` Type object. The Integer record's hooks (item bits, enumeration,
// printing, hashing) are the engine's (engine/builtin_records.cpp).
#include <cstdio>

#include "engine/binding_kit.h"
#include "engine/convert.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/registration.h"
#include "engine/string_obj.h"
#include "engine/vector.h"
#include "engine/vm.h"
#include "runtime/number_minmax.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"

namespace nlv {

namespace {

using rt::native_args;

int32_t integer_self(VM& vm, const native_args& a) {
  if (!is_int(a.self())) vm.throw_wrong_type_expected(a.self(), "Integer");
  return int_of(a.self());
}

value integer_to_float(VM& vm) {
  native_args a(vm);
  return float_value(double(integer_self(vm, a)));
}

// Radix 8, 10 or 16; negative numbers in radix 8 and 16 print their 32-bit
// two's complement; any other radix gives undefined.
value integer_to_string(VM& vm) {
  native_args a(vm);
  int32_t n = integer_self(vm, a);
  int32_t radix = a.integer(0, 10);
  char buf[24];
  switch (radix) {
    case 8: std::snprintf(buf, sizeof buf, "%o", uint32_t(n)); break;
    case 10: std::snprintf(buf, sizeof buf, "%d", n); break;
    case 16: std::snprintf(buf, sizeof buf, "%x", uint32_t(n)); break;
    default: return undefined_value;
  }
  return make_string_from_utf8(vm, buf, int32_t(std::char_traits<char>::length(buf)));
}

value integer_is_finite(VM& vm) {
  native_args a(vm);
  integer_self(vm, a);
  return true_value;
}

value integer_is_nan(VM& vm) {
  native_args a(vm);
  integer_self(vm, a);
  return false_value;
}

value integer_min(VM& vm) { return rt::integer_extreme(vm, false); }
value integer_max(VM& vm) { return rt::integer_extreme(vm, true); }

// n.limit(lo, hi): both counted before either is read.
value integer_limit(VM& vm) {
  native_args a(vm);
  int32_t n = integer_self(vm, a);
  a.require(2);
  int32_t lo = a.integer(0), hi = a.integer(1);
  if (hi < lo) return undefined_value;
  return int_value(n < lo ? lo : n > hi ? hi : n);
}

native_method integer_methods[] = {
    kit::method("toFloat", integer_to_float),
    kit::method("toString", integer_to_string),
    kit::method("isFinite", integer_is_finite),
    kit::method("isNaN", integer_is_nan),
    kit::method("min", integer_min),
    kit::method("max", integer_max),
    kit::method("limit", integer_limit),
    {nullptr, nullptr, {}, nullptr},
};

const constant_entry integer_constants[] = {
    {"MAX", nullptr, int_value(INT32_MAX)},
    {"MIN", nullptr, int_value(INT32_MIN)},
    {nullptr, nullptr, value{}},
};

}  // namespace

void install_integer_class(VM& vm) {
  vm.integer_class = define_type_object(vm.root_scope(), "Integer", &integer_dispatch);
  add_native_methods(vm, &vm.integer_class, integer_methods);
  add_constants(vm, &vm.integer_class, integer_constants);
}

}  // namespace nlv
