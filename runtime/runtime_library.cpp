// The runtime library's installer (runtime/runtime_library.h).
#include "runtime/runtime_library.h"

#include "compiler/compile.h"
#include "engine/builtin_classes.h"
#include "engine/interp_services.h"
#include "runtime/bytes_class.h"
#include "runtime/date_class.h"
#include "runtime/like.h"
#include "runtime/regexp_class.h"
#include "runtime/runtime.h"
#include "runtime/stream_class.h"
#include "runtime/string_class.h"
#include "runtime/xml_scanner_class.h"

namespace nlv {

void install_runtime_library() {
  install_compiler();
  // Each line stores a function pointer in the slot its step names, so the order of these lines
  // does not matter; the routines get their VM only when the set-up table is run. A step left out
  // here would keep whatever its slot held before.
  vm_setup_entry(setup_object_and_class) = install_object_and_class;
  vm_setup_entry(setup_function_and_property) = install_function_and_property;
  vm_setup_entry(setup_array) = install_array_class;
  vm_setup_entry(setup_symbol) = install_symbol_class;
  vm_setup_entry(setup_string) = register_string_class;
  vm_setup_entry(setup_integer) = install_integer_class;
  vm_setup_entry(setup_bytes) = register_bytes_class;
  vm_setup_entry(setup_float) = install_float_class;
  vm_setup_entry(setup_error) = install_error_class;
  vm_setup_entry(setup_stream) = register_stream_class;
  vm_setup_entry(setup_regexp) = register_regexp_class;
  vm_setup_entry(setup_date) = register_date_class;
  vm_setup_entry(setup_xml_scanner) = register_xmlscanner_class;
  vm_setup_entry(setup_global_functions) = install_global_functions;
  vm_setup_entry(setup_math) = install_math;
  vm_setup_entry(setup_compiler_functions) = install_compiler_functions;
  // Not a set-up step and not tied to one VM: it puts like_value in the slot that like_service()
  // refers to, replacing what was there.
  like_service() = like_value;
}

}  // namespace nlv
