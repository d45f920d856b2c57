// Filling the cache of global reads (engine/global_cache.h).
#include "engine/global_cache.h"

#include "engine/dispatch.h"
#include "engine/objects.h"

namespace nlv {

bool fill_global_cache(VM& vm, const value* site, value* out) {
  value name = *site;
  if (!is_symbol(name)) return false;
  value start = vm.current_namespace();
  value ns = start;
  // The rules' walk (resolve.cpp) while each namespace is an Object-kind
  // object: its own members, then a class's enclosing namespace or any
  // other object's class.
  for (int depth = 0; depth < max_link_depth; ++depth) {
    if (!is_object_kind_ref(ns)) return false;
    value record = find_symbol_member(ns, name);
    if (value_is_set(record)) {
      value v = member_value(record);
      if (is_accessor_member(v)) return false;
      *out = v;
      if (depth != 1) return true;
      global_cache_entry& e = global_cache_slot(vm, site);
      e.site = site;
      e.stamp = vm.global_stamp;
      e.via_class = !is_class(start);
      e.start = start;
      e.holder = ns;
      e.holder_members = object_of(ns)->members;
      e.head = symbol_chain_head(ns, name);
      e.record = record;
      return true;
    }
    ns = is_class(ns) ? class_of(ns)->enclosing : object_class(ns);
  }
  return false;
}

}  // namespace nlv
