// The check that compiled code read from outside the process passes before
// it may run: the shape of the CompiledCode tuple, and of its bytecode that
// every instruction decodes inside the code, every jump lands on an
// instruction, the code cannot run off its end, literal, variable and
// argument operands are in range, functions are made only from code
// literals, and the line records point inside the code. Code literals are
// checked the same way, each on its own.
#pragma once

#include "engine/value.h"

namespace nlv {

class VM;

// True when the CompiledCode value and every code literal in it pass.
bool verify_compiled_code(value code);

// Fuses the bytecode of the code and of every code literal in it and marks
// it as code from outside, which runs under the loaded-code guard
// (engine/loaded_code_guard.h); for code that passed the check, at `code`,
// a place the collector updates. May collect.
void fuse_compiled_code(VM& vm, value* code);

}  // namespace nlv
