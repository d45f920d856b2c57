// Nested functions: each body is compiled after the enclosing code in the
// same buffer and with its own part of the literal list, then turned into a
// CompiledCode that the enclosing code loads as a literal.
#include "compiler/compiler.h"
#include "compiler/compile.h"
#include "engine/opcodes.h"
#include "engine/bytes.h"
#include "engine/function.h"
#include "engine/symbol.h"
#include "engine/tuple.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv {

// Names, bytes and line table stay pinned because each later allocation could move or free them.
value compiler::make_code(value name_symbol, value parameter_names) {
  pinned names(vm, parameter_names);
  pinned code(vm, make_bytes(*vm, start_, code_position()));
  pinned table(vm, line_table());
  int32_t count = literal_count_ - first_literal_;
  // Slots 0 to 4 hold the code's own fields. Literals follow from slot 5, matching the indexes
  // add_literal hands out, so an operand is directly a tuple slot.
  value cc = make_compiled_code(*vm, 5 + count, code.get(), table.get(), names.get(), input_name());
  tuple_set(cc, code_function_name, name_symbol);
  for (int32_t i = 0; i < count; ++i)
    tuple_set(cc, 5 + i, array_get(*vm, literal_array(), first_literal_ + i));
  return cc;
}

void compiler::begin_function() {
  // The start is saved as an offset, which end_function adds to the buffer's address at that time.
  saved_functions_.push_back({frame_count, int32_t(start_ - buffer_.get()), first_literal_, break_base,
                              continue_base, nest_base, lines_base, try_chain});
  lines_base = lines.size();
  try_chain = nullptr;
  open_scope();
  // These two take indexes 1 and 2, so parameters begin at 3; end_function skips exactly two
  // names.
  declare(scope_chain, "this", true);
  declare(scope_chain, "!next", true);
  frame_count = 0;
  start_ = write_;
  first_literal_ = literal_count_;
  literal_indexes_.emplace_back();
  break_base = breaks.size();
  continue_base = continues.size();
  nest_base = nest.size();
  // The flag is down while the header is emitted and up again for the body's first instruction.
  new_line = false;
  emit_op_bytes(op_AFRAME, 0, 0);
  new_line = true;
}

// The code object must be built first, while start_, the literals and the scope still describe the
// nested function.
void compiler::end_function(const std::string& name, int type) {
  value params = undefined_value;
  const auto& names = scope_chain->names;
  if (names.size() > 2) {
    params = make_array(*vm, int32_t(names.size() - 2));
    for (size_t i = 2; i < names.size(); ++i)
      array_set(*vm, params, int32_t(i - 2), symbol_value_of(names[i].text.c_str()));
  }
  value cc = make_code(symbol_value_of(name.c_str()), params);
  pinned code(vm, cc);
  close_scope();
  saved_function& s = saved_functions_.back();
  // Each end mark is set back from the nested base before that base is restored. If the outer
  // function has 4 literals from 0 and the nested one adds 3, the count drops from 7 to 4.
  write_ = start_;
  start_ = buffer_.get() + s.start;
  literal_count_ = first_literal_;
  first_literal_ = s.first_literal;
  literal_indexes_.pop_back();
  break_base = s.break_base;
  continue_base = s.continue_base;
  nest_base = s.nest_base;
  frame_count = s.frame_count;
  lines.resize(lines_base);
  lines_base = s.lines_base;
  try_chain = s.try_chain;
  saved_functions_.pop_back();
  // Runs after the restore, so both land in the enclosing function; with 4 literals there, the
  // code gets index 9.
  emit_literal(add_literal(code.get()));
  emit_op_byte(op_CLOSE, type);
}

}  // namespace nlv
