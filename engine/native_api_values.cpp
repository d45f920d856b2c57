// The native API's value slots: type tests, readers and makers. Tests and
// readers never raise; they answer false for the wrong kind and for the
// zero value.
#include <climits>

#include "core/char16.h"
#include "engine/bytes.h"
#include "engine/dispatch.h"
#include "engine/error.h"
#include "engine/member_access.h"
#include "engine/native_api_slots.h"
#include "engine/native_class.h"
#include "engine/stream_string.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace nolvek {

namespace {

constexpr nlv::value v_of(value_t v) { return nlv::value{v}; }

// A length from native code that no heap object can have.
int32_t checked_length(nlv::VM& vm, uint32_t length) {
  // Heap lengths are signed 32-bit, so 0x80000000 would turn negative in the cast below; it is
  // raised as out of memory instead.
  if (length > uint32_t(INT32_MAX)) vm.throw_out_of_memory();
  return int32_t(length);
}

}  // namespace

bool is_int(value_t v) { return nlv::is_int(v_of(v)); }
bool is_float(value_t v) { return nlv::is_float(v_of(v)); }
bool is_symbol(value_t v) { return nlv::is_symbol(v_of(v)); }
bool is_string(value_t v) { return nlv::is_string(v_of(v)); }
bool is_array(value_t v) { return nlv::is_array(v_of(v)); }
bool is_object(value_t v) { return nlv::is_object(v_of(v)); }
bool is_native_object(value_t v) { return nlv::is_native_object(v_of(v)); }
bool is_function(value_t v) { return nlv::is_function(v_of(v)); }
bool is_native_function(value_t v) { return nlv::is_native_function(v_of(v)); }
bool is_instance_of(value_t obj, value_t cls) {
  // With a null VM, instance_of knows a Type object by its record's name and answers false where
  // it would otherwise throw, which keeps this test from raising. The zero value is turned away
  // before its class is looked up.
  return obj != 0 && nlv::instance_of(nullptr, v_of(obj), v_of(cls));
}
bool is_undefined(value_t v) { return v_of(v) == nlv::undefined_value; }
bool is_nothing(value_t v) { return v_of(v) == nlv::nothing_value; }
bool is_null(value_t v) { return v_of(v) == nlv::null_value; }
bool is_true(value_t v) { return v_of(v) == nlv::true_value; }
bool is_false(value_t v) { return v_of(v) == nlv::false_value; }
bool is_class(nolvek_vm* vm, value_t v) { return nlv::is_type_object(*vm, v_of(v)); }
bool is_error(value_t v) { return nlv::is_error(v_of(v)); }
bool is_bytes(value_t v) { return nlv::is_bytes(v_of(v)); }

// On failure *out keeps its old content, so callers must look at the answer before using it. A
// float is refused, even a whole one such as 2.0.
bool get_int_value(value_t v, int* out) {
  if (!out || !nlv::is_int(v_of(v))) return false;
  *out = nlv::int_of(v_of(v));
  return true;
}

bool get_float_value(value_t v, double* out) {
  if (!out || !nlv::is_number(v_of(v))) return false;
  *out = nlv::is_int(v_of(v)) ? double(nlv::int_of(v_of(v))) : nlv::float_of(v_of(v));
  return true;
}

bool get_bool_value(value_t v, bool* out) {
  // There is no truth conversion: the int 1 is refused, and only the two bool values pass.
  if (!out || !nlv::is_bool(v_of(v))) return false;
  *out = v_of(v) == nlv::true_value;
  return true;
}

bool get_symbol_value(value_t v, const char** out) {
  if (!out || !nlv::is_symbol(v_of(v))) return false;
  *out = nlv::symbol_name(nlv::symbol_id_of(v_of(v)));
  // This reader can write *out and still answer false: a symbol whose id has no name leaves null
  // there.
  return *out != nullptr;
}

bool get_string_value(value_t v, const char16_t** chars, uint32_t* length) {
  if (!nlv::is_string(v_of(v))) return false;
  // Either out pointer may be null, so a caller can ask for the length alone, or use the call as a
  // plain type test.
  if (chars) *chars = nlv::string_chars(v_of(v));
  if (length) *length = uint32_t(nlv::string_length(v_of(v)));
  return true;
}

bool get_bytes(value_t v, const unsigned char** data, uint32_t* length) {
  if (!nlv::is_bytes(v_of(v))) return false;
  if (data) *data = nlv::bytes_data(v_of(v));
  if (length) *length = uint32_t(nlv::bytes_length(v_of(v)));
  return true;
}

value_t nothing_value() { return nlv::nothing_value.bits; }
value_t undefined_value() { return nlv::undefined_value.bits; }
value_t null_value() { return nlv::null_value.bits; }
// Mapped to exactly 1 or 0 before the engine's maker sees it.
value_t bool_value(bool b) { return nlv::bool_value(b ? 1 : 0).bits; }
value_t int_value(int i) { return nlv::int_value(i).bits; }
value_t float_value(double d) { return nlv::float_value(d).bits; }

value_t string_value(nolvek_vm* vm, const char16_t* text, uint32_t length) {
  if (!text) return nlv::make_string(*vm, u"", 0).bits;
  // With u"abc", length 0 measures 3 characters and length 2 takes only the first two. An explicit
  // length goes through the limit check and may span zero characters.
  int32_t n = length == 0 ? tool::str_length(text) : checked_length(*vm, length);
  return nlv::make_string(*vm, text, n).bits;
}

// A null name is interned as the empty name, so this never passes null on.
value_t symbol_value(const char* name) { return nlv::symbol_value_of(name ? name : "").bits; }

value_t bytes_value(nolvek_vm* vm, const unsigned char* data, uint32_t length) {
  // Unlike in string_value, a length of 0 is taken literally here, since bytes have no terminator
  // to measure by.
  return nlv::make_bytes(*vm, data, checked_length(*vm, length)).bits;
}

value_t to_string(nolvek_vm* vm, value_t v) {
  nlv::value x = v_of(v);
  // A string is handed back as the same value, with nothing allocated.
  if (nlv::is_string(x)) return v;
  if (nlv::is_symbol(x)) {
    const char* name = nlv::symbol_name_chars(x);
    // The stored name length is passed along, so the text is not measured again. Symbols are
    // handled before the general path, which prints the value into a stream and makes a string of
    // what was written.
    return nlv::make_string_from_utf8(*vm, name, nlv::symbol_name_length(x)).bits;
  }
  nlv::string_stream text;
  nlv::print_value(*vm, x, text);
  return text.to_string_value(*vm).bits;
}

}  // namespace nolvek
