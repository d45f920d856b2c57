// toInteger, toFloat and toNumber of String: the text, trimmed of white
// space, must be one number and nothing else; otherwise the caller's default
// (or undefined) answers. Malformed text never raises an error.
#include <string>

#include "core/number_parse.h"
#include "core/trim.h"
#include "engine/native_args.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "runtime/string_class.h"

namespace nlv {

namespace {

// The receiver's text without white space at either end, NUL-terminated.
std::u16string trimmed_text(value s) {
  tool::slice<char16_t> t = tool::trim(tool::slice<char16_t>(string_chars(s), string_length(s)));
  return std::u16string(t.start, size_t(t.length));
}

value fallback(value given) { return value_is_set(given) ? given : undefined_value; }

}  // namespace

// strtol rules over the trimmed text (sign, "0x" with radix 16 or 0, the
// base from the prefix with radix 0), clamped to 32 bits. A unit beyond
// ASCII is never a digit, so the narrow copy stops there as strtol would.
value string_to_integer(VM& vm) {
  native_args a(vm);
  value self = a.self_as(&string_dispatch);
  value given = a.has(0) ? a[0] : value{};
  int32_t radix = a.integer(1, 10);
  std::u16string text = trimmed_text(self);
  std::string narrow(text.size(), '\x7f');
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] < 0x80) narrow[i] = char(text[i]);
  const char* begin = narrow.c_str();
  const char* end = begin + narrow.size();
  const char* stop = begin;
  int32_t n = tool::parse_long(begin, end, &stop, radix);
  return stop == end ? int_value(n) : fallback(given);
}

// Decimal only: no hexadecimal floats, infinities or NaN names.
value string_to_float(VM& vm) {
  native_args a(vm);
  value self = a.self_as(&string_dispatch);
  value given = a.has(0) ? a[0] : value{};
  std::u16string text = trimmed_text(self);
  const char16_t* stop = text.c_str();
  double d = tool::parse_double(text.c_str(), &stop);
  if (stop != text.c_str() + text.size()) return fallback(given);
  return float_value(d);
}

// An Integer when the whole text is a decimal integer that fits 32 bits, a
// Float when it is a decimal number (also an integer too large for 32 bits,
// which would otherwise wrap), else the default.
value string_to_number(VM& vm) {
  native_args a(vm);
  value self = a.self_as(&string_dispatch);
  value given = a.has(0) ? a[0] : value{};
  std::u16string text = trimmed_text(self);
  const char16_t* end = text.c_str() + text.size();
  const char16_t* stop = text.c_str();
  int32_t n = tool::parse_int(text.c_str(), &stop);
  const char16_t* float_stop = text.c_str();
  double d = tool::parse_double(text.c_str(), &float_stop);
  if (stop == end && (text.empty() || double(n) == d)) return int_value(n);
  if (float_stop == end) return float_value(d);
  return fallback(given);
}

}  // namespace nlv
