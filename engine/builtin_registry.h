// The one list of the built-in classes every VM holds. The VM's class slots,
// its per-VM class records, the order in which a new VM sets its classes up
// and the collector's class roots are all generated from the lists below, so
// adding a class means writing its file (method table and install routine)
// and adding one line here; the class's file then puts its install routine
// in the set-up table (vm_setup_entry) at start-up.
#pragma once

#include <cstdint>

#include "engine/value.h"

// The class values the VM keeps, in the order the collector moves them (the
// order also decides the heap layout after a collection, so keep it). The
// spare slot is never set by the engine; it is moved like the others so a
// class stored there cannot be left behind.
#define QV_BUILTIN_CLASS_SLOTS(X) \
  X(object)                       \
  X(class)                        \
  X(array)                        \
  X(function)                     \
  X(property)                     \
  X(symbol)                       \
  X(string)                       \
  X(error)                        \
  X(integer)                      \
  X(float)                        \
  X(bytes)                        \
  X(spare)

// The set-up steps, in the order a new VM runs them.
//   STEP(name)                a step of its own
//   RECORD_STEP(name, type)   a step that makes a native class whose run-time
//                             record the VM keeps in the record slot `name`;
//                             `type` is the symbol `typeof` answers for its
//                             objects, or no_type_name for the record's name
// The standard streams are pointed at the null stream between `system` and
// `global_functions`, so a class's step goes before `system`.
#define QV_BUILTIN_SETUP_STEPS(STEP, RECORD_STEP) \
  STEP(global_constants) /* undefined, nothing, true, false */ \
  STEP(object_and_class)                                    \
  RECORD_STEP(type, no_type_name)                           \
  STEP(function_and_property)                               \
  STEP(array)                                               \
  STEP(symbol)                                              \
  STEP(string)                                              \
  STEP(integer)                                             \
  STEP(bytes)                                               \
  STEP(float)                                               \
  STEP(internal_types) /* Type objects of internal records */ \
  STEP(error)                                               \
  RECORD_STEP(stream, no_type_name) /* with stdin, console, stderr */ \
  RECORD_STEP(regexp, no_type_name)                         \
  RECORD_STEP(date, sym_date)                               \
  RECORD_STEP(xml_scanner, no_type_name)                    \
  RECORD_STEP(system, no_type_name)                         \
  STEP(global_functions)                                    \
  STEP(math)                                                \
  STEP(compiler)           /* only with the compiler permission */ \
  STEP(compiler_functions) /* only with the compiler permission */

namespace nlv {

#define QV_SETUP_STEP_ENUM(name) setup_##name,
#define QV_SETUP_RECORD_STEP_ENUM(name, type) setup_##name,
enum vm_setup_step : int {
  QV_BUILTIN_SETUP_STEPS(QV_SETUP_STEP_ENUM, QV_SETUP_RECORD_STEP_ENUM) setup_step_count,
};
#undef QV_SETUP_STEP_ENUM
#undef QV_SETUP_RECORD_STEP_ENUM

// The record slots of the VM, one per RECORD_STEP.
#define QV_NO_RECORD(name)
#define QV_RECORD_ENUM(name, type) name,
enum class vm_record : int {
  QV_BUILTIN_SETUP_STEPS(QV_NO_RECORD, QV_RECORD_ENUM) count,
};
#undef QV_RECORD_ENUM
constexpr int vm_record_count = static_cast<int>(vm_record::count);

// What `typeof` answers for the objects of each record slot: a symbol
// number, or no_type_name for the record's own name.
constexpr uint32_t no_type_name = 0;
#define QV_RECORD_TYPE_NAME(name, type) static_cast<uint32_t>(type),
constexpr uint32_t vm_record_type_names[vm_record_count] = {
    QV_BUILTIN_SETUP_STEPS(QV_NO_RECORD, QV_RECORD_TYPE_NAME)};
#undef QV_RECORD_TYPE_NAME
#undef QV_NO_RECORD

}  // namespace nlv
