// The binding layer's forwards that add defaults or conversions.
#include "engine/nolvek.h"

namespace nolvek {

// Turns the native API's success flags and out parameters into plain return values. Failed
// conversions give the caller's fallback or an empty string, and a failed call gives undefined.
// The nothing, undefined and null values are fetched on first use and kept in statics, so
// native_api() must be usable by then.
nolvek_value make_nothing() {
  static const nolvek_value v = native_api()->nothing_value();
  return v;
}

nolvek_value make_undefined() {
  static const nolvek_value v = native_api()->undefined_value();
  return v;
}

nolvek_value make_null() {
  static const nolvek_value v = native_api()->null_value();
  return v;
}

int value_to_int(nolvek_value v, int fallback) {
  int out;
  // The uninitialized out is read only after the API reports success.
  return native_api()->get_int_value(v, &out) ? out : fallback;
}

double value_to_float(nolvek_value v, double fallback) {
  double out;
  return native_api()->get_float_value(v, &out) ? out : fallback;
}

bool value_to_bool(nolvek_value v, bool fallback) {
  bool out;
  return native_api()->get_bool_value(v, &out) ? out : fallback;
}

tool::string value_symbol_name(nolvek_value v) {
  const char* name = nullptr;
  // A reported success with a null name also counts as no symbol.
  if (!native_api()->get_symbol_value(v, &name) || !name) return tool::string();
  return tool::string(name);
}

tool::wstring value_to_wstring(nolvek_value v) {
  const char16_t* chars = nullptr;
  uint32_t length = 0;
  if (!native_api()->get_string_value(v, &chars, &length)) return tool::wstring();
  return tool::wstring(chars, int(length));
}

nolvek_value make_string_here(const char16_t* text, uint32_t length) {
  // The VM comes from thread_vm(), so the result depends on the calling thread.
  return native_api()->string_value(thread_vm(), text, length);
}

nolvek_value make_bytes_here(const unsigned char* data, uint32_t length) {
  return native_api()->bytes_value(thread_vm(), data, length);
}

nolvek_value fetch_prop_by_name(nolvek_vm* vm, nolvek_value obj, const char* name) {
  return fetch_prop(vm, obj, make_symbol(name));
}

nolvek_value call_function(nolvek_vm* vm, nolvek_value self, nolvek_value fn,
                           const nolvek_value* argv, uint32_t argc) {
  nolvek_value result = 0;
  // Callers can't tell a failed call from a function that returned undefined.
  if (!native_api()->call(vm, self, fn, argv, argc, &result)) return make_undefined();
  return result;
}

}  // namespace nolvek
