// The cache of global reads (GREF and the callee of a global call) and
// writes (GSET), kept per literal slot, so that a read or write repeated in a
// loop, a function or a method skips the lookups and the full rules. A write
// takes only an own entry of a member that is no constant (decided when the
// entry is filled: a record's kind never changes), and stores only where
// neither the member's value nor the value stored is an accessor (tested on
// each write).
//
// An entry holds the namespace the read started in, the member record that
// answered and the namespace holding it: the start itself (an own entry) or
// the one a link further (a linked entry: a class's enclosing namespace, or
// any other namespace's class), the commonest case being a method reading a
// name of the namespace its class was made in. The record's value is read as
// it is now, so a global assigned meanwhile is seen and one made an accessor
// goes the full way. The entry also keeps the last plain value it answered
// or its write stored: a read finding that same value, or a value that is
// no object, skips the accessor test; any other object is tested before it
// is kept.
//
// Why no walk is needed on a use:
// - A record stays its namespace's member until the member is deleted (a
//   table that grows relinks the same records), and deleting any member
//   bumps the VM's stamp, as every collection does (they move what the
//   entry points at). The stamp has 64 bits: it never comes round to an old
//   entry's.
// - A member is defined only where none of its name was found, so nothing
//   comes in front of a cached record in its own namespace.
// - A linked entry also keeps the start's member count: under one stamp
//   nothing was deleted, so an unchanged count means nothing was added
//   either, and the start still lacks the name.
// - The link itself: a class's enclosing namespace never changes; any other
//   start's class is compared with the holder.
// - A namespace switch starts the read in another object.
#pragma once

#include <cstdint>

#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/vm.h"

namespace nlv {

// The entries (global_cache_entry) and their count are declared in
// engine/vm.h, which holds them.

// The entry of a literal slot: its address, less the bits that every slot
// shares, picks it. A code's slots are neighbours, so they take neighbouring
// entries; where two codes' slots fall is as spread as the heap places them.
// Computed as the entry's byte offset (index * 64), which the slot's
// address has in place but for a shift.
inline global_cache_entry& global_cache_slot(VM& vm, const value* site) {
  uintptr_t a = reinterpret_cast<uintptr_t>(site);
  uintptr_t offset = (a & ((global_cache_size - 1) * sizeof(value))) * (64 / sizeof(value));
  return *reinterpret_cast<global_cache_entry*>(reinterpret_cast<char*>(vm.global_cache) + offset);
}

// The stamp a linked entry is filled under: the VM's with the top bit set,
// which the VM's own never reaches, so that an own entry is told by its
// stamp alone and pays for no test of its link.
inline uint64_t linked_stamp(const VM& vm) { return vm.global_stamp | (uint64_t(1) << 63); }

// Whether a linked entry still holds for a read starting in `start` (the
// entry's own start, under its stamp).
inline bool global_link_holds(const global_cache_entry& e, value start) {
  const object_object* s = object_of(start);
  return s->member_count == e.start_count && (e.link == global_enclosing || s->cls == e.holder);
}

// Whether the entry's read started in the current namespace, compared first
// as the VM holds it: only the root namespace is held as undefined, and it
// is seldom the current one.
inline bool starts_in_current_namespace(const VM& vm, const global_cache_entry& e) {
  return e.start == vm.current_ns || (vm.current_ns == undefined_value && e.start == vm.global_scope_rec.ns);
}

// What a read answers: the global's value, and the namespace the read
// started in. (Answered in registers, not through pointers: a pointer to
// the interpreter's locals would keep them in memory.)
struct global_read {
  value v;   // the zero value when the full rules must decide
  value ns;
};

// The read the cache could not answer: walks from the current namespace as
// the full rules do while every step is a plain lookup, fills the entry when
// the record is in the start or one link away, and answers the value. The
// zero value, with nothing changed but the entry, when the full rules must
// decide (no symbol, an accessor, a namespace that is not an Object-kind
// object, or a name found only along the scope chain).
global_read read_uncached_global(VM& vm, const value* site);

// The value of the global named at `site`, read from the current namespace,
// in *out, and that namespace in *ns: the cache, else the lookups. False,
// with nothing changed but the cache, when the full rules must decide.
inline bool read_global(VM& vm, const value* site, value* out, value* ns) {
  global_cache_entry& e = global_cache_slot(vm, site);
  if (e.site == site && starts_in_current_namespace(vm, e) &&
      (e.stamp == vm.global_stamp || (e.stamp == linked_stamp(vm) && global_link_holds(e, e.start)))) [[likely]] {
    value v = member_value(e.record);
    *ns = e.start;
    // The value last seen first: a function or object read again is it.
    if (v == e.plain || !is_heap_ref(v)) [[likely]] {
      *out = v;
      return true;
    }
    if (is_accessor_member(v)) return false;
    e.plain = v;
    *out = v;
    return true;
  }
  global_read r = read_uncached_global(vm, site);
  *out = r.v;
  *ns = r.ns;
  return value_is_set(r.v);
}

// The write that the cache could not decide: finds the current namespace's
// own member of the name (filling an own entry) and stores into it as
// store_plain does. False, with nothing changed but the entry, when the full
// rules must decide.
bool write_uncached_global(VM& vm, const value* site, value v);

// Stores `v` in the global named at `site` as the current namespace's own
// plain member; false, with nothing changed but the cache, when the
// full rules must decide. The entry's write stamp stands for the tests of
// the record (filled, own, no constant); the value stored and the one it
// replaces are tested here. Every value above `nothing` (numbers, the
// other symbols) is stored as it is; `nothing` is stored as undefined and a
// heap value only when no accessor, as set_member_value and store_plain do.
inline bool write_global(VM& vm, const value* site, value v) {
  global_cache_entry& e = global_cache_slot(vm, site);
  if (e.site == site && e.write_stamp == vm.global_stamp && starts_in_current_namespace(vm, e) &&
      !holds_accessor(e.record)) [[likely]] {
    if (v.bits > nothing_value.bits) [[likely]] {
      member_fields(e.record)[member_value_field] = v;
      e.plain = v;
      return true;
    }
    if (is_accessor_member(v)) return false;
    set_member_value(e.record, v);
    return true;
  }
  return write_uncached_global(vm, site, v);
}

}  // namespace nlv
