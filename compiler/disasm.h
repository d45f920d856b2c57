#pragma once
// Compiled code as text, one instruction a line: "position NAME operands".
// Literal operands show the literal; nested functions follow, each under a
// line "== name".
#include <string>

#include "engine/value.h"

namespace nlv {

class VM;

std::string disassemble(VM& vm, value code);
// The instruction names alone, separated by spaces (nested code left out).
std::string opcode_names(VM& vm, value code);
// The line table as "line@position" pairs separated by spaces; empty when
// the code has none.
std::string line_table_text(value code);

}  // namespace nlv
