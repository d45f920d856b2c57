// try, catch and finally. The finally code is a subroutine: every way out of
// the statement (the normal end, return, break, continue, an error in the
// catch block) calls it.
#include "compiler/compiler.h"
#include "engine/opcodes.h"

namespace nlv {

void compiler::parse_try() {
  expect('{');
  try_record record;
  record.frame_count = frame_count;
  record.outer = try_chain;
  try_chain = &record;
  nest.push_back({true, frame_count, &record});
  int32_t handler = 0, done = 0;
  emit_branch(op_EH_PUSH, handler);
  parse_block(nullptr);
  emit_op(op_EH_POP);
  record.in_protected = false;
  emit_branch(op_BC_S_CALL, record.finally_chain);
  emit_branch(op_BR, done);
  resolve_here(handler);
  int t = next_token();
  if (t == tok_catch) {
    expect('(');
    expect(tok_identifier);
    std::string name = token_text;
    expect(')');
    expect('{');
    // The catch block is protected too, so that an error raised in it
    // still runs the finally block on its way out.
    int32_t rethrow = 0;
    record.in_protected = true;
    emit_branch(op_EH_PUSH, rethrow);
    parse_block(name.c_str());
    emit_op(op_EH_POP);
    record.in_protected = false;
    emit_branch(op_BC_S_CALL, record.finally_chain);
    emit_branch(op_BR, done);
    resolve_here(rethrow);
    emit_branch(op_BC_S_CALL, record.finally_chain);
    emit_op(op_THROW);
    t = next_token();
  } else {
    check_either(t, tok_catch, tok_finally);
    emit_branch(op_BC_S_CALL, record.finally_chain);
    emit_op(op_THROW);
  }
  resolve_here(record.finally_chain);
  try_chain = record.outer;
  nest.pop_back();
  if (t == tok_finally) {
    expect('{');
    emit_op(op_PUSH);
    parse_block(nullptr);
    emit_op(op_DROP);
  } else {
    push_back_token(t);
  }
  emit_op(op_BC_S_RETURN);
  resolve_here(done);
}

}  // namespace nlv
