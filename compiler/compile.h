#pragma once
// The compile operations the loading services and the global functions
// call. Each compiles the input attached to the VM's compiler and answers a
// function to run, or no value at all (all zero) when the input holds no
// token. A syntax error arrives as error_syntax after the compiler has
// cleaned up; any other error that ends a compilation carries the input's
// name and line as the first line of its trace.
#include <cstdint>
#include <span>

#include "core/wstr.h"
#include "engine/value.h"

namespace nlv {

struct scope;

// A whole source as a function of no arguments; in template mode the text
// before the first "<%" is output. A non-zero first line numbers the first
// line read.
value compile_module(scope& s, bool template_mode, int32_t first_line);
// The text of eval and of the Function constructor: the names are its
// arguments, and the function answers what its last statement left.
value compile_function_text(scope& s, std::span<const tool::wstring> argument_names);
// One data expression: literals, arrays, plain objects, bare names as
// symbols.
value compile_data(scope& s);

// Gives every VM made afterwards with the compiler permission its own
// compiler (made in its set-up, freed with it). The runtime library's
// installer calls it; calling it again changes nothing.
void install_compiler();

}  // namespace nlv
