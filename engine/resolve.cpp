// Unqualified names: reading along the enclosing namespaces and the scope
// chain, writing, defining and deleting.
#include "engine/resolve.h"

#include <cstring>

#include "core/tokenizer.h"
#include "engine/error.h"
#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// The namespace that GSETNS, GSETC and definitions write to, which must be
// an object.
value namespace_to_define_in(VM& vm) {
  value ns = vm.current_namespace();
  if (!is_object_like(ns)) vm.throw_wrong_type(ns);
  return ns;
}

// Searches a class's chain of bases for the scope-chain lookup.
value find_in_bases(VM& vm, value cls, value name) {
  // Starts at the base rather than at cls, because the caller has already looked in cls itself.
  // The depth limit ends the walk even if the links form a circle.
  value link = object_class(cls);
  for (int depth = 0; depth < max_link_depth; ++depth, link = object_class(link)) {
    if (!is_object(link) && !is_native_object(link)) break;
    value record = find_property(vm, link, name);
    if (value_is_set(record)) return record;
  }
  return value{};
}

// The full rules, kept apart so that the common cases decided inline pay
// for none of this.
[[gnu::noinline]] bool get_variable_by_rules(VM& vm, value name, value* out) {
  // At a class the walk goes outward to the enclosing namespace and not to the base. A member
  // found here is read through read_member with the namespace that holds it; one found afterwards
  // by scope_chain_find is handed over as stored.
  value ns = vm.current_namespace();
  for (int depth = 0; depth < max_link_depth && is_object_like(ns); ++depth) {
    value record = find_property(vm, ns, name);
    if (value_is_set(record)) {
      *out = read_member(vm, record, ns, name);
      return true;
    }
    ns = is_class(ns) ? class_of(ns)->enclosing : object_class(ns);
  }
  return scope_chain_find(vm, name, out);
}

// While the walk finds the name, create has no say: the existing member is written even for
// GSETNEW. It matters only in the fallback to the global scope, where an existing name then
// raises. Failures raise, so a return always means true.
[[gnu::noinline]] bool set_variable_by_rules(VM& vm, value name, value v, bool create) {
  value ns = vm.current_namespace();
  for (int depth = 0; depth < max_link_depth && is_object_like(ns); ++depth) {
    value record = find_property(vm, ns, name);
    if (value_is_set(record)) {
      write_member(vm, record, ns, name, v);
      return true;
    }
    ns = object_class(ns);
  }
  scope_set_variable(vm.global_scope(), name, v, create);
  return true;
}

}  // namespace

bool get_variable(VM& vm, value name, value* out) {
  if (read_plain_variable(vm, name, out)) return true;
  return get_variable_by_rules(vm, name, out);
}

bool set_variable(VM& vm, value name, value v, bool create) {
  if (write_plain_variable(vm, name, v)) return true;
  return set_variable_by_rules(vm, name, v, create);
}

bool scope_chain_find(VM& vm, value name, value* out) {
  // Remembers the namespace searched last, so neighbouring scopes that share one cost a single
  // search. For scopes with namespaces A, A, B, A the searches are A, B and A again.
  value searched{};
  for (scope* s = vm.scopes; s; s = s->next) {
    if (s->ns == searched) continue;
    searched = s->ns;
    if (!is_object_like(searched)) continue;
    value record = find_property(vm, searched, name);
    // The bases are tried before the next scope, so a member inherited by a nearer class hides a
    // direct member of a later namespace. scope_chain_lookup leaves the bases out.
    if (!value_is_set(record) && is_class(searched)) record = find_in_bases(vm, searched, name);
    if (value_is_set(record)) {
      *out = member_value(record);
      return true;
    }
  }
  return false;
}

bool scope_chain_lookup(scope* s, value name, value* out) {
  for (; s; s = s->next) {
    if (!is_object_like(s->ns)) continue;
    value record = find_property(*s->vm, s->ns, name);
    if (value_is_set(record)) {
      *out = member_value(record);
      return true;
    }
  }
  return false;
}

void scope_set_variable(scope& s, value name, value v, bool create) {
  VM& vm = *s.vm;
  value ns = s.ns;
  if (!is_object_like(ns)) vm.throw_wrong_type(ns);
  // The search that finds nothing still leaves the hash and bucket for object_add_member, which
  // saves a second search. Nothing may change the namespace's members between the two calls.
  uint32_t hash = 0;
  int32_t bucket = -1;
  value record = find_property(vm, ns, name, &hash, &bucket);
  if (value_is_set(record)) {
    if (create) vm.throw_already_defined(name);
    write_member(vm, record, ns, name, v);
  } else if (create) {
    object_add_member(vm, ns, name, v, hash, bucket, 0);
  } else {
    vm.throw_error(error_variable_not_found, name);
  }
}

void define_variable(VM& vm, value name, value v) {
  value ns = namespace_to_define_in(vm);
  uint32_t hash = 0;
  int32_t bucket = -1;
  if (value_is_set(find_property(vm, ns, name, &hash, &bucket))) vm.throw_already_defined(name);
  // The catch-all is kept in the class record and not in the member table. With a value that is no
  // Property, or in a namespace that is no class, undefined is added like an ordinary member name.
  if (name == undefined_value && is_property(v) && is_class(ns)) {
    class_of(ns)->catch_all = v;
    note_chain_change(vm);
    return;
  }
  object_add_member(vm, ns, name, v, hash, bucket, 0);
}

void define_in_namespace(VM& vm, value name, value v) {
  if (!is_symbol(name)) vm.throw_error(error_internal);
  value ns = namespace_to_define_in(vm);
  define_member_hook define = record_of(ns)->define_member;
  if (!define) vm.throw_wrong_type(ns);
  define(vm, ns, name, v);
}

// Removal stops at the first namespace that has the name, so a member of the same name further
// along stays and can show through afterwards.
bool delete_variable(VM& vm, value name) {
  value ns = vm.current_namespace();
  for (int depth = 0; depth < max_link_depth && is_object_like(ns); ++depth) {
    if (value_is_set(find_property(vm, ns, name))) {
      object_delete_property(vm, ns, name);
      return true;
    }
    ns = object_class(ns);
  }
  value global = vm.global_scope().ns;
  if (is_object_like(global)) object_delete_property(vm, global, name);
  return true;
}

value get_value_by_path(VM& vm, const char* path) {
  tool::tokenizer pieces(path, int(std::strlen(path)), ".");
  tool::slice<char> piece;
  value current{};
  for (bool first = true; pieces.next(piece); first = false) {
    // An empty piece names the empty name (a zero length would mean "up to
    // the terminator" to the interning call).
    value name = piece.length ? symbol_value_of_chars(piece.start, piece.length)
                              : symbol_value_of("");
    bool found = first ? scope_chain_find(vm, name, &current)
                       : get_property(vm, current, name, &current);
    if (!found || !value_is_set(current)) return undefined_value;
  }
  // A path without pieces never enters the loop and leaves current unset, which also answers
  // undefined.
  return value_is_set(current) ? current : undefined_value;
}

}  // namespace nlv
