// Numbers of values: what ordering and loose equality compare.
#include "engine/convert.h"

#include <string>

#include "core/char16.h"
#include "core/number_parse.h"
#include "engine/dispatch.h"
#include "engine/objects.h"

namespace nlv {

namespace {

const char16_t* string_chars(value s) { return string_units(object_at<string_object>(s)); }

}  // namespace

value to_float(VM&, value v) {
  if (is_float(v)) return v;
  if (is_int(v)) return float_value(int_of(v));
  if (v == true_value) return float_value(1.0);
  if (v == false_value) return float_value(0.0);
  if (is_string(v)) {
    const char16_t* text = string_chars(v);
    const char16_t* end = text;
    double d = tool::parse_double(text, &end);
    if (end != text) return float_value(d);
  }
  // undefined, null (and nothing) are 0; every other value, a String that
  // starts with no number included, is NaN: a fixed answer that compares
  // equal to nothing, never bits of a pointer.
  if (is_undefined_or_null(v)) return int_value(0);
  return float_value(__builtin_nan(""));
}

value to_integer(VM&, value v) {
  if (is_int(v)) return v;
  if (is_float(v)) return int_value(float_to_int(float_of(v)));
  if (v == true_value) return int_value(1);
  if (is_string(v)) {
    const char16_t* text = string_chars(v);
    int length = object_at<string_object>(v)->length;
    int i = 0;
    while (i < length && tool::is_space(text[i])) ++i;
    // Signs, prefixes and digits are ASCII: the first other unit ends the
    // number.
    std::string narrow;
    for (; i < length && text[i] > ' ' && text[i] < 0x80; ++i) narrow += char(text[i]);
    const char* start = narrow.data();
    const char* stop = start;
    int32_t parsed = tool::parse_long(start, start + narrow.size(), &stop, 0);
    if (stop != start) return int_value(parsed);
  }
  return int_value(0);
}

}  // namespace nlv
