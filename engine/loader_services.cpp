// The defaults of the loading services.
#include "engine/loader_services.h"

#include "engine/compiled_file.h"
#include "engine/error.h"
#include "engine/native_entry.h"
#include "engine/resolve.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace nlv {

namespace {

value no_load_stream(scope& s, stream&, stream*) {
  s.vm->throw_error(error_not_available, "load");
}

value no_eval_text(scope& s, value, const char16_t*, int32_t) {
  s.vm->throw_error(error_not_available, "eval");
}

}  // namespace

bool call_error_handler(scope& s, value error) {
  value handler;
  // A name that is missing or bound to something other than a function counts as no handler.
  if (!scope_chain_lookup(&s, symbol_value_of("onError"), &handler) || !is_function(handler))
    return false;
  try {
    // Just error_event is caught here; any other C++ exception passes through to the caller.
    call_function(s, handler, 1, &error);
  } catch (const error_event&) {
    return false;
  }
  return true;
}

// The table is built on the first call and shared by the whole process, so assigning a field
// through the reference replaces that service for every later caller.
loader_services& loader_service_table() {
  static loader_services table = {no_load_stream, no_eval_text, load_compiled_file,
                                  call_error_handler};
  return table;
}

}  // namespace nlv
