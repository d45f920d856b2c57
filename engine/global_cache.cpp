// Filling the cache of global reads and writes (engine/global_cache.h).
#include "engine/global_cache.h"

#include "engine/dispatch.h"
#include "engine/objects.h"

namespace nlv {

namespace {

void fill_entry(VM& vm, const value* site, value start, value record, value holder, int depth) {
  global_cache_entry& e = global_cache_slot(vm, site);
  e.site = site;
  e.stamp = depth == 0 ? vm.global_stamp : linked_stamp(vm);
  e.start = start;
  e.record = record;
  value v = member_value(record);
  e.plain = is_accessor_member(v) ? value{} : v;
  e.holder = holder;
  // Writes take an own record that is no constant: a record's kind is
  // fixed when it is made. Any other entry gets a stamp the VM's never is.
  e.write_stamp = depth == 0 && !member_is_constant(record) ? vm.global_stamp : linked_stamp(vm);
  e.start_count = object_of(start)->member_count;
  e.link = depth == 0 ? global_own : is_class(start) ? global_enclosing : global_via_class;
}

}  // namespace

global_read read_uncached_global(VM& vm, const value* site) {
  value name = *site;
  if (!is_symbol(name)) return {};
  value start = vm.current_namespace();
  value ns = start;
  // The rules' walk (resolve.cpp) while each namespace is an Object-kind
  // object: its own members, then a class's enclosing namespace or any
  // other object's class.
  for (int depth = 0; depth < max_link_depth; ++depth) {
    if (!is_object_kind_ref(ns)) return {};
    value record = find_symbol_member(ns, name);
    if (value_is_set(record)) {
      // An accessor is kept too: the read finds it and goes the full way
      // without a lookup.
      if (depth <= 1) fill_entry(vm, site, start, record, ns, depth);
      value v = member_value(record);
      if (is_accessor_member(v)) return {};
      return {v, start};
    }
    ns = is_class(ns) ? class_of(ns)->enclosing : object_class(ns);
  }
  return {};
}

bool write_uncached_global(VM& vm, const value* site, value v) {
  value name = *site;
  value ns = vm.current_namespace();
  if (!is_symbol(name) || !is_object_kind_ref(ns)) return false;
  value record = find_symbol_member(ns, name);
  if (!value_is_set(record)) return false;
  fill_entry(vm, site, ns, record, ns, 0);
  return store_plain(record, v);
}

}  // namespace nlv
