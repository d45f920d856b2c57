// Binary and unary arithmetic on values that are not both integers, and
// string concatenation.
#include <array>
#include <cstring>

#include "engine/error.h"
#include "engine/interp_arith.h"
#include "engine/opcodes.h"
#include "engine/string_obj.h"
#include "engine/string_obj_alloc.h"
#include "engine/value_text.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// "00" to "99": the digits of an Integer are written two at a time, which
// halves the divisions.
constexpr std::array<char16_t, 200> digit_pairs = [] {
  std::array<char16_t, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[size_t(2 * i)] = char16_t(u'0' + i / 10);
    pairs[size_t(2 * i + 1)] = char16_t(u'0' + i % 10);
  }
  return pairs;
}();

uint32_t magnitude_of(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

// The units an Integer prints as: its digits and its sign. The bit length
// gives the digit count or one less (1233 / 4096 is just over log10(2)).
// Zero counts as one, which has as many digits; so does any even magnitude
// counted as the odd one after it, as no power of ten is odd.
int32_t integer_unit_count(int32_t v) {
  static constexpr uint32_t powers[] = {1,      10,      100,      1000,      10000,
                                        100000, 1000000, 10000000, 100000000, 1000000000};
  uint32_t odd = magnitude_of(v) | 1;
  int32_t bits = 32 - __builtin_clz(odd);
  int32_t digits = (bits * 1233) >> 12;
  digits += odd >= powers[digits];
  return digits + (v < 0);
}

// The units of an Integer, as it prints, written backwards up to `end`.
[[gnu::always_inline]] inline void write_integer_units(int32_t v, char16_t* end) {
  uint32_t magnitude = magnitude_of(v);
  while (magnitude >= 100) {
    end -= 2;
    std::memcpy(end, &digit_pairs[2 * (magnitude % 100)], 2 * sizeof(char16_t));
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    end -= 2;
    std::memcpy(end, &digit_pairs[2 * magnitude], 2 * sizeof(char16_t));
  } else {
    *--end = char16_t(u'0' + magnitude);
  }
  if (v < 0) *--end = u'-';
}

// A heap object with this record; false for every other value, an object
// reference too.
bool heap_record_is_direct(value v, const dispatch* record) {
  return is_heap_ref(v) && heap_record(v) == record;
}

// The units of S and the digits of N, in that order or the other, into a
// String made for them. The digits are written first, so that only the
// result is kept across the copy of a long text (a call).
[[gnu::always_inline]] inline value fill_with_integer(value result, value s, int32_t n, int32_t count,
                                                      bool string_first) {
  int32_t length = string_length(s);
  char16_t* out = string_chars(result);
  write_integer_units(n, string_first ? out + length + count : out + count);
  copy_string_units(string_first ? out : out + count, string_chars(s), length);
  return result;
}

// concatenate_integer when the space has no room: S is kept on the stack
// while the collection that makes it may move it.
[[gnu::noinline]] value concatenate_integer_collecting(VM& vm, value s, int32_t n, int32_t count,
                                                       bool string_first) {
  vm.push(s);
  value result = make_string_to_fill(vm, string_length(s) + count);
  s = vm.pop();
  return fill_with_integer(result, s, n, count, string_first);
}

// A String and an Integer, the commonest mixed sum, make the result in one
// allocation without a String for the number; the digits are written in
// their place in it. The common way calls nothing that returns, so that it
// keeps no registers for a call; each order has its own body, which keeps
// no flag for it either.
template <bool string_first>
value concatenate_integer(VM& vm, value s, int32_t n) {
  int32_t count = integer_unit_count(n);
  int32_t length = string_length(s);
  if (length > max_string_length - count) vm.throw_out_of_memory();
  vm.check_stack(1);
  value result = try_make_string_to_fill(vm, length + count);
  if (!value_is_set(result)) [[unlikely]]
    return concatenate_integer_collecting(vm, s, n, count, string_first);
  return fill_with_integer(result, s, n, count, string_first);
}

// The units of two Strings, one after the other, into a String made for them.
value join_units(value result, value first, value second) {
  int32_t n = string_length(first);
  copy_string_units(string_chars(result), string_chars(first), n);
  copy_string_units(string_chars(result) + n, string_chars(second), string_length(second));
  return result;
}

// concatenate when an operand is no String or the space has no room: both
// stay on the stack while anything allocates.
[[gnu::noinline]] value concatenate_converting(VM& vm, value left, value right) {
  vm.push(left);
  vm.push(right);
  if (!is_string(vm.sp[0])) {
    value s = to_string(vm, vm.sp[0]);
    vm.sp[0] = s;
  } else if (!is_string(vm.sp[1])) {
    value s = to_string(vm, vm.sp[1]);
    vm.sp[1] = s;
  }
  int64_t length = int64_t(string_length(vm.sp[1])) + string_length(vm.sp[0]);
  if (length > INT32_MAX / 2) vm.throw_out_of_memory();
  value made = make_string_to_fill(vm, int32_t(length));
  value result = join_units(made, vm.sp[1], vm.sp[0]);
  vm.drop(2);
  return result;
}

// L's units followed by R's; the operands that are not Strings are converted
// first. Two Strings are joined without keeping them when the space has
// room, on a way that calls nothing that returns.
[[gnu::noinline]] value concatenate(VM& vm, value left, value right) {
  if (is_int(right)) return concatenate_integer<true>(vm, left, int_of(right));
  if (is_int(left)) return concatenate_integer<false>(vm, right, int_of(left));
  vm.check_stack(2);
  if (heap_record_is_direct(left, &string_dispatch) && heap_record_is_direct(right, &string_dispatch)) {
    int64_t length = int64_t(string_length(left)) + string_length(right);
    if (length > max_string_length) vm.throw_out_of_memory();
    value result = try_make_string_to_fill(vm, int32_t(length));
    if (value_is_set(result)) [[likely]]
      return join_units(result, left, right);
  }
  return concatenate_converting(vm, left, right);
}

value integer_arithmetic(VM& vm, int op, int32_t a, int32_t b) {
  switch (op) {
    case op_ADD: return int_value(int_add(a, b));
    case op_SUB: return int_value(int_sub(a, b));
    case op_MUL: return int_value(int_mul(a, b));
    case op_DIV:
      if (b == 0) vm.throw_error(error_division_by_zero);
      return int_value(int_div(a, b));
    case op_REM:
      if (b == 0) vm.throw_error(error_division_by_zero);
      return int_value(int_rem(a, b));
    case op_BAND: return int_value(a & b);
    case op_BOR: return int_value(a | b);
    case op_XOR: return int_value(a ^ b);
    case op_SHL:
    case op_USHL: return int_value(int_shl(a, b));
    case op_SHR: return int_value(int_shr(a, b));
    case op_USHR: return int_value(int_ushr(a, b));
    default: vm.throw_bad_opcode(op);
  }
}

double number_value(value v) { return is_int(v) ? double(int_of(v)) : float_of(v); }

// Numbers that are not both Integers, and the wrong types.
[[gnu::noinline]] value number_arithmetic(VM& vm, int op, value left, value right) {
  if (is_int(left) && is_int(right)) return integer_arithmetic(vm, op, int_of(left), int_of(right));
  if (!is_number(left)) vm.throw_wrong_type(left);
  if (!is_number(right)) vm.throw_wrong_type(right);
  double a = number_value(left), b = number_value(right);
  switch (op) {
    case op_ADD: return float_value(a + b);
    case op_SUB: return float_value(a - b);
    case op_MUL: return float_value(a * b);
    case op_DIV:
      if (b == 0.0) vm.throw_error(error_division_by_zero);
      return float_value(a / b);
    default: vm.throw_wrong_type(left);
  }
}

// A sum with an object reference, which may stand for a String: the test
// of each operand through its reference's table.
[[gnu::noinline]] value add_with_reference(VM& vm, value left, value right) {
  if (is_string(left) || is_string(right)) return concatenate(vm, left, right);
  return number_arithmetic(vm, op_ADD, left, right);
}

}  // namespace

// Only picks the way, with one test of each operand for a String on the
// heap: each way is a tail call, so that no registers are saved here.
value VM::arithmetic(int op, value left, value right) {
  if (op == op_ADD) {
    if (heap_record_is_direct(left, &string_dispatch) || heap_record_is_direct(right, &string_dispatch))
      return concatenate(*this, left, right);
    if (is_object_ref(left) || is_object_ref(right)) return add_with_reference(*this, left, right);
  }
  return number_arithmetic(*this, op, left, right);
}

value VM::unary_op(int op, value v) {
  if (is_int(v)) {
    int32_t i = int_of(v);
    switch (op) {
      case op_NEG: return int_value(int_sub(0, i));
      case op_INC: return int_value(int_add(i, 1));
      case op_DEC: return int_value(int_sub(i, 1));
      case op_BNOT: return int_value(~i);
      default: break;
    }
  } else if (is_float(v)) {
    double d = float_of(v);
    switch (op) {
      case op_NEG: return float_value(-d);
      case op_INC: return float_value(d + 1);
      case op_DEC: return float_value(d - 1);
      default: break;
    }
  }
  throw_wrong_type(v);
}

}  // namespace nlv
