// The set-up steps of the library's classes and the interpreter services it
// provides. Installing them here, from one call the program makes, keeps the
// linker from dropping a class whose file nothing else names.
#include "runtime/runtime_library.h"

#include "engine/builtin_classes.h"
#include "engine/interp_services.h"
#include "runtime/like.h"
#include "runtime/regexp_class.h"
#include "runtime/string_class.h"

namespace nlv {

void install_runtime_library() {
  vm_setup_entry(setup_string) = register_string_class;
  vm_setup_entry(setup_regexp) = register_regexp_class;
  like_service() = like_value;
}

}  // namespace nlv
