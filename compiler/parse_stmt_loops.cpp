// Conditionals, loops with labels, break and continue, and switch. A jump
// out of nested constructs releases what each of them holds, as their normal
// exits would: for-in cells are dropped and try statements are left through
// their finally blocks.
#include <string>

#include "compiler/compiler.h"
#include "engine/opcodes.h"

namespace nlv {

// A label follows the loop's keyword after a colon, as in while:outer (...). An empty answer means
// there is none.
std::string compiler::parse_label() {
  int t = next_token();
  if (t != ':') {
    push_back_token(t);
    return {};
  }
  if (next_token() != tok_identifier) syntax_error("Expecting name of the loop");
  return token_text;
}

void compiler::check_nested_loops() {
  if (breaks.size() >= max_nested_loops || continues.size() >= max_nested_loops)
    syntax_error("Too many nested loops");
}

// continue_index is taken before the continue entry is pushed, so it is that entry's index;
// pushing in the other order would make it one too high.
void compiler::push_loop(const std::string& label, int32_t chain, int32_t continue_target) {
  check_nested_loops();
  breaks.push_back({frame_count, chain, label, nest.size(), int32_t(continues.size())});
  continues.push_back({frame_count, continue_target, nest.size()});
}

// Pops the loop's entries and answers its break chain.
int32_t compiler::pop_loop() {
  int32_t chain = breaks.back().chain;
  breaks.pop_back();
  continues.pop_back();
  return chain;
}

// A ';' that the sub-statement left is consumed before the keyword that may
// follow it.
int compiler::token_after_statement() {
  int t = next_token();
  if (t == ';') t = next_token();
  return t;
}

// start receives the address a loop jumps back to for its next test: the first name's initializer,
// or the end of the list if that name has none, with -1 as the mark for not set. Without f, var is
// not taken as a declaration.
void compiler::parse_condition(block_frame* f, lvalue& d, int32_t* start) {
  expect('(');
  int t = next_token();
  if (t == tok_var && f) {
    if (start) *start = -1;
    parse_var_list(*f, &d, start);
    if (start && *start < 0) *start = code_position();
  } else {
    push_back_token(t);
    if (start) *start = code_position();
    parse_expression(d, false);
  }
  expect(')');
  emit_load(d);
}

// A variable declared in the condition lives across both branches, which meet before close_frame
// emits the one UNFRAME.
void compiler::parse_if() {
  block_frame f;
  lvalue c;
  parse_condition(&f, c, nullptr);
  int32_t otherwise = 0;
  emit_branch(op_BRF, otherwise);
  parse_statement();
  int t = token_after_statement();
  if (t == tok_else) {
    int32_t done = 0;
    emit_branch(op_BR, done);
    resolve_here(otherwise);
    parse_statement();
    t = next_token();
    if (t != ';') push_back_token(t);
    resolve_here(done);
  } else {
    push_back_token(t);
    resolve_here(otherwise);
  }
  close_frame(f);
}

void compiler::parse_while() {
  std::string label = parse_label();
  block_frame f;
  lvalue c;
  int32_t start = 0;
  // The frame is emitted ahead of start, so jumping back does not open it again. A failed
  // condition and the breaks share the exit chain, resolved just before the UNFRAME.
  parse_condition(&f, c, &start);
  int32_t exit = 0;
  emit_branch(op_BRF, exit);
  push_loop(label, exit, start);
  parse_statement();
  exit = pop_loop();
  emit_jump(op_BR, start);
  resolve_here(exit);
  close_frame(f);
}

void compiler::parse_do() {
  std::string label = parse_label();
  int32_t body = 0, to_condition = 0;
  emit_branch(op_BR, body);
  int32_t k = code_position();
  // continue needs an address that is known while the body is compiled, but the condition comes
  // after the body. So continue jumps back to k, and this branch jumps on to the condition; the BR
  // above skips it on entry.
  emit_branch(op_BR, to_condition);
  int32_t p = resolve_here(body);
  push_loop(label, 0, k);
  parse_statement();
  int32_t exit = pop_loop();
  resolve_here(to_condition);
  expect(tok_while);
  lvalue c;
  parse_condition(nullptr, c, nullptr);
  expect(';');
  emit_jump(op_BRT, p);
  resolve_here(exit);
}

// Code is emitted in the order the source is read: test, step, body. It runs as test, body, step,
// test, so the body ends with a jump back to step, where continue goes too.
void compiler::parse_for() {
  std::string label = parse_label();
  expect('(');
  block_frame f;
  lvalue first;
  int t = next_token();
  bool declared = t == tok_var;
  if (declared) {
    parse_var_list(f, &first, nullptr);
  } else {
    push_back_token(t);
    parse_expression(first, false);
  }
  t = next_token();
  if (t == tok_in) return parse_for_in(first, label, f);
  check(t, ';');
  // A member or item pushed its object: the access is made, so no cell is
  // left behind on the stack.
  if (!declared && (first.access == lvalue::item || first.access == lvalue::property)) emit_load(first);
  int32_t test = code_position();
  t = next_token();
  if (t == ';') {
    // A missing condition counts as true, so only a jump out of the loop ends it.
    emit_op(op_T);
  } else {
    push_back_token(t);
    parse_statement_expression();
    expect(';');
  }
  int32_t body = 0, exit = 0;
  emit_branch(op_BRT, body);
  emit_branch(op_BR, exit);
  int32_t step = code_position();
  t = next_token();
  if (t != ')') {
    push_back_token(t);
    parse_statement_expression();
    expect(')');
  }
  emit_jump(op_BR, test);
  resolve_here(body);
  push_loop(label, exit, step);
  parse_statement();
  exit = pop_loop();
  emit_jump(op_BR, step);
  resolve_here(exit);
  close_frame(f);
}

void compiler::parse_for_in(lvalue& var, const std::string& label, block_frame& f) {
  require_lvalue(var);
  // A member or item would need its object and key again at every step,
  // where the loop keeps its collection and position instead.
  if (var.access == lvalue::item || var.access == lvalue::property) syntax_error("for-in variable must be a name");
  lvalue collection;
  parse_rhs(collection);
  emit_load(collection);
  emit_op(op_PUSH);
  expect(')');
  emit_op(op_NOTHING);
  emit_store(var);
  emit_op(op_PUSH);
  int n = var.count();
  int32_t body = 0, empty = 0, exit = 0;
  // The first NEXT stands apart so that an empty collection reaches the otherwise part. With two
  // items the NEXT at k runs twice, and the second time leaves through exit, past otherwise, as a
  // break does.
  emit_op_word(op_NEXT, n);
  emit_store(var);
  emit_branch(op_BRDEF, body);
  emit_branch(op_BR, empty);
  int32_t k = code_position();
  emit_op_word(op_NEXT, n);
  emit_store(var);
  emit_branch(op_BRDEF, body);
  emit_branch(op_BR, exit);
  resolve_here(body);
  // Pushed before push_loop, so the loop's recorded depth includes its own two cells: its own
  // break and continue keep them, and a jump to an outer loop drops them in leave_to.
  nest.push_back({false, frame_count, nullptr});
  push_loop(label, exit, k);
  parse_statement();
  int t = token_after_statement();
  exit = pop_loop();
  nest.pop_back();
  emit_jump(op_BR, k);
  resolve_here(empty);
  if (t == tok_otherwise) {
    parse_statement();
    t = next_token();
    if (t != ';') push_back_token(t);
  } else {
    push_back_token(t);
  }
  resolve_here(exit);
  emit_op(op_DROP);
  emit_op(op_DROP);
  close_frame(f);
}

void compiler::parse_switch() {
  expect('(');
  lvalue v;
  parse_comma_expression(v, true);
  emit_load(v);
  expect(')');
  block_frame f;
  open_frame(f);
  // The value is kept in a local named '.', index 1 of the new frame, so the cases of a nested
  // switch find their own value first.
  declare(f.scope, ".", true);
  emit_op_bytes(op_ESET, 0, 1);
  expect('{');
  check_nested_loops();
  breaks.push_back({frame_count, 0, std::string(), nest.size(), -1});
  int32_t test = 0;
  bool have_test = false, started = false;
  int32_t default_position = -1;
  for (;;) {
    int t = next_token();
    if (t == '}') break;
    if (t == tok_case) {
      int32_t fall = 0;
      // test holds the jump of the last failed comparison. In case 1: a; case 2: b; a failed 1
      // lands on the comparison with 2, while the end of a branches over that comparison into b.
      if (have_test) {
        emit_branch(op_BR, fall);
        resolve_here(test);
        test = 0;
      }
      emit_local(op_EREF, lookup_local("."));
      emit_op(op_PUSH);
      lvalue value;
      parse_argument(value);
      emit_load(value);
      expect(':');
      emit_op(op_EQ);
      emit_branch(op_BRF, test);
      have_test = started = true;
      resolve_here(fall);
    } else if (t == tok_default) {
      expect(':');
      // A default written first is jumped over, so the cases after it are compared before it is
      // chosen.
      if (!have_test) emit_branch(op_BR, test);
      have_test = started = true;
      default_position = code_position();
    } else {
      if (!started) syntax_error("Expecting 'case' | 'default'");
      if (t == tok_eof) check(t, '}');
      push_back_token(t);
      parse_statement();
    }
  }
  int32_t exit = breaks.back().chain;
  breaks.pop_back();
  // When no comparison succeeds, control goes to default wherever it was written, or past the
  // cases if there is none.
  if (have_test) resolve(test, default_position >= 0 ? default_position : code_position());
  resolve_here(exit);
  close_frame(f);
}

// Releases everything between here and a loop's entry: for-in cells, try
// handlers and finally blocks, then the frames.
void compiler::leave_to(int32_t target_frames, size_t nest_depth) {
  // i follows the depth of the emitted code while frame_count stays. Frames opened inside an entry
  // go before its cells. With frame_count 4, a try at 3, a for-in at 2 and a target of 1: UNFRAME,
  // finally call, UNFRAME, two DROPs, UNFRAME.
  int i = frame_count;
  for (size_t k = nest.size(); k > nest_depth; --k) {
    const nest_entry& e = nest[k - 1];
    if (e.is_try && e.record->in_protected) emit_op(op_EH_POP);
    for (; i > e.frame_count; --i) emit_op(op_UNFRAME);
    if (e.is_try) {
      emit_branch(op_BC_S_CALL, e.record->finally_chain);
    } else {
      emit_op(op_DROP);
      emit_op(op_DROP);
    }
  }
  unframe(i - target_frames);
}

void compiler::parse_break(bool is_continue) {
  int t = next_token();
  std::string label;
  if (t == tok_identifier) {
    label = token_text;
  } else {
    push_back_token(t);
  }
  if (breaks.size() == break_base && !is_continue) syntax_error("Break outside of loop or switch");
  if (continues.size() == continue_base && is_continue) syntax_error("Continue outside of loop");
  size_t found = breaks.size();
  // The search goes outward and stops at break_base. Without a label the first usable entry is
  // taken; a continue passes over a switch, whose continue_index is -1, to the loop around it.
  for (size_t k = breaks.size(); k > break_base; --k) {
    const break_entry& e = breaks[k - 1];
    if (is_continue && e.continue_index < 0) continue;
    if (label.empty() || e.label == label) {
      found = k - 1;
      break;
    }
  }
  if (found == breaks.size()) syntax_error("Loop with such name is not found");
  if (is_continue) {
    const continue_entry& c = continues[size_t(breaks[found].continue_index)];
    leave_to(c.frame_count, c.nest_depth);
    emit_jump(op_BR, c.target);
  } else {
    // A reference is needed, because emit_branch adds this jump to the entry's own chain, which is
    // resolved once the construct ends. A continue's target is already known.
    break_entry& b = breaks[found];
    leave_to(b.frame_count, b.nest_depth);
    emit_branch(op_BR, b.chain);
  }
}

}  // namespace nlv
