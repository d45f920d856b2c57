// Heap strings: constructors, GETRANGE, the reverse pattern search, and the
// hooks of the String record owned by the engine.
#include "engine/string_obj.h"

#include <cstring>

#include "core/char16.h"
#include "core/hash.h"
#include "core/utf8.h"
#include "engine/error.h"
#include "engine/heap_alloc.h"
#include "engine/record.h"
#include "engine/string_obj_alloc.h"
#include "engine/stream.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// The bytes of an n-byte String past its record word set to zero, the
// length's place among them. Strings are mostly short: for them the fill is
// a few stores of known size, not a call.
inline void zero_after_record(uint8_t* p, size_t n) {
  switch (n) {
    case 16: std::memset(p + 8, 0, 8); break;
    case 24: std::memset(p + 8, 0, 16); break;
    case 32: std::memset(p + 8, 0, 24); break;
    case 40: std::memset(p + 8, 0, 32); break;
    case 48: std::memset(p + 8, 0, 40); break;
    case 56: std::memset(p + 8, 0, 48); break;
    case 64: std::memset(p + 8, 0, 56); break;
    default: std::memset(p + 8, 0, n - 8); break;
  }
}

// A String whose units the caller writes, every one, before anything else
// may allocate, unless `zeroed` asks for them all 0.
[[gnu::always_inline]] inline string_object* allocate_string(VM& vm, int32_t length, bool zeroed = false) {
  if (length < 0 || length > max_string_length) vm.throw_out_of_memory();
  size_t n = string_footprint(length);
  // A fresh heap reference: its bits are the address.
  auto* p = reinterpret_cast<uint8_t*>(uintptr_t(allocate_unfilled(vm, n).bits));
  if (zeroed) zero_after_record(p, n);
  return start_string(p, n, length);
}

size_t string_size(value s) { return string_footprint(string_length(s)); }

value string_new(VM& vm, value) { return make_empty_string(vm); }

// s[k] reads the code unit at k; a key that is not an Integer reads nothing.
value string_get_item(VM& vm, value s, value key) {
  if (!is_int(key)) return undefined_value;
  int32_t k = int_of(key);
  if (k < 0 || k >= string_length(s)) vm.throw_error(error_index_out_of_bounds, key);
  return int_value(string_chars(s)[k]);
}

// s[k] = code changes the unit in place: Strings are otherwise immutable,
// and this is the one write the language offers on them.
void string_set_item(VM& vm, value s, value key, value v) {
  if (!is_int(key)) return;
  if (!is_int(v)) vm.throw_wrong_type(v);
  int32_t k = int_of(key);
  if (k < 0 || k >= string_length(s)) vm.throw_error(error_index_out_of_bounds, key);
  string_chars(s)[k] = char16_t(uint32_t(int_of(v)) & 0xFFFF);
}

}  // namespace

value string_length_getter(VM&, value s) { return is_string(s) ? int_value(string_length(s)) : undefined_value; }

value make_string(VM& vm, const char16_t* units, int32_t length) {
  if (!units) return heap_value(allocate_string(vm, length, true));
  string_object* s = allocate_string(vm, length);
  // The units lie outside the fresh String; most texts made are short, which
  // this copies without a call.
  copy_string_units(string_units(s), units, length);
  return heap_value(s);
}

value make_string_to_fill(VM& vm, int32_t length) { return heap_value(allocate_string(vm, length)); }

value make_empty_string(VM& vm) { return make_string(vm, nullptr, 0); }

value make_string_filled(VM& vm, char16_t unit, int32_t count) {
  string_object* s = allocate_string(vm, count);
  char16_t* units = string_units(s);
  for (int32_t i = 0; i < count; ++i) units[i] = unit;
  return heap_value(s);
}

value make_string_of_unit(VM& vm, char16_t unit) {
  string_object* s = allocate_string(vm, 1);
  string_units(s)[0] = unit;
  return heap_value(s);
}

value make_substring(VM& vm, value s, int32_t start, int32_t length) {
  int32_t n = string_length(s);
  if (start < 0) start = 0;
  if (start > n) start = n;
  if (length < 0) length = 0;
  if (length > n - start) length = n - start;
  // A short range is copied out before the allocation, which then need not
  // keep the String on the stack while it may move it.
  constexpr int32_t short_range = 8;
  if (length <= short_range) {
    char16_t units[short_range];
    std::memcpy(units, string_chars(s) + start, sizeof(char16_t) * size_t(length));
    string_object* sub = allocate_string(vm, length);
    std::memcpy(string_units(sub), units, sizeof(char16_t) * size_t(length));
    return heap_value(sub);
  }
  vm.check_stack(1);
  vm.push(s);
  string_object* sub = allocate_string(vm, length);
  s = vm.pop();
  std::memcpy(string_units(sub), string_chars(s) + start, sizeof(char16_t) * size_t(length));
  return heap_value(sub);
}

value string_range(VM& vm, value s, int32_t start, int32_t end) {
  int32_t n = string_length(s);
  if (start < 0) {
    start = n + start;
    if (start < 0) return undefined_value;
  }
  if (start > n) return undefined_value;
  if (end < 0) {
    end = n + end + 1;
    if (end < 0) end = 0;
  }
  if (end > n) end = n;
  if (end < start) std::swap(start, end);
  return make_substring(vm, s, start, end - start);
}

value make_string_from_chars(VM& vm, const char16_t* units, int32_t length) {
  if (units && vm.current_space->holds(units)) {
    tool::wstring copy(units, length);
    return make_string(vm, copy.c_str(), length);
  }
  return make_string(vm, units, length);
}

value make_string_from_utf8(VM& vm, const char* bytes, int32_t count) {
  return make_string_from_tool(vm, tool::utf8_to_wstring(bytes, count));
}

value make_string_from_wcs(VM& vm, const char16_t* text) {
  return make_string_from_chars(vm, text, tool::str_length(text));
}

value make_string_from_mbcs(VM& vm, const char* text) {
  return make_string_from_utf8(vm, text, text ? int32_t(std::strlen(text)) : 0);
}

value make_string_from_tool(VM& vm, const tool::wstring& text) {
  return make_string(vm, text.c_str(), text.length());
}

const char16_t* find_last_wchars(const char16_t* start, int32_t length, const char16_t* pattern) {
  if (!pattern[0]) return start;
  for (int32_t i = length - 1; i >= 0; --i) {
    const char16_t* p = start + i;
    if (*p != pattern[0]) continue;
    int32_t k = 1;
    while (pattern[k] && p[k] == pattern[k]) ++k;
    if (!pattern[k]) return p;
  }
  return nullptr;
}

bool string_print(VM&, value s, stream& out, uint8_t) {
  const char16_t* units = string_chars(s);
  return out.put('"') && out.put_chars(units, units + string_length(s)) && out.put('"');
}

uint32_t string_hash(value s) {
  return tool::hash(tool::slice<char16_t>(string_chars(s), string_length(s)));
}

constinit const dispatch string_dispatch = [] {
  dispatch d = record_with_defaults("String", &string_dispatch, string_size, default_scan);
  d.new_instance = string_new;
  d.print = string_print;
  d.hash = string_hash;
  d.get_property = get_property_through_class<&vm_state::string_class>;
  d.set_property = set_property_through_class<&vm_state::string_class>;
  d.get_item = string_get_item;
  d.set_item = string_set_item;
  return d;
}();

}  // namespace nlv
