// The like operator. A glob pattern must match the whole text; a RegExp
// searches it once and keeps that search's state.
#include "runtime/like.h"

#include "core/glob.h"
#include "core/regexp.h"
#include "engine/error.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "runtime/regexp_class.h"

namespace nlv {

bool like(VM& vm, value left, value right) {
  if (!is_string(left)) vm.throw_wrong_type_expected(left, "left side of 'like' must be string");
  if (is_string(right)) {
    if (string_length(left) == 0) return false;
    return tool::match(tool::slice<char16_t>(string_chars(left), string_length(left)), string_chars(right));
  }
  if (is_regexp(vm, right)) {
    tool::regexp* re = regexp_native(vm, right);
    if (!re) vm.throw_error(error_regexp, "wrong RE object");
    return re->exec(tool::wstring(string_chars(left), string_length(left)));
  }
  vm.throw_wrong_type_expected(right, "right side of 'like' must be string or regexp");
}

value like_value(VM& vm, value left, value right) { return bool_value(like(vm, left, right)); }

}  // namespace nlv
