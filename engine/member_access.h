// The rules by which scripts read, write and define members: the key
// `prototype`, constants, members that are script Properties or native
// properties, the walk along the class chain, a class's catch-all property,
// index access, instance-of and membership. The object, class and namespace
// records use these functions as their hooks.
//
// Any of them may call script code or natives and so collect: the caller's
// unrooted copies of heap values are stale afterwards.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/object.h"

namespace nlv {

// The links of a class chain: object-like values, whose class field is the
// next link, and `Type` objects, whose next link is the `Type` object of
// their native class's base (the zero value when it has none). A script
// class derived from a native class so reaches the native class's members.
bool is_chain_link(value v);
value next_chain_link(value link);

// The link after `link` in the order member lookups and `super` follow: the
// next chain link, or for a native object that is no chain link its class;
// the zero value at the end.
value link_after(value link);
// The link that holds the symbol key as an own member, searched from the
// lookup object along link_after; the lookup object itself when no link
// does or the key is no symbol. A method or accessor found by name runs
// with the class after this link as its `!next`, so that `super` inside it
// starts past the class that defines it.
value member_holder(value lookup, value key);

// Member reads: the value, and whether the member was found. `obj` points at
// the receiver (a rooted cell is best: it is kept up to date).
bool object_get_property(VM& vm, value* obj, value key, value* out);
bool object_set_property(VM& vm, value obj, value key, value v);
bool class_set_property(VM& vm, value obj, value key, value v);
// The same rules without the quick paths, for any value with the object
// layout (a native instance of a script class derived from a native class
// takes its members through its class chain this way).
bool get_property_by_rules(VM& vm, value obj, value key, value* out);
bool set_property_by_rules(VM& vm, value obj, value key, value v);

// Index access: reads see only own members and call no getters; writes
// follow the member-write rules.
value object_get_item(VM& vm, value obj, value key);
void object_set_item(VM& vm, value obj, value key, value v);
void class_set_item(VM& vm, value obj, value key, value v);

// Definitions (const and method): error_already_defined when the object already has the
// key as an own member, else a constant member. The class forms first take
// an undefined key with a Property value as the catch-all property.
bool object_define_member(VM& vm, value obj, value key, value v);
bool class_define_member(VM& vm, value obj, value key, value v);

// The SETPM step: `prototype` sets the class; an own member gets the value
// raw (constants too); otherwise the object's set-item hook stores it.
bool object_set_own_member(VM& vm, value obj, value key, value v);

// Whether the value is an instance of the class value. Without a VM a class
// value that is not object-like answers false instead of raising error_wrong_type.
bool instance_of(VM* vm, value v, value cls);

// The `in` test: non-symbol keys are converted to text and interned first.
bool has_member(VM& vm, value obj, value key);

// Reading any value's member through its record's get-property hook.
bool get_property(VM& vm, value obj, value key, value* out);

// Members of values that are not objects (Symbol, String, numbers, Array,
// Function, Error, Bytes) through the VM's class of that type: only the
// class's own members count.
bool get_property_via_class(VM& vm, value receiver, value cls, value key, value* out);
bool set_property_via_class(VM& vm, value receiver, value cls, value key, value v);

// Sets the object's class (the `prototype` write): an Object-kind value or
// undefined, else error_wrong_type_expected.
void set_prototype(VM& vm, value obj, value cls);

// is_accessor_member for the value of a found member record, tested first by
// the value's tag word where the record holds it: one compare of memory
// passes every value that is no heap reference (numbers, symbols), which
// is most of them. The upper words of the value cell are read as such,
// hence the alias-safe type.
inline bool holds_accessor(value record) {
  using tag_word [[gnu::may_alias]] = uint32_t;
  const auto* words = reinterpret_cast<const tag_word*>(&member_fields(record)[member_value_field]);
  static_assert(sizeof(value) == 8 && std::endian::native == std::endian::little);
  if (words[1] > 0xFFFFu) [[likely]] return false;
  return is_accessor_member(member_value(record));
}

// The calls behind read_member and write_member, the refused write of a
// constant, and the store of an accessor value (which the receiver, the
// record's object, notes: store_member_value).
value read_accessor_member(VM& vm, value m, value receiver, value key);
void write_member_slow(VM& vm, value record, value receiver, value key, value v);

// Stores the value into a plain, non-constant member's record unless it is
// an accessor (false, with nothing changed). Every value above `nothing`
// (numbers, the symbols past it) is stored as it is, after one compare:
// most stores are of those; `nothing` is stored as undefined.
inline bool store_unless_accessor(value record, value v) {
  if (v.bits > nothing_value.bits) [[likely]] {
    member_fields(record)[member_value_field] = v;
    return true;
  }
  if (is_accessor_member(v)) return false;
  set_member_value(record, v);
  return true;
}

// How a found member record is read and written: a native property through
// its getter or setter, a Property by calling it with the receiver as this,
// anything else raw (writes of constants raise error_read_only). `key` names the
// member in error messages.
inline value read_member(VM& vm, value record, value receiver, value key) {
  value m = member_value(record);
  if (!is_accessor_member(m)) [[likely]] return m;
  return read_accessor_member(vm, m, receiver, key);
}
inline void write_member(VM& vm, value record, value receiver, value key, value v) {
  if (!member_is_constant(record) && !holds_accessor(record) && store_unless_accessor(record, v))
      [[likely]]
    return;
  write_member_slow(vm, record, receiver, key, v);
}

// A found record's value when it is a plain member, and the store into one
// when it is a plain, non-constant member and the value no accessor; false,
// with nothing changed, for the zero value and for members or values that
// need the full rules (whose object knows of an accessor stored in it).
inline bool load_plain(value record, value* out) {
  if (!value_is_set(record) || holds_accessor(record)) return false;
  *out = member_value(record);
  return true;
}
inline bool store_plain(value record, value v) {
  return value_is_set(record) && !member_is_constant(record) && !holds_accessor(record) &&
         store_unless_accessor(record, v);
}

// The quick member paths search a link with no odd member (object.h,
// object_odd_members), chain or table, by the key's bits alone, and what they
// find there is a plain, non-constant member whose value is no accessor; a
// write of an accessor value leaves them. Links with odd members and the class
// chain are searched out of line: the two functions below. The first answers
// the member's value, or the zero value where read_plain_member answers false
// (it reads from `link` on, or from nowhere when that is no Object-kind value);
// the second as write_plain_member does. The links above an object are
// read as from its class link, which its flags may prove Object-kind
// (object_class_linked).
value read_plain_member_from(value link, value key);
value read_plain_member_above(const object_object* o, value key);
bool write_plain_member_with_care(value obj, value key, value v);

// The common member read, decided without calls: a plain member key
// held as a plain member by the object (which has the object
// layout) or by an Object-kind link of its class chain. False, with nothing
// changed, in every other case; the full rules then apply. A table with no
// odd member is searched inline too, by the key's bucket: objects of many
// fields are read as often as small ones.
inline bool read_plain_member(VM& vm, value obj, value key, value* out) {
  const object_object* o = object_of(obj);
  value found;
  if (o->flags & object_searched_with_care) [[unlikely]] {
    if (member_flags_again(o) & object_odd_members) {
      found = read_plain_member_from(obj, key);
    } else if (value record = search_symbol_table(vm, o->members, key);
               record != chain_end_of(vm)) {
      *out = member_value(record);
      return true;
    } else {
      found = read_plain_member_above(o, key);
    }
  } else {
    value wanted = in_register(key);
    value record = search_chain(vm, o, wanted);
    // (The chain end's value is the zero value, which a member seldom
    // holds: one test of the value read anyway tells most found members.)
    if (value v = member_value(record); value_is_set(v)) [[likely]] {
      *out = v;
      return true;
    }
    if (record != chain_end_of(vm)) return false;
    found = read_plain_member_above(o, wanted);
  }
  if (!value_is_set(found)) return false;
  *out = found;
  return true;
}


// Whether writes to objects of the record follow the object or class rules:
// a plain Object is told by its record alone, before any hook is read (most
// writes are to those).
inline bool writes_by_object_rules(const dispatch* d) {
  return d == &object_dispatch || d->set_property == object_set_property ||
         d->set_property == class_set_property;
}

// The common member write, decided without calls: a plain member key that
// the object (which has the object layout) holds as a plain, non-constant
// own member; in its chain or, as for reads, in a table with no odd member.
// An accessor value takes the full rules, which note it in the object.
inline bool write_plain_member(VM& vm, value obj, value key, value v) {
  const object_object* o = object_of(obj);
  if (o->flags & object_searched_with_care) [[unlikely]] {
    if (member_flags_again(o) & object_odd_members)
      return write_plain_member_with_care(obj, key, v);
    value record = search_symbol_table(vm, o->members, key);
    return record != chain_end_of(vm) && store_unless_accessor(record, v);
  }
  value record = search_chain(vm, o, key);
  // (The value is tested here, not before the search: a write that adds
  // a member needs no test of it.)
  return record != chain_end_of(vm) && store_unless_accessor(record, v);
}

// The own member record that read_plain_member reads the key's value from when
// the object holds it as a plain member in its chain or in a table with no odd
// member, in *found; false, with nothing stored, in every other case (the
// member lies in the class chain, or the object has odd members, which an
// accessor member makes it). Such a record is non-constant, and stays the
// object's member of that key until the object loses it, which bumps the VM's
// global_stamp, as a collection, which moves records, does too. (Answered as a
// test, not as the zero value, so that the caller branches once on it.)
inline bool find_plain_own_member(VM& vm, value obj, value key, value* found) {
  const object_object* o = object_of(obj);
  value record = o->members;
  if (o->flags & object_searched_with_care) [[unlikely]] {
    if (member_flags_again(o) & object_odd_members) return false;
    record = search_symbol_table(vm, record, key);
    if (record == chain_end_of(vm)) return false;
  } else {
    record = search_chain(vm, o, key);
    // (The chain end's value is the zero value: a found member's value,
    // which the update reads anyway, tells most records from it.)
    if (!value_is_set(member_value(record)) && record == chain_end_of(vm)) return false;
  }
  *found = record;
  return true;
}

// The member update note (member_update, engine/object.h) is made and used
// by the two functions below.

// Makes the note, one plain store a field: stored as a whole, the
// fields were paired into vector registers first, which took twice the
// instructions on the path of every member update.
inline void note_member_update(value obj, value key, value record) {
  member_update_note& note = member_update;
  store_apart(note.obj, obj);
  store_apart(note.key, key);
  store_apart(note.record, record);
}

// Reads the member for an update and notes its record; false, with nothing
// changed, when the read is not that common case.
inline bool read_member_for_update(VM& vm, value obj, value key, value* out) {
  if (!is_heap_ref(obj)) return false;
  const dispatch* d = record_of(obj);
  if (!writes_by_object_rules(d) || (d != &object_dispatch && d->get_property != object_get_property))
    return false;
  value record;
  if (!find_plain_own_member(vm, obj, key, &record)) return false;
  *out = member_value(record);
  note_member_update(obj, key, record);
  return true;
}

// The write that ends a member update, through the noted record: false, with
// nothing changed, unless the note still holds for this object and key.
inline bool write_noted_member(value obj, value key, value v) {
  const member_update_note& note = member_update;
  if (obj != note.obj || key != note.key) return false;
  return store_unless_accessor(note.record, v);
}

// Calls a catch-all Property with the receiver, the key and the value
// (nothing for a read); answers its result.
value call_catch_all(VM& vm, value catch_all, value receiver, value key, value v);

}  // namespace nlv
