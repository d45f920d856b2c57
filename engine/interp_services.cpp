// The defaults of the services installed by the libraries above the engine.
#include "engine/interp_services.h"

#include "engine/error.h"
#include "engine/native_library.h"
#include "engine/symbol.h"

namespace nlv {

namespace {

// Plug-ins need nothing from the loading services; files do.
value no_include(VM& vm, value path, bool library) {
  if (library) return bool_value(include_native_library(vm.global_scope(), path));
  vm.throw_error(error_file_not_found, text_of(path));
}

value no_like(VM& vm, value, value) { vm.throw_error(error_not_available, "like"); }

}  // namespace

include_fn& include_service() {
  static include_fn service = no_include;
  return service;
}

like_fn& like_service() {
  static like_fn service = no_like;
  return service;
}

}  // namespace nlv
