// What the runtime library's files share: the install routines the set-up
// table runs (runtime_library.cpp puts them there), and the global
// conversions that other classes use.
#pragma once

#include "engine/value.h"

namespace nlv {

class stream;

void install_object_and_class(VM& vm);
void install_function_and_property(VM& vm);
void install_array_class(VM& vm);
void install_symbol_class(VM& vm);
void install_integer_class(VM& vm);
void install_float_class(VM& vm);
void install_error_class(VM& vm);
void install_global_functions(VM& vm);
void install_math(VM& vm);
void install_compiler_functions(VM& vm);

// Writes the value as text: a String's characters, a Symbol's name, any other
// value through the stream's value output (arrays as their elements).
bool write_text(VM& vm, value v, stream& out);

// The elements of the array in the cell, written as text and separated by
// the String in separator_cell (',' without one); an array met again inside
// itself writes "<recursive reference!>".
bool join_array(VM& vm, value* array_cell, value* separator_cell, stream& out);

// Calls the script function fn with `self` as receiver (the global object
// for null) and the arguments; answers its result. Errors go on as
// error_event.
// The native of the global eval and of Object.eval.
value eval_native(VM& vm);

value call_back(VM& vm, value self, value fn, int argc, const value* argv);

}  // namespace nlv

#include <span>
#include "core/wstr.h"

namespace nlv {

// Compiles the text as a function body with the parameter names, in the
// global scope; no value (all zero) for a text without tokens. A VM without
// a compiler raises error 29 "operation %s is not available" with COMPILER.
value compile_text(VM& vm, const tool::wstring& text, std::span<const tool::wstring> names);

}  // namespace nlv
