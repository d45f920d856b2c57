// The number conversions that the value rules and the runtime library share.
#pragma once

#include <cstdint>

#include "engine/value.h"

namespace nlv {

// A Float for numbers and booleans and for Strings that start with a number;
// the Integer 0 for undefined and null; NaN for every other value.
value to_float(VM& vm, value v);
// An Integer: floats truncated (saturating), booleans 1 and 0, Strings
// parsed like strtol in base 0; 0 for every other value.
value to_integer(VM& vm, value v);

// The double of a number value (an Integer or a Float).
inline double number_of(value v) { return is_int(v) ? double(int_of(v)) : float_of(v); }

// The order of two numbers with at least one Float (-1, 0 or 1): Floats
// closer than float_tolerance are equal, and NaN is equal to everything.
constexpr double float_tolerance = 8.8e-16;
inline int float_order(double a, double b) {
  double d = a - b;
  return d < -float_tolerance ? -1 : d > float_tolerance ? 1 : 0;
}
// `float_order(a, b) REL 0` for the relation that holds for the orders
// below (Less), equal (Equal) and above (Greater): the relations < <= > >=
// each need one of float_order's two tests, NaN's answer (equal) included.
template <bool Less, bool Equal, bool Greater>
inline bool float_order_in(double a, double b) {
  double d = a - b;
  if constexpr (Less == Equal && Equal != Greater) {
    return Greater ? d > float_tolerance : !(d > float_tolerance);
  } else if constexpr (Greater == Equal && Equal != Less) {
    return Less ? d < -float_tolerance : !(d < -float_tolerance);
  } else {
    int order = float_order(a, b);
    return order < 0 ? Less : order > 0 ? Greater : Equal;
  }
}
// The same relation written as an operator: `float_order_is(<, a, b)`.
#define float_order_is(rel, a, b) \
  ::nlv::float_order_in<(-1 rel 0), (0 rel 0), (1 rel 0)>((a), (b))

// Every float-to-int conversion: truncates toward zero; NaN and values
// outside the 32-bit range give `fallback`.
inline int32_t float_to_int(double d, int32_t fallback = INT32_MIN) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return fallback;
  return int32_t(d);
}

}  // namespace nlv
