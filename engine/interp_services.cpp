// The defaults of the services installed by the libraries above the engine.
#include "engine/interp_services.h"

#include "engine/error.h"
#include "engine/include_file.h"
#include "engine/symbol.h"

namespace nlv {

namespace {

value no_like(VM& vm, value, value) { vm.throw_error(error_not_available, "like"); }

}  // namespace

include_fn& include_service() {
  static include_fn service = include_from_code;
  return service;
}

like_fn& like_service() {
  static like_fn service = no_like;
  return service;
}

}  // namespace nlv
