// The String class: method table, set-up, and the methods that only cut,
// compare or copy units. Positions count UTF-16 code units. Units read from
// a String are re-read after anything that allocates, since a collection
// moves the String.
#include "runtime/string_class.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/char16.h"
#include "core/unicase.h"
#include "engine/binding_kit.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_args.h"
#include "engine/registration.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/value_text.h"
#include "engine/vm.h"
#include "runtime/script_printf.h"
#include "runtime/wide_text_stream.h"

namespace nlv {

namespace {

value self_arg(VM& vm) { return native_args(vm).self(); }

// The first position at or after `from` where the pattern occurs whole.
int32_t find_units(const char16_t* text, int32_t n, const char16_t* pat, int32_t m, int32_t from) {
  if (m == 0) return from <= n ? from : -1;
  const char16_t first = pat[0];
  for (int32_t i = from; i + m <= n; ++i) {
    const char16_t* hit = static_cast<const char16_t*>(
        std::char_traits<char16_t>::find(text + i, size_t(n - m - i + 1), first));
    if (!hit) return -1;
    i = int32_t(hit - text);
    if (std::char_traits<char16_t>::compare(hit + 1, pat + 1, size_t(m - 1)) == 0) return i;
  }
  return -1;
}

// The constructor answers a new String of `count` spaces and puts it in
// place of the object `new` made. No count below zero makes sense for a
// length, so it counts as none.
value string_this(VM& vm) {
  int32_t count = native_args(vm).integer(0, 0);
  value out = make_string_filled(vm, u' ', count > 0 ? count : 0);
  // Read after the allocation, which may have moved both cells.
  value self = self_arg(vm);
  value* constructed = vm.arg_pointer + 1;
  if (constructed < vm.stack_end && *constructed == self && !is_string(self)) *constructed = out;
  return out;
}

value string_to_string(VM& vm) { return native_args(vm).self_as(&string_dispatch); }

value string_to_symbol(VM& vm) {
  value self = native_args(vm).self_as(&string_dispatch);
  return symbol_value_of_wchars(string_chars(self), string_length(self));
}

// A start below zero counts from the end; undefined when it falls outside.
bool resolve_start(int32_t& start, int32_t n) {
  if (start > n) return false;
  if (start < 0) start += n;
  return start >= 0;
}

value string_substr(VM& vm) {
  native_args a(vm);
  int32_t n = a.self_string().length, start = a.integer(0), length = a.integer(1, -1);
  if (!resolve_start(start, n)) return undefined_value;
  if (length < 0 || length > n - start) length = n - start;
  return make_substring(vm, self_arg(vm), start, length);
}

value cut_substring(VM& vm, value s, int32_t start, int32_t end) {
  int32_t n = string_length(s);
  if (!resolve_start(start, n)) return undefined_value;
  if (end < 0) end = std::max<int64_t>(int64_t(n) + end + 1, 0);
  if (end > n) end = n;
  if (start > end) std::swap(start, end);
  return make_substring(vm, s, start, end - start);
}
[[gnu::noinline]] value substring_checked(VM& vm) {
  native_args a(vm);
  a.self_string();
  int32_t start = a.integer(0), end = a.integer(1, -1);
  return cut_substring(vm, a.self(), start, end);
}
// Told directly, as the unit readers below, when `this` is a String and
// both positions are given as Integers.
value string_substring(VM& vm) {
  native_args a(vm);
  if (a.argc() == 2 && is_string(a.self()) && is_int(a[0]) && is_int(a[1])) [[likely]]
    return cut_substring(vm, a.self(), int_of(a[0]), int_of(a[1]));
  return substring_checked(vm);
}

value string_starts_with(VM& vm) {
  native_args a(vm);
  auto [units, n] = a.self_string();
  auto [text, m] = a.string(0);
  a.integer(1, 0);
  if (m > n) return false_value;
  return bool_value(std::char_traits<char16_t>::compare(units, text, size_t(m)) == 0);
}

value string_ends_with(VM& vm) {
  native_args a(vm);
  auto [units, n] = a.self_string();
  auto [text, m] = a.string(0);
  a.integer(1, 0);
  if (m > n) return false_value;
  return bool_value(std::char_traits<char16_t>::compare(units + n - m, text, size_t(m)) == 0);
}

// The unit readers take a String and a position. Their common calls, with
// `this` a String and an Integer first argument, are told directly from the
// cells; every other call goes through the argument readers, which raise
// the errors (so the checks and their order are the readers' own). The
// readers' way is out of line and both end in a tail call, so the direct
// way saves no registers. The direct way takes only a String held as a heap
// reference, told by its record: the kind of an object reference is found
// by a call, which would give the direct way a frame of its own, so those
// go the readers' way.
template <value (*Read)(VM&, value, int32_t)>
[[gnu::noinline]] value read_unit_checked(VM& vm) {
  native_args a(vm);
  a.self_string();
  int32_t index = a.integer(0);
  return Read(vm, a.self(), index);
}
template <value (*Read)(VM&, value, int32_t)>
value read_unit(VM& vm) {
  native_args a(vm);
  value self = a.self();
  if (a.argc() >= 1 && is_heap_ref(self) && heap_record(self) == &string_dispatch && is_int(a[0])) [[likely]]
    return Read(vm, self, int_of(a[0]));
  return read_unit_checked<Read>(vm);
}

inline value char_at(VM& vm, value s, int32_t index) {
  if (uint32_t(index) >= uint32_t(string_length(s))) return make_empty_string(vm);
  return make_string_of_unit(vm, string_chars(s)[index]);
}
inline value char_code_at(VM&, value s, int32_t index) {
  if (uint32_t(index) >= uint32_t(string_length(s))) return undefined_value;
  return int_value(string_chars(s)[index]);
}

// Strings join by their units; any other value by its printed text.
value string_concat(VM& vm) {
  native_args a(vm);
  auto [units, n] = a.self_string();
  std::u16string out(units, size_t(n));
  for (int i = 0; i < a.argc(); ++i) {
    value v = a[i];
    if (!is_string(v)) v = to_string(vm, v);
    out.append(string_chars(v), size_t(string_length(v)));
  }
  return make_string(vm, out.data(), int32_t(out.size()));
}

value string_index_of(VM& vm) {
  native_args a(vm);
  auto [units, n] = a.self_string();
  auto [text, m] = a.string(0);
  int32_t from = a.integer(1, 0);
  if (from < 0 || from >= n) return int_value(-1);
  return int_value(find_units(units, n, text, m, from));
}

value string_last_index_of(VM& vm) {
  native_args a(vm);
  auto [units, n] = a.self_string();
  auto [text, m] = a.string(0);
  int32_t before = a.integer(1, -1);
  if (before < 0 || before > n) before = n;
  if (m == 0) return int_value(0);
  // An occurrence may start before `before` and run past it, never past the text.
  for (int32_t p = std::min(before - 1, n - m); p >= 0; --p)
    if (units[p] == text[0] && std::char_traits<char16_t>::compare(units + p + 1, text + 1, size_t(m - 1)) == 0)
      return int_value(p);
  return int_value(-1);
}

value string_locale_compare(VM& vm) {
  native_args args(vm);
  auto [a, n] = args.self_string();
  auto [b, m] = args.string(0);
  for (int32_t i = 0;; ++i) {
    char16_t x = i < n ? a[i] : 0, y = i < m ? b[i] : 0;
    if (x != y) return int_value(x < y ? -1 : 1);
    if (!x) return int_value(0);
  }
}

value string_trim(VM& vm) {
  static const uint32_t all = symbol_intern("all");
  static const uint32_t left = symbol_intern("left");
  static const uint32_t right = symbol_intern("right");
  native_args a(vm);
  auto [units, n] = a.self_string();
  uint32_t mode = a.symbol(0, all);
  int32_t first = 0, last = n;
  if (mode == all || mode == left)
    while (first < last && tool::is_space(units[first])) ++first;
  if (mode == all || mode == right)
    while (last > first && tool::is_space(units[last - 1])) --last;
  if (first == 0 && last == n) return self_arg(vm);
  return make_substring(vm, self_arg(vm), first, last - first);
}

value string_from_char_code(VM& vm) {
  native_args a(vm);
  std::u16string out;
  out.reserve(a.argc() > 0 ? size_t(a.argc()) : 0);
  for (int i = 0; i < a.argc(); ++i) {
    value v = a[i];
    if (is_int(v)) out.push_back(char16_t(uint32_t(int_of(v)) & 0xFFFF));
  }
  return make_string(vm, out.data(), int32_t(out.size()));
}

// Simple case mapping never changes the length: one copy, mapped in place.
template <void (*map)(tool::slice<char16_t>)>
value string_map_case(VM& vm) {
  int32_t n = native_args(vm).self_string().length;
  value out = make_substring(vm, self_arg(vm), 0, n);
  map(tool::slice<char16_t>(string_chars(out), n));
  return out;
}

// The receiver is not used: String.printf(format, values...).
value string_printf(VM& vm) {
  wide_text_stream out;
  script_printf(vm, out, 0);
  return make_string(vm, out.data(), out.size());
}

// The receiver's text and the format are copied first: the Array the scan
// fills allocates, and a collection moves both Strings.
value string_scanf(VM& vm) {
  native_args a(vm);
  auto [units, n] = a.self_string();
  const char16_t* format = a.string(0).units;
  std::u16string text(units, size_t(n));
  std::u16string format_copy(format);
  string_i_stream in(text.data(), int(text.size()));
  return script_scanf(vm, in, format_copy.c_str());
}

constinit native_method string_methods[] = {
    kit::method("this", string_this),
    kit::method("toString", string_to_string),
    kit::method("toHtmlString", string_html_escape),
    kit::method("toUrlString", string_url_escape),
    kit::method("toSymbol", string_to_symbol),
    kit::method("substring", string_substring),
    kit::method("substr", string_substr),
    kit::method("startsWith", string_starts_with),
    kit::method("endsWith", string_ends_with),
    kit::method("charAt", read_unit<char_at>),
    kit::method("charCodeAt", read_unit<char_code_at>),
    kit::method("concat", string_concat),
    kit::method("indexOf", string_index_of),
    kit::method("lastIndexOf", string_last_index_of),
    kit::method("localeCompare", string_locale_compare),
    kit::method("match", string_match),
    kit::method("replace", string_replace),
    kit::method("search", string_search),
    kit::method("split", string_split),
    kit::method("trim", string_trim),
    kit::method("htmlEscape", string_html_escape),
    kit::method("htmlUnescape", string_html_unescape),
    kit::method("urlEscape", string_url_escape),
    kit::method("urlUnescape", string_url_unescape),
    kit::method("fromCharCode", string_from_char_code),
    kit::method("toLowerCase", string_map_case<tool::to_lower>),
    kit::method("toUpperCase", string_map_case<tool::to_upper>),
    kit::method("valueOf", string_to_string),
    kit::method("UID", string_uid),
    kit::method("printf", string_printf),
    kit::method("scanf", string_scanf),
    kit::method("toFloat", string_to_float),
    kit::method("toInteger", string_to_integer),
    kit::method("toNumber", string_to_number),
    {nullptr, nullptr, {nullptr}, nullptr},
};

constinit native_property string_properties[] = {
    kit::property("length", string_length_getter),
    {nullptr, nullptr, {nullptr}, {nullptr}, nullptr},
};

}  // namespace

void register_string_class(VM& vm) {
  vm.string_class = define_script_class(vm.root_scope(), "String", string_methods, string_properties);
}

}  // namespace nlv
