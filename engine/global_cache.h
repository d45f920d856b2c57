// The caches of global reads (GREF and the callee of a global call), kept
// per literal slot, so that a read repeated in a loop, a function or a
// method skips the lookups and the full rules.
//
// The own cache holds the member record the current namespace answered: the
// read starts in the same namespace object under the same stamp, and the
// record's value is read as it is now, so a global assigned meanwhile is
// seen and one made an accessor goes the full way. The entry also keeps the
// last plain object it answered: a read finding that same object, or a
// value that is no object, skips the accessor test; any other object is
// tested before it is kept. A record stays its namespace's member until the
// member is deleted (a table that grows relinks the same records; a member
// is defined only where none was found), so deleting a member bumps the
// stamp, as every collection does; a namespace switch starts the read in
// another object.
//
// The link cache holds where the walk along the namespaces found the name
// one link further (a method's class, then the namespace the class was made
// in; a namespace, then its class). The current namespace is searched before
// it, so its lack of the name is never cached. An entry holds the start
// namespace, the holder and the member record found, and is checked on every
// use:
// - the read starts in the same namespace object;
// - the link to the holder is the same (a class's enclosing namespace never
//   changes; any other object's class is compared);
// - in the holder, the record is the first of that name in its chain or
//   bucket (walked from the head, so a deleted record is never found; a
//   table that grew is another object) and still holds a plain value.
// Every collection moves what these addresses point at, so the collector
// bumps the VM's stamp and every older entry of either cache stops matching.
// The stamp has 64 bits: it never comes round to an old entry's.
#pragma once

#include <cstdint>

#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/vm.h"

namespace nlv {

struct global_own_entry {
  const value* site;  // the literal slot naming the global; null when empty
  uint64_t stamp;     // the VM's stamp when filled
  value start;        // the current namespace, which holds the record
  value record;
  value plain;        // the record's object last answered, never an accessor
};

struct global_cache_entry {
  const value* site;     // the literal slot naming the global; null when empty
  uint64_t stamp;        // the VM's stamp when filled
  bool via_class;        // the link to the holder is the start's class
  value start;           // the namespace the read started in
  value holder;          // the namespace holding the record
  value holder_members;  // the holder's members field when filled
  const value* head;     // the holder's cell where the record's chain starts
  value record;
};

constexpr size_t global_cache_size = 256;

inline size_t global_cache_index(const value* site) {
  uintptr_t a = reinterpret_cast<uintptr_t>(site) >> 3;
  return (a ^ (a >> 8)) & (global_cache_size - 1);
}
inline global_cache_entry& global_cache_slot(VM& vm, const value* site) {
  return vm.global_cache[global_cache_index(site)];
}
inline global_own_entry& global_own_slot(VM& vm, const value* site) {
  return vm.global_own_cache[global_cache_index(site)];
}

// The cached value of the global named at `site`, read from `start` (which
// lacks it), or false when the entry does not match or no longer holds;
// nothing changes either way.
inline bool read_cached_global(VM& vm, value start, const value* site, value* out) {
  const global_cache_entry& e = global_cache_slot(vm, site);
  if (e.site != site || e.stamp != vm.global_stamp || e.start != start) return false;
  if (e.via_class && object_of(start)->cls != e.holder) return false;
  if (object_of(e.holder)->members != e.holder_members) return false;
  value name = *site;
  for (value r = *e.head; is_heap_ref(r); r = member_next(r)) {
    if (r == e.record) {
      value v = member_value(r);
      if (is_accessor_member(v)) return false;
      *out = v;
      return true;
    }
    if (member_key(r) == name) return false;
  }
  return false;
}

// The read the cache could not answer: walks from the current namespace as
// the full rules do while every step is a plain lookup, fills the entry when
// the record is one link away, and answers the value. False, with nothing
// changed but the entry, when the full rules must decide (no symbol, an
// accessor, a namespace that is not an Object-kind object, or a name found
// only along the scope chain).
bool fill_global_cache(VM& vm, const value* site, value* out);

// The read of the global named at `site` that the own cache did not
// answer: the current namespace's own member (which fills the own cache),
// else the link cache, else the walk.
inline value read_uncached_global(VM& vm, value ns, const value* site) {
  value name = *site;
  if (!is_symbol(name) || !is_object_kind_ref(ns)) return value{};
  value record = find_symbol_member(ns, name);
  if (value_is_set(record)) {
    global_own_entry& e = global_own_slot(vm, site);
    e.site = site;
    e.stamp = vm.global_stamp;
    e.start = ns;
    e.record = record;
    value v = member_value(record);
    if (is_accessor_member(v)) v = value{};
    e.plain = v;
    return v;
  }
  value v;
  if (read_cached_global(vm, ns, site, &v) || fill_global_cache(vm, site, &v)) return v;
  return value{};
}

// The value of the global named at `site`, read from the current namespace
// `ns`: the own cache, else the lookups. The zero value, with nothing
// changed but the caches, when the full rules must decide.
inline value read_global(VM& vm, value ns, const value* site) {
  global_own_entry& e = global_own_slot(vm, site);
  if (e.site == site && e.stamp == vm.global_stamp && e.start == ns) [[likely]] {
    value v = member_value(e.record);
    if (!is_heap_ref(v) || v == e.plain) [[likely]] return v;
    if (is_accessor_member(v)) return value{};
    e.plain = v;
    return v;
  }
  return read_uncached_global(vm, ns, site);
}

}  // namespace nlv
