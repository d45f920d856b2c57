// Compiled script files: writing a compiled module as a kind-1 stream, and
// loading one back. A file is read once into memory; when the VM holds a
// list of expected digests, a file listed in it (under its canonical path)
// must have exactly the listed digest, and the bytes checked are the bytes
// loaded. The code is verified before it runs.
#pragma once

#include "core/wstr.h"
#include "engine/value.h"

namespace nlv {

class stream;
struct scope;

// Writes the code of the module function (or the code itself) as a kind-1
// stream; false when a byte is refused or a value cannot be written.
bool write_compiled_stream(VM& vm, value module, stream& out);

// Reads a kind-1 stream into a function of no arguments that runs in the
// scope's namespace, as a module compiled there does: errors 22 and 23
// for a wrong header (the stream is left open), false when the rest is
// damaged.
bool read_compiled_stream(scope& s, stream& in, value* function);

// Reads the compiled file into a function of no arguments. Raises error 18
// when the file cannot be read or its digest differs from the list, errors
// 22 and 23 for a wrong header; false when the rest is damaged.
bool read_compiled_file(scope& s, const tool::wstring& path, value* function);

// Reads and runs the compiled file; false when its body is damaged or a
// script error ends its run (the error stays in result register 0).
bool load_compiled_file(scope& s, const char16_t* path);

}  // namespace nlv
