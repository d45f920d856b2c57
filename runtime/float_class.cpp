// The Float class: methods and constants installed on the
// `Float` Type object.
#include <cmath>

#include "engine/binding_kit.h"
#include "engine/convert.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/registration.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "runtime/number_minmax.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"

namespace nlv {

namespace {

using rt::native_args;

// The receiver check shared by the conversions and tests below: a receiver that is not a Float
// throws before float_of reads it.
double float_self(VM& vm, const native_args& a) {
  if (!is_float(a.self())) vm.throw_wrong_type_expected(a.self(), "Float");
  return float_of(a.self());
}

value float_to_float(VM& vm) {
  native_args a(vm);
  // Called for its type check alone; the receiver itself is the answer, so no new value is made.
  float_self(vm, a);
  return a.self();
}

value float_to_integer(VM& vm) {
  native_args a(vm);
  return int_value(float_to_int(float_self(vm, a)));
}

// "%f" with trailing zeros removed down to one digit after the point.
value float_to_string(VM& vm) {
  native_args a(vm);
  // Room for the longest "%f" text of a double: a sign, 309 digits, the point, six decimals and
  // the closing zero make 318 bytes.
  char buf[352];
  format_float(buf, sizeof buf, float_self(vm, a));
  return make_string_from_utf8(vm, buf, int32_t(std::char_traits<char>::length(buf)));
}

// False for both infinities and for NaN, so a false answer here does not imply that isNaN is true.
value float_is_finite(VM& vm) {
  native_args a(vm);
  return bool_value(std::isfinite(float_self(vm, a)));
}

value float_is_nan(VM& vm) {
  native_args a(vm);
  return bool_value(std::isnan(float_self(vm, a)));
}

// Both share one routine, where the flag picks the larger (true) or the smaller value; float_self
// is not called on this path.
value float_min(VM& vm) { return rt::float_extreme(vm, false); }
value float_max(VM& vm) { return rt::float_extreme(vm, true); }

// The row of nulls marks the end of the table, so new methods go above it.
native_method float_methods[] = {
    kit::method("toFloat", float_to_float),
    kit::method("toInteger", float_to_integer),
    kit::method("toString", float_to_string),
    kit::method("isFinite", float_is_finite),
    kit::method("isNaN", float_is_nan),
    kit::method("min", float_min),
    kit::method("max", float_max),
    {nullptr, nullptr, {}, nullptr},
};

// The single-precision limits, held as doubles.
const constant_entry float_constants[] = {
    {"MAX", nullptr, float_value(3.4028234663852886e+38)},
    {"MIN", nullptr, float_value(1.1754943508222875e-38)},
    {nullptr, nullptr, value{}},
};

}  // namespace

// The Type object has to be stored in vm.float_class first, because both add calls take the
// address of that field.
void install_float_class(VM& vm) {
  vm.float_class = define_type_object(vm.root_scope(), "Float", &float_dispatch);
  add_native_methods(vm, &vm.float_class, float_methods);
  add_constants(vm, &vm.float_class, float_constants);
}

}  // namespace nlv
