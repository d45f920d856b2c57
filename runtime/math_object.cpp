// The Math object: an Object of the Math record bound as "Math"
// in the root scope, carrying the mathematical functions as native methods
// and the eight constants as constant members (a write raises error 16
// "Attempt to set a read-only property %V"; other members can be added).
#include <cmath>

#include "engine/binding_kit.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/registration.h"
#include "engine/object.h"
#include "engine/resolve.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"

namespace nlv {

namespace {

using rt::native_args;

const double log2_factor = 1.0 / std::log(2.0);

// A number argument as a double, else error 5 (native_args::number names
// "float" in error 6).
double number_arg(VM& vm, value v) {
  if (is_int(v)) return int_of(v);
  if (is_float(v)) return float_of(v);
  vm.throw_wrong_type(v);
}

// A number cell as a double, for the quick ways: false when it is neither
// a Float nor an Integer.
inline bool number_cell(value v, double* x) {
  if (is_float(v)) [[likely]] {
    *x = float_of(v);
    return true;
  }
  if (!is_int(v)) return false;
  *x = int_of(v);
  return true;
}

// The common call of a function of one number: one Float or Integer,
// told from the cells. False for any other call, which goes through the
// readers; they raise the errors.
inline bool one_number(const native_args& a, double* x) { return a.argc() == 1 && number_cell(a[0], x); }

template <double (*F)(double)>
[[gnu::noinline]] value unary_checked(VM& vm) {
  native_args a(vm);
  a.require(1, 1);
  return float_value(F(number_arg(vm, a[0])));
}
template <double (*F)(double)>
value unary(VM& vm) {
  native_args a(vm);
  if (double x; one_number(a, &x)) [[likely]]
    return float_value(F(x));
  return unary_checked<F>(vm);
}

// The common call of a function of two numbers, told from the cells as
// one_number tells one.
inline bool two_numbers(const native_args& a, double* x, double* y) {
  return a.argc() == 2 && number_cell(a[0], x) && number_cell(a[1], y);
}

template <double (*F)(double, double)>
[[gnu::noinline]] value binary_checked(VM& vm) {
  native_args a(vm);
  a.require(2, 2);
  return float_value(F(number_arg(vm, a[0]), number_arg(vm, a[1])));
}
template <double (*F)(double, double)>
value binary(VM& vm) {
  native_args a(vm);
  if (double x, y; two_numbers(a, &x, &y)) [[likely]]
    return float_value(F(x, y));
  return binary_checked<F>(vm);
}

double d_sin(double x) { return std::sin(x); }
double d_cos(double x) { return std::cos(x); }
double d_tan(double x) { return std::tan(x); }
double d_asin(double x) { return std::asin(x); }
double d_acos(double x) { return std::acos(x); }
double d_atan(double x) { return std::atan(x); }
double d_sqrt(double x) { return std::sqrt(x); }
double d_exp(double x) { return std::exp(x); }
double d_log(double x) { return std::log(x); }
double d_log2(double x) { return std::log(x) * log2_factor; }
double d_log10(double x) { return std::log10(x); }
double d_atan2(double y, double x) { return std::atan2(y, x); }
double d_pow(double x, double y) { return std::pow(x, y); }

// The magnitude of an Integer (the most negative stays as it is) or a Float.
value magnitude(value v) {
  if (is_int(v)) return int_value(int32_t(uint32_t(int_of(v)) * (int_of(v) < 0 ? uint32_t(-1) : 1u)));
  return float_value(std::fabs(float_of(v)));
}

[[gnu::noinline]] value math_abs_checked(VM& vm) {
  native_args a(vm);
  a.require(1, 1);
  value v = a[0];
  if (!is_int(v) && !is_float(v)) vm.throw_wrong_type(v);
  return magnitude(v);
}
// The common call, one number, told from the cells as unary's is.
value math_abs(VM& vm) {
  native_args a(vm);
  if (a.argc() == 1 && (is_int(a[0]) || is_float(a[0]))) [[likely]]
    return magnitude(a[0]);
  return math_abs_checked(vm);
}

// Truncation to 32 bits; out of range or NaN gives -2147483648.
value to_int32(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return int_value(INT32_MIN);
  return int_value(int32_t(d));
}

// ceil and floor: a whole Integer.
template <double (*F)(double)>
[[gnu::noinline]] value whole_checked(VM& vm) {
  native_args a(vm);
  a.require(1, 1);
  return to_int32(F(number_arg(vm, a[0])));
}
template <double (*F)(double)>
value whole(VM& vm) {
  native_args a(vm);
  if (double x; one_number(a, &x)) [[likely]]
    return to_int32(F(x));
  return whole_checked<F>(vm);
}

double d_ceil(double x) { return std::ceil(x); }
double d_floor(double x) { return std::floor(x); }

// Half away from zero to d places: scaled by 10^(d+1), moved 5 away from zero,
// cut to a whole tenth and scaled back, so scripts see the same digits
// everywhere.
value math_round(VM& vm) {
  native_args a(vm);
  a.require(1);
  double x = number_arg(vm, a[0]);
  int32_t d = a.argc() >= 2 && is_int(a[1]) ? int_of(a[1]) : 0;
  double t = std::pow(10.0, d + 1) * x;
  t = x >= 0 ? t + 5 : t - 5;
  t = t / 10;
  t = std::trunc(t);
  return float_value(t / std::pow(10.0, d));
}

native_method math_methods[] = {
    kit::method("abs", math_abs),
    kit::method("sin", unary<d_sin>),
    kit::method("cos", unary<d_cos>),
    kit::method("tan", unary<d_tan>),
    kit::method("asin", unary<d_asin>),
    kit::method("acos", unary<d_acos>),
    kit::method("atan", unary<d_atan>),
    kit::method("atan2", binary<d_atan2>),
    kit::method("sqrt", unary<d_sqrt>),
    kit::method("ceil", whole<d_ceil>),
    kit::method("floor", whole<d_floor>),
    kit::method("exp", unary<d_exp>),
    kit::method("log", unary<d_log>),
    kit::method("log2", unary<d_log2>),
    kit::method("log10", unary<d_log10>),
    kit::method("pow", binary<d_pow>),
    kit::method("round", math_round),
    {nullptr, nullptr, {}, nullptr},
};

const constant_entry math_constants[] = {
    {"E", nullptr, float_value(2.718281828459045)},
    {"LN2", nullptr, float_value(0.6931471805599453)},
    {"LN10", nullptr, float_value(2.302585092994046)},
    {"LOG2E", nullptr, float_value(1.4426950408889634)},
    {"LOG10E", nullptr, float_value(0.4342944819032518)},
    {"PI", nullptr, float_value(3.141592653589793)},
    {"SQRT1_2", nullptr, float_value(0.7071067811865476)},
    {"SQRT2", nullptr, float_value(1.4142135623730951)},
    {nullptr, nullptr, value{}},
};

}  // namespace

void install_math(VM& vm) {
  vm.push_checked(make_object(vm, undefined_value));
  object_of(vm.stack_top())->record = &math_dispatch;
  add_native_methods(vm, &vm.stack_top(), math_methods);
  add_constants(vm, &vm.stack_top(), math_constants);
  define_variable(vm, symbol_value_of("Math"), vm.stack_top());
  vm.drop(1);
}

}  // namespace nlv
