// Filling the cache of global reads (engine/global_cache.h).
#include "engine/global_cache.h"

#include "engine/dispatch.h"
#include "engine/objects.h"

namespace nlv {

value read_uncached_global(VM& vm, value start, const value* site) {
  value name = *site;
  if (!is_symbol(name)) return value{};
  value ns = start;
  // The rules' walk (resolve.cpp) while each namespace is an Object-kind
  // object: its own members, then a class's enclosing namespace or any
  // other object's class.
  for (int depth = 0; depth < max_link_depth; ++depth) {
    if (!is_object_kind_ref(ns)) return value{};
    value record = find_symbol_member(ns, name);
    if (value_is_set(record)) {
      value v = member_value(record);
      if (is_accessor_member(v)) v = value{};
      // An accessor is kept too: the read finds it and goes the full way
      // without a lookup.
      if (depth > 1) return v;
      global_cache_entry& e = global_cache_slot(vm, site);
      e.site = site;
      e.stamp = vm.global_stamp;
      e.start = start;
      e.record = record;
      e.plain = v;
      e.holder = ns;
      e.start_count = object_of(start)->member_count;
      e.link = depth == 0 ? global_own : is_class(start) ? global_enclosing : global_via_class;
      return v;
    }
    ns = is_class(ns) ? class_of(ns)->enclosing : object_class(ns);
  }
  return value{};
}

}  // namespace nlv
