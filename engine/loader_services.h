// The loading services the native API's runners call: running a source
// stream as a module, evaluating a text as a function body, loading a
// compiled file, and handing a script error to the script's "onError". The
// first two need the compiler, which lives in the libraries above the
// engine; the runtime library installs them when it gives a VM its
// compiler. Until then they raise error 29 "operation %s is not available".
#pragma once

#include "engine/value.h"

namespace nlv {

class stream;
struct scope;

struct loader_services {
  // Compiles and runs the stream as a module in the scope; with an output
  // stream the text outside script code goes there. Answers the result.
  value (*load_stream)(scope& s, stream& in, stream* out);
  // Evaluates the text as a function body with `self` as this.
  value (*eval_text)(scope& s, value self, const char16_t* text, int32_t length);
  // False with the error in result register 0 when the file fails.
  bool (*load_compiled_file)(scope& s, const char16_t* path);
  // Calls the global function "onError" with the error; false when there is
  // none or it raised in turn (that error is dropped).
  bool (*call_error_handler)(scope& s, value error);
};

loader_services& loader_service_table();

// The engine's own "onError" call, the default of the table.
bool call_error_handler(scope& s, value error);

}  // namespace nlv
