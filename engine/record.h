// Building type records: a record starts from the default hooks, with only
// its own footprint and scan, and each family changes the hooks it owns.
#pragma once

#include "engine/dispatch.h"
#include "engine/member_access.h"
#include "engine/vm.h"

namespace nlv {

constexpr dispatch record_with_defaults(const char* name, const dispatch* base, size_hook size,
                                        scan_hook scan) {
  return dispatch{name,
                  base,
                  default_get_property,
                  default_set_property,
                  default_new_instance,
                  default_print,
                  size,
                  default_copy,
                  scan,
                  default_hash,
                  default_get_item,
                  default_set_item,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  value{},
                  0,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr};
}

// Member access of values that are not objects goes through the VM's class of
// their type (the slot `cls`): only that class's members answer.
template <value vm_state::*cls>
bool get_property_through_class(VM& vm, value* obj, value key, value* out) {
  return get_property_via_class(vm, *obj, vm.*cls, key, out);
}
template <value vm_state::*cls>
bool set_property_through_class(VM& vm, value obj, value key, value v) {
  return set_property_via_class(vm, obj, vm.*cls, key, v);
}

}  // namespace nlv
