// The registration helpers of the native API (engine/registration.h,
// engine/native_class.h) when the engine has them; until then the few the
// runtime library uses, with the same names and meanings, from
// rt_register.cpp.
#pragma once

#if __has_include("engine/registration.h")
#include "engine/native_class.h"
#include "engine/registration.h"
#else
#include "engine/value.h"

namespace nlv {

struct native_method;
struct native_property;
struct scope;

struct constant_entry {
  const char* name;
  void* spare;
  value v;
};

void add_native_methods(VM& vm, value* cls, const native_method* methods);
void add_native_properties(VM& vm, value* cls, const native_property* properties);
void add_constants(VM& vm, value* cls, const constant_entry* constants);
value define_script_class(scope& s, const char* name, const native_method* methods,
                          const native_property* properties);
void define_global_functions(scope& s, const native_method* table);
value define_type_object(scope& s, const char* name, const dispatch* record);
void register_type_record(VM& vm);

}  // namespace nlv
#define QV_RUNTIME_OWN_REGISTRATION 1
#endif
