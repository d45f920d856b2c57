// The VM's loading services over the compiler: running a source stream or
// file as a module, evaluating a text or stream as a function body, parsing
// a data text, and compiling a source file into a compiled file. Each keeps
// the VM as it found it (the name of the source being run, the standard
// output, the current namespace, the compiler's input) on every path,
// script errors included.
#pragma once

#include <cstdint>

#include "core/wstr.h"
#include "engine/value.h"

namespace nlv {

class stream;
struct scope;

// With `out` the module runs in template mode, its text outside script code
// going to `out` (error 26 when it cannot be written). Nothing for an input
// without code. A non-zero first line numbers the first line read.
value load_stream(scope& s, stream& in, stream* out, int32_t first_line);
// The file as UTF-8 text; error 18 when it cannot be opened.
value load_file(scope& s, const tool::wstring& path, stream* out);

// The text as a function body with `self` as this; undefined when empty.
value eval_stream(scope& s, value self, stream& in);
value eval_text(scope& s, value self, const char16_t* text, int32_t length);

// One data value: literals, arrays, plain objects, bare names as symbols;
// undefined when empty.
value parse_data_stream(scope& s, stream& in);
value parse_data_text(scope& s, const char16_t* text, int32_t length);

// Compiles the UTF-8 source into the compiled file at `output` (written
// whole or not at all); an empty source gives an empty file. False when a
// file cannot be opened or written, or the output is the source itself;
// syntax errors are raised.
bool compile_file(scope& s, const tool::wstring& source, const tool::wstring& output, bool template_mode);

// Makes the engine's loading entries (native API, include) run through the
// services above.
void install_loading_services();

}  // namespace nlv
