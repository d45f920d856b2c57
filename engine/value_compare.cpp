// Truth, equality and ordering of script values.
#include "engine/value_compare.h"

#include <array>
#include <cstring>

#include "core/wstr.h"
#include "engine/convert.h"
#include "engine/dispatch.h"
#include "engine/error.h"
#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/objects.h"
#include "engine/stream.h"
#include "engine/stream_string.h"
#include "engine/symbol.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv {

namespace {

int sign_of(int64_t d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

tool::slice<char16_t> string_text(value s) {
  auto* o = object_at<string_object>(s);
  return tool::slice<char16_t>(string_units(o), o->length);
}

bool same_text(tool::slice<char16_t> a, tool::slice<char16_t> b) {
  return a.length == b.length &&
         std::memcmp(a.start, b.start, sizeof(char16_t) * size_t(a.length)) == 0;
}

int compare_text(tool::slice<char16_t> a, tool::slice<char16_t> b) {
  int n = a.length < b.length ? a.length : b.length;
  for (int i = 0; i < n; ++i)
    if (a.start[i] != b.start[i]) return a.start[i] < b.start[i] ? -1 : 1;
  return sign_of(int64_t(a.length) - b.length);
}

// The text a value has when it is turned into a String: a Symbol's name,
// any other value as printed.
tool::wstring text_for_equality(VM& vm, value v) {
  if (is_symbol(v)) return text_of(v);
  string_stream out;
  print_value(vm, v, out);
  return out.text();
}

// A Symbol's name when it is plain ASCII, whose bytes are then its UTF-16
// units one for one; chars is null for any other name. Names never change,
// so the seeded ones (null, undefined, true, false, ...) are read once.
struct ascii_name {
  const char* chars;
  int length;
};

ascii_name read_ascii_name(uint32_t id) {
  const char* name = symbol_name(id);
  if (!name) return {"", 0};
  int n = 0;
  for (; name[n]; ++n)
    if (uint8_t(name[n]) >= 0x80) return {nullptr, 0};
  return {name, n};
}

ascii_name symbol_ascii_name(value sym) {
  static const std::array<ascii_name, sym_function + 1> seeded = [] {
    std::array<ascii_name, sym_function + 1> names{};
    for (uint32_t id = 0; id <= sym_function; ++id) names[id] = read_ascii_name(id);
    return names;
  }();
  uint32_t id = symbol_id_of(sym);
  return id <= sym_function ? seeded[id] : read_ascii_name(id);
}

// A String and another value are equal when the other's text is the
// String's; both stay on the stack while the other is printed.
bool string_equals(VM& vm, value s, value other) {
  if (int q = quick_string_equal(s, other); q >= 0) return q > 0;
  vm.push_checked(s);
  vm.push_checked(other);
  tool::wstring text = text_for_equality(vm, other);
  other = vm.pop();
  s = vm.pop();
  return same_text(string_text(s), text.as_slice());
}

template <typename T>
inline T load_units(const char16_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether n units (2 to 16) match: two loads from each end that may
// overlap in the middle, never a read past the last unit.
inline bool same_short_units(const char16_t* p, const char16_t* q, int32_t n) {
  if (n < 4)
    return ((load_units<uint32_t>(p) ^ load_units<uint32_t>(q)) |
            (load_units<uint32_t>(p + n - 2) ^ load_units<uint32_t>(q + n - 2))) == 0;
  uint64_t d = (load_units<uint64_t>(p) ^ load_units<uint64_t>(q)) |
               (load_units<uint64_t>(p + n - 4) ^ load_units<uint64_t>(q + n - 4));
  if (n > 8)
    d |= (load_units<uint64_t>(p + 4) ^ load_units<uint64_t>(q + 4)) |
         (load_units<uint64_t>(p + n - 8) ^ load_units<uint64_t>(q + n - 8));
  return d == 0;
}

}  // namespace

bool same_string_text(value a, value b) {
  string_object* x = object_at<string_object>(a);
  string_object* y = object_at<string_object>(b);
  int32_t n = x->length;
  if (n != y->length) return false;
  const char16_t* p = string_units(x);
  const char16_t* q = string_units(y);
  // A character against a one-unit literal is the compare scripts make most.
  if (n == 1) return p[0] == q[0];
  if (n > 16) return std::memcmp(p, q, sizeof(char16_t) * size_t(n)) == 0;
  // Short texts: a call to memcmp or a loop a unit at a time costs more.
  return n == 0 || same_short_units(p, q, n);
}

int quick_string_symbol_equal(value s, value sym) {
  ascii_name name = symbol_ascii_name(sym);
  if (!name.chars) return -1;
  tool::slice<char16_t> text = string_text(s);
  if (text.length != name.length) return 0;
  for (int i = 0; i < name.length; ++i)
    if (text.start[i] != char16_t(uint8_t(name.chars[i]))) return 0;
  return 1;
}

// An object is as true as what its valueOf answers: a valueOf that answers
// the object itself (the Object class's own) or a value that is not
// callable leaves it true, as does an object without one. A chain of
// valueOf answers that are objects again ends true after a few steps.
static bool object_truth(VM& vm, value v) {
  for (int depth = 0; depth < 8; ++depth) {
    if (is_symbol(v) || is_number(v) || is_string(v)) return vm.to_bool(v);
    if (!is_object(v) && !is_native_object(v)) return true;
    value fn = undefined_value;
    if (!get_property(vm, v, symbol_value(sym_valueOf), &fn)) return true;
    if (!is_function(fn) && !is_native_function(fn)) return true;
    value r = vm.call_this_with_args(v, fn, 0, nullptr);
    if (r == v) return true;
    v = r;
  }
  return true;
}

bool same_value_or_string(value a, value b) {
  if (a == b) return true;
  return is_string(a) && is_string(b) && same_string_text(a, b);
}

bool VM::to_bool(value v) {
  if (is_symbol(v)) return v != false_value && !is_undefined_or_null(v);
  if (is_int(v)) return int_of(v) != 0;
  if (is_float(v)) return float_of(v) != 0.0;
  if (is_string(v)) return object_at<string_object>(v)->length != 0;
  return object_truth(*this, v);
}

bool VM::loose_equal(value a, value b) {
  if (is_float(a) || is_float(b)) {
    return is_float(a) ? a == to_float(*this, b) : to_float(*this, a) == b;
  }
  if (is_int(a) || is_int(b)) {
    return is_int(a) ? a == to_integer(*this, b) : to_integer(*this, a) == b;
  }
  if (is_string(a)) return string_equals(*this, a, b);
  if (is_string(b)) return string_equals(*this, b, a);
  if (is_bool(a)) return a == bool_value(to_bool(b));
  if (is_bool(b)) return b == bool_value(to_bool(a));
  bool a_empty = a == undefined_value || a == null_value;
  bool b_empty = b == undefined_value || b == null_value;
  if (a_empty) return b_empty;
  if (b_empty) return false;
  if (is_array(a) && is_array(b)) return array_equal(*this, a, b);
  return nothing_to_undefined(a) == nothing_to_undefined(b);
}

int VM::compare(value a, value b, int mode) {
  if (is_float(a) || is_float(b)) {
    return float_order(number_of(to_float(*this, a)), number_of(to_float(*this, b)));
  }
  if (is_int(a) || is_int(b)) {
    return sign_of(int64_t(int_of(to_integer(*this, a))) - int_of(to_integer(*this, b)));
  }
  if (is_string(a) && is_string(b)) return compare_text(string_text(a), string_text(b));
  if (is_symbol(a) && is_symbol(b)) {
    int c = std::strcmp(symbol_name_chars(a), symbol_name_chars(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (is_array(a) && is_array(b)) return array_compare(*this, a, b, mode);
  if (mode == 1) return sign_of(int32_t(value_hash(a) - value_hash(b)));
  throw_error(error_wrong_type, a);
}

}  // namespace nlv
