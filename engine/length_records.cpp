// Finding the Array and String classes' `length` records (engine/length_records.h).
#include "engine/length_records.h"

#include "engine/dispatch.h"
#include "engine/function.h"
#include "engine/object.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// The value cell of the class's record of `key` and that value when it is
// the built-in property with this getter; else no_length_cell and undefined.
void find_builtin(value cls, value key, native_getter getter, const value** cell, value* property) {
  *cell = &no_length_cell;
  *property = undefined_value;
  if (!is_object_like(cls) && !is_native_object(cls)) return;
  value r = find_symbol_member(cls, key);
  if (!value_is_set(r)) return;
  value m = member_value(r);
  if (!is_native_property(m) || native_property_of(m)->user_data || native_property_of(m)->getter.plain != getter)
    return;
  *cell = &member_fields(r)[member_value_field], *property = m;
}

}  // namespace

bool is_builtin_length(VM& vm, value key, bool string) {
  // Interned when the Array class was made, so this finds it without adding.
  static const value length = symbol_value_of("length");
  length_records& c = vm.lengths;
  if (c.stamp != vm.global_stamp) {
    c.key = length;
    find_builtin(vm.array_class, length, array_length_getter, &c.array_cell, &c.array_property);
    find_builtin(vm.string_class, length, string_length_getter, &c.string_cell, &c.string_property);
    c.stamp = vm.global_stamp;
  }
  const value* cell;
  value property;
  if (key == length) {
    cell = string ? c.string_cell : c.array_cell;
    property = string ? c.string_property : c.array_property;
    return *cell == property;
  }
  if (!is_symbol(key)) return false;
  find_builtin(string ? vm.string_class : vm.array_class, key, string ? string_length_getter : array_length_getter,
               &cell, &property);
  return *cell == property;
}

}  // namespace nlv
