// Membership: whether a value is an instance of a class (instanceof) and
// whether an object has a member (in).
#include <cstring>

#include "engine/error.h"
#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/stream.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// A Type object stands for the type record in its data word.
const dispatch* type_object_record(VM* vm, value cls) {
  if (!is_native_object(cls)) return nullptr;
  const dispatch* d = record_of(cls);
  bool is_type = vm ? d == vm->record(vm_record::type) : std::strcmp(d->name, "Type") == 0;
  if (!is_type) return nullptr;
  const dispatch* stands_for;
  std::memcpy(&stands_for, cobject_data(object_at<cobject_object>(cls)), sizeof stands_for);
  return stands_for;
}

bool record_derives_from(const dispatch* d, const dispatch* target) {
  for (int depth = 0; d && depth < max_link_depth; ++depth, d = d->native_base)
    if (d == target || d->base == target) return true;
  return false;
}

// The text of a key that is not a symbol, as the `in` test interns it.
value key_symbol(VM& vm, value key) {
  if (is_string(key)) return symbol_value_of_string(key);
  char buf[330];
  if (is_int(key)) return symbol_value_of(format_int(buf, sizeof buf, int_of(key)));
  if (is_float(key)) return symbol_value_of(format_float(buf, sizeof buf, float_of(key)));
  string_stream text;
  print_value(vm, key, text);
  tool::string utf8 = text.text().utf8();
  return symbol_value_of_chars(utf8.c_str(), utf8.length());
}

}  // namespace

bool instance_of(VM* vm, value v, value cls) {
  if (const dispatch* target = type_object_record(vm, cls))
    return record_derives_from(value_class_of(v), target);
  if (!is_object(v) && !is_native_object(v)) return false;
  if (!is_object_like(cls)) {
    if (!vm) return false;
    vm->throw_error(error_wrong_type, cls);
  }
  value link = object_class(v);
  for (int depth = 0; depth < max_link_depth && is_chain_link(link); ++depth) {
    if (link == cls) return true;
    link = next_chain_link(link);
  }
  return false;
}

bool has_member(VM& vm, value obj, value key) {
  if (!is_symbol(key)) {
    vm.check_stack(1);
    vm.push(obj);
    key = key_symbol(vm, key);
    obj = vm.pop();
  }
  value found;
  return get_property(vm, obj, key, &found);
}

}  // namespace nlv
