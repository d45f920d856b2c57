// Installing static tables of native methods, native properties, constants
// and global functions into a VM: on a class value through its own hooks, or
// as names of a scope's namespace. Tables end at an entry whose name is
// null. Installing may collect: class values are passed by reference, kept
// on the VM stack while the loop runs and handed back moved.
#pragma once

#include "engine/value.h"

namespace nlv {

struct native_method;
struct native_property;
struct scope;

// A constant of a built-in class: a name and a script value.
struct constant_entry {
  const char* name;
  void* spare;
  value v;
};

// Each entry is stamped with its record, its name interned, and set on the
// class through the class's set-property hook (a second install replaces).
void add_native_methods(VM& vm, value* cls, const native_method* methods);
void add_native_properties(VM& vm, value* cls, const native_property* properties);
// Each constant goes in through the class's define-member hook: error 30 for
// a name the class has.
void add_constants(VM& vm, value* cls, const constant_entry* constants);

// A Class named `name` without base, bound (created) in the scope's
// namespace, with the methods and properties installed. Answers the class.
value define_script_class(scope& s, const char* name, const native_method* methods,
                          const native_property* properties);

// Binds the entry's name to the entry's value in the scope's namespace.
void define_global_function(scope& s, const native_method* entry);
void define_global_functions(scope& s, const native_method* table);

// The value standing for an entry, its record stamped first.
value native_method_value(const native_method* entry);
value native_property_value(const native_property* entry);

}  // namespace nlv
