// Name resolution: where an unqualified name is read, written, defined and
// deleted. Reads walk the namespaces that enclose the running code (the
// current namespace, then a class's enclosing namespace or an object's
// class), then the VM's scope chain; writes and deletes follow class links
// only and end in the global scope's namespace.
//
// Reads and writes may call getters, setters and Properties and so collect.
#pragma once

#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/vm.h"

namespace nlv {

struct scope;

// GREF: true with the value (getters and Properties applied), false when the
// name is found nowhere (the caller raises error_variable_not_found).
bool get_variable(VM& vm, value name, value* out);

// GSET (create off) and GSETNEW (create on).
bool set_variable(VM& vm, value name, value v, bool create);

// The common cases of reading and writing a variable, decided without
// calls: the name (a symbol) is a plain member of the current namespace, an
// Object-kind object; for a write also not a constant. False, with nothing
// changed, in every other case; the full rules then apply.
inline bool read_plain_in_namespace(value ns, value name, value* out) {
  return is_symbol(name) && is_object_kind_ref(ns) && load_plain(find_symbol_member(ns, name), out);
}
inline bool read_plain_variable(VM& vm, value name, value* out) {
  return read_plain_in_namespace(vm.current_namespace(), name, out);
}
inline bool write_plain_variable(VM& vm, value name, value v) {
  value ns = vm.current_namespace();
  return is_symbol(name) && is_object_kind_ref(ns) && store_plain(find_symbol_member(ns, name), v);
}

// Writes the name in the scope record's namespace: with create, an existing
// member raises error_already_defined and a missing one is added; without, a missing one
// raises error_variable_not_found. Properties are called; constants raise error_read_only.
void scope_set_variable(scope& s, value name, value v, bool create);

// GSETNS: a new member of the current namespace (error_already_defined when present); an
// undefined name with a Property value becomes a class's catch-all.
void define_variable(VM& vm, value name, value v);

// GSETC: applies the current namespace's define-member hook; a name that is
// not a symbol raises error_internal.
void define_in_namespace(VM& vm, value name, value v);

// Removes the name from the first namespace on the write walk that has it,
// else from the global scope's namespace. Always true.
bool delete_variable(VM& vm, value name);

// The raw stored value found along the scope chain from its head.
bool scope_chain_find(VM& vm, value name, value* out);
// The raw stored value found in the namespace of the record or of a later
// one (each record's namespace only).
bool scope_chain_lookup(scope* s, value name, value* out);

// A dotted path ("a.b.c"): the first name from the scope chain, each later
// one through the value's get-property hook. Undefined when a step finds
// nothing.
value get_value_by_path(VM& vm, const char* path);

}  // namespace nlv
