// Type names and string conversion of values.
#include "engine/value_text.h"

#include <cstring>

#include "engine/dispatch.h"
#include "engine/stream.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace nlv {

// Names a value's type as a Symbol and converts values to Strings. The order of tests in type_of
// matters: undefined, nothing, null and the booleans are themselves Symbols, so they must be
// picked out before is_symbol is asked, and the record's own name is the last resort. In
// to_string, Strings, Symbols and integers take short ways, and anything else is printed to a
// stream whose text becomes the String.
value type_of(VM& vm, value v) {
  if (v == undefined_value) return symbol_value(sym_undefined);
  if (v == nothing_value) return symbol_value(sym_nothing);
  if (is_bool(v)) return symbol_value(sym_boolean);
  if (v == null_value) return symbol_value(sym_object);
  if (is_int(v)) return symbol_value(sym_integer);
  if (is_float(v)) return symbol_value(sym_float);
  if (is_string(v)) return symbol_value(sym_string);
  if (is_array(v) || is_moved_vector(v)) return symbol_value(sym_array);
  const dispatch* d = value_class_of(v);
  if (d == &object_dispatch || d == &cobject_dispatch) return symbol_value(sym_object);
  if (is_symbol(v)) return symbol_value(sym_symbol);
  if (is_function(v) || is_native_function(v)) return symbol_value(sym_function);
  // A native class may give its objects a type name of its own.
  for (int slot = 0; d && slot < vm_record_count; ++slot)
    if (vm_record_type_names[slot] != no_type_name && d == vm.class_records[slot])
      return symbol_value(symbol_id(vm_record_type_names[slot]));
  // Asked after the loop, so a type name registered for a native class's record wins over the
  // general answer.
  if (is_class(v)) return symbol_value(sym_class);
  return symbol_value_of(d ? d->name : "");
}

value to_string(VM& vm, value v) {
  if (is_string(v)) return v;
  if (is_symbol(v)) {
    tool::wstring name = text_of(v);
    return make_string(vm, name.c_str(), name.length());
  }
  if (is_int(v)) {
    // The longest text, -2147483648, needs 11 characters and a terminator, so 16 bytes are enough.
    char digits[16];
    const char* text = format_int(digits, sizeof digits, int_of(v));
    return make_string_from_utf8(vm, text, int32_t(std::strlen(text)));
  }
  string_stream out;
  print_value(vm, v, out);
  tool::wstring text = out.text();
  return make_string(vm, text.c_str(), text.length());
}

}  // namespace nlv
