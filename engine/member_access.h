// The rules by which scripts read, write and define members: the key
// `prototype`, constants, members that are script Properties or native
// properties, the walk along the class chain, a class's catch-all property,
// index access, instance-of and membership. The object, class and namespace
// records use these functions as their hooks.
//
// Any of them may call script code or natives and so collect: the caller's
// unrooted copies of heap values are stale afterwards.
#pragma once

#include "engine/value.h"

namespace nlv {

// Member reads: the value, and whether the member was found. `obj` points at
// the receiver (a rooted cell is best: it is kept up to date).
bool object_get_property(VM& vm, value* obj, value key, value* out);
bool object_set_property(VM& vm, value obj, value key, value v);
bool class_set_property(VM& vm, value obj, value key, value v);

// Index access: reads see only own members and call no getters; writes
// follow the member-write rules.
value object_get_item(VM& vm, value obj, value key);
void object_set_item(VM& vm, value obj, value key, value v);
void class_set_item(VM& vm, value obj, value key, value v);

// Definitions (const and method): error 30 when the object already has the
// key as an own member, else a constant member. The class forms first take
// an undefined key with a Property value as the catch-all property.
bool object_define_member(VM& vm, value obj, value key, value v);
bool class_define_member(VM& vm, value obj, value key, value v);

// The SETPM step: `prototype` sets the class; an own member gets the value
// raw (constants too); otherwise the object's set-item hook stores it.
bool object_set_own_member(VM& vm, value obj, value key, value v);

// Whether the value is an instance of the class value. Without a VM a class
// value that is not object-like answers false instead of raising error 5.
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
// undefined, else error 6.
void set_prototype(VM& vm, value obj, value cls);

// How a found member record is read and written: a native property through
// its getter or setter, a Property by calling it with the receiver as this,
// anything else raw (writes of constants raise error 16). `key` names the
// member in error messages.
value read_member(VM& vm, value record, value receiver, value key);
void write_member(VM& vm, value record, value receiver, value key, value v);

// Calls a catch-all Property with the receiver, the key and the value
// (nothing for a read); answers its result.
value call_catch_all(VM& vm, value catch_all, value receiver, value key, value v);

}  // namespace nlv
