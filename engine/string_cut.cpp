// Cutting Strings at a separator.
#include "engine/string_cut.h"

#include "core/slice.h"
#include "engine/error.h"
#include "engine/string_obj.h"
#include "engine/vm.h"

namespace nlv {

namespace {

enum cut { before_first, after_first, before_last, after_last };

value cut_string(VM& vm, value s, value separator, cut how) {
  if (!is_string(s)) vm.throw_wrong_type_expected(s, "string");
  // Declared outside the branch because sep points at it during the search below.
  char16_t unit = 0;
  tool::slice<char16_t> sep;
  if (is_int(separator)) {
    // Only the low 16 bits count: 65601 (0x10041) searches for the unit 0x41.
    unit = char16_t(int_of(separator));
    sep = tool::slice<char16_t>(&unit, 1);
  } else if (is_string(separator)) {
    sep = tool::slice<char16_t>(string_chars(separator), string_length(separator));
  } else {
    vm.throw_wrong_type_expected(separator, "string or char code");
  }
  tool::slice<char16_t> text(string_chars(s), string_length(s));
  bool first = how == before_first || how == after_first;
  int at = first ? text.index_of(sep) : text.last_index_of(sep);
  bool before = how == before_first || how == before_last;
  // From here on only s and plain numbers are used: text and sep may point into heap Strings,
  // which an allocation can move.
  if (at < 0) return before ? s : make_empty_string(vm);
  if (before) return make_substring(vm, s, 0, at);
  // Cutting "a.b.c" at ".": the first match is at 1, so the part after it starts at 2 and takes 5
  // - 2 = 3 units, "b.c".
  int from = at + sep.length;
  return make_substring(vm, s, from, text.length - from);
}

}  // namespace

value string_before_first(VM& vm, value s, value sep) { return cut_string(vm, s, sep, before_first); }
value string_after_first(VM& vm, value s, value sep) { return cut_string(vm, s, sep, after_first); }
value string_before_last(VM& vm, value s, value sep) { return cut_string(vm, s, sep, before_last); }
value string_after_last(VM& vm, value s, value sep) { return cut_string(vm, s, sep, after_last); }

}  // namespace nlv
