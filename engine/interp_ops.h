// The opcodes that the dispatch loop runs out of line: each works on the
// VM's registers (stack pointer, instruction pointer, register 0), which the
// loop writes back before and reloads after the call.
#pragma once

#include <cstdint>

#include "engine/value.h"

namespace nlv::ops {

value literal(VM& vm, uint32_t index);
// The variable cell of EREF and ESET; damaged operands raise error 10.
value* environment_cell(VM& vm, int level, int index, int opcode);
bool truth(VM& vm, value v);

void get_variable(VM& vm, uint32_t lit);
void set_variable(VM& vm, uint32_t lit, bool create);
void define_constant(VM& vm, uint32_t lit);
void define_variable(VM& vm, uint32_t lit);
void delete_variable(VM& vm, uint32_t lit);

void get_property(VM& vm);
void set_property(VM& vm);
void get_item(VM& vm);
void set_item(VM& vm);
void set_own_member(VM& vm);
void delete_member(VM& vm);
void has_member(VM& vm);
void instance_of(VM& vm);

void shift_left(VM& vm);
void new_object(VM& vm, int ctor);
void new_vector(VM& vm);
void new_class(VM& vm, int is_class);
void close(VM& vm, int kind);
void enumerate(VM& vm, int mode);
void output(VM& vm);
void get_range(VM& vm);
void string_cut(VM& vm, int opcode);
void this_function(VM& vm);
void include(VM& vm, bool library);
void like(VM& vm);
void debug(VM& vm, int what);
void assert_value(VM& vm);

// Result registers.
void push_result(VM& vm);
void pop_result(VM& vm);
void compare_results(VM& vm, int opcode, int n);
void stack_results(VM& vm);

// The target offset of a SWITCH whose operands start at `operands`.
uint32_t switch_target(VM& vm, const uint8_t* operands);

}  // namespace nlv::ops
