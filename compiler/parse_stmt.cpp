// Statements: the dispatch, blocks and their locals, var and const, output,
// return, throw, assert, delete, debug, include and the module loop.
#include <functional>
#include <string>

#include "compiler/compiler.h"
#include "engine/opcodes.h"

namespace nlv {

namespace {

// A namespace-level name: a visible local is assigned, any other name is
// defined in the current namespace.
void namespace_target(compiler& c, lvalue& d, const char* name) {
  c.emit_variable(d, name);
  if (d.access == lvalue::variable) {
    d.access = lvalue::var_definition;
    d.constant = true;
  }
}

}  // namespace

// Reads one token to choose the construct; a token that starts none of them is pushed back and
// parsed as an expression. A lone ';' emits no code.
void compiler::parse_statement() {
  nesting_guard nested(*this);
  int t = next_token();
  switch (t) {
    case ';': return;
    case '{': return parse_block(nullptr);
    case '=': return parse_output();
    case tok_template:
      emit_string(wide_chars(), wide_length());
      emit_op(op_OUTPUT);
      return;
    case tok_if: return parse_if();
    case tok_while: return parse_while();
    case tok_do: return parse_do();
    case tok_for: return parse_for();
    case tok_switch: return parse_switch();
    case tok_try: return parse_try();
    case tok_return: return parse_return();
    case tok_break: return parse_break(false);
    case tok_continue: return parse_break(true);
    case tok_throw: return parse_throw();
    case tok_assert: return parse_assert();
    case tok_delete: return parse_delete();
    case tok_debug: return parse_debug();
    case tok_case: syntax_error("'case' outside of switch");
    case tok_default: syntax_error("'default' outside of switch");
  }
  push_back_token(t);
  bool saved = paren_list_mode;
  paren_list_mode = false;
  parse_statement_expression();
  paren_list_mode = saved;
}

void compiler::parse_block(const char* catch_name) { parse_block_body(catch_name, nullptr); }

// Without a catch name the frame waits for the first declaration, so a block that declares nothing
// emits no frame and close_frame does nothing.
void compiler::parse_block_body(const char* catch_name, const std::string* property_parameter) {
  block_frame f;
  if (catch_name) {
    open_frame(f);
    // The name is the first in a fresh scope, so it gets level 0, index 1, the pair ESET stores
    // the error to.
    declare(f.scope, catch_name, false);
    emit_op_bytes(op_ESET, 0, 1);
  }
  int count = 0;
  for (;;) {
    int t = next_token();
    if (t == '}') break;
    if (t == tok_function) {
      parse_local_function(f);
    } else if (t == tok_var) {
      parse_var_list(f, nullptr, nullptr);
    } else if (t == tok_const) {
      parse_const_list(f);
    } else if (property_parameter && (t == tok_get || t == tok_set)) {
      parse_accessor(t, *property_parameter);
      ++count;
    } else {
      push_back_token(t);
      parse_statement();
      ++count;
    }
  }
  // Declarations are not counted, so a block holding only var a = 1; ends with count 0 and its
  // result is undefined, not 1.
  if (count == 0) emit_op(op_UNDEFINED);
  close_frame(f);
}

// A name, or names in parentheses gathered into a list; each becomes a
// target through `target`.
void compiler::parse_declarator(int t, lvalue& d, const std::function<void(lvalue&, const char*)>& target) {
  if (t == tok_identifier) return target(d, token_text);
  check_either(t, tok_identifier, '(');
  // For (a, b) the first pass leaves a's target in d, and the second calls add_list_element before
  // d takes b's target; in the other order a would be lost.
  for (int n = 0;; ++n) {
    expect(tok_identifier);
    if (n > 0) add_list_element(d);
    lvalue e;
    target(e, token_text);
    d.access = e.access;
    d.a = e.a;
    d.b = e.b;
    t = next_token();
    if (t != ',') {
      check_either(t, ',', ')');
      return;
    }
  }
}

void compiler::parse_var_list(block_frame& f, lvalue* condition, int32_t* reentry) {
  open_frame(f);
  bool first = true;
  for (;;) {
    lvalue d;
    int t = next_token();
    // The name is declared before its initializer is parsed, so in var a = a the right side
    // already sees the new a. parse_const_list parses the value first.
    parse_declarator(t, d, [&](lvalue& e, const char* name) {
      declare(f.scope, name, false);
      emit_variable(e, name);
    });
    t = next_token();
    if (t == '=') {
      // Only the first name's initializer sets the re-entry point, so a loop jumping there runs
      // the initializers again. For var a = f(), b = g() it is the start of f(); for var a, b =
      // g() it stays unset.
      if (reentry && first) *reentry = code_position();
      lvalue r;
      parse_rhs(r);
      emit_load(r);
      emit_store(d);
      t = next_token();
    }
    first = false;
    // Each declarator overwrites the one before, so the condition tested is the last name in the
    // list.
    if (condition) *condition = std::move(d);
    if (t != ',') {
      push_back_token(t);
      return;
    }
  }
}

void compiler::parse_const_list(block_frame& f) {
  open_frame(f);
  for (;;) {
    expect(tok_identifier);
    std::string name = token_text;
    if (next_token() != '=') syntax_error("Expecting '=' and constant intialization");
    parse_value();
    // The name is not declared yet, so its index is the current size plus one: with two locals in
    // the scope the value goes to index 3, which declare then gives the name.
    emit_op_bytes(op_ESET, 0, checked_byte(scope_size(f.scope) + 1, "Too many local variables"));
    declare(f.scope, name.c_str(), true);
    int t = next_token();
    if (t != ',') {
      push_back_token(t);
      return;
    }
  }
}


void compiler::parse_namespace_var() {
  for (;;) {
    lvalue d;
    int t = next_token();
    parse_declarator(t, d, [&](lvalue& e, const char* name) { namespace_target(*this, e, name); });
    // This comes before the value's code, and emit_store follows on both paths: unlike a local, a
    // namespace variable without an initializer is explicitly set to undefined.
    emit_prepare_store(d);
    t = next_token();
    if (t == '=') {
      lvalue r;
      parse_rhs(r);
      emit_load(r);
      t = next_token();
    } else {
      emit_op(op_UNDEFINED);
    }
    emit_store(d);
    if (t == ',') continue;
    if (t != ';') push_back_token(t);
    return;
  }
}

void compiler::parse_namespace_const() {
  for (;;) {
    expect(tok_identifier);
    std::string name = token_text;
    if (next_token() != '=') syntax_error("Expecting '=' and constant initialization ");
    lvalue r;
    parse_rhs(r);
    emit_load(r);
    emit_op_word(op_GSETC, symbol_literal(name.c_str()));
    int t = next_token();
    if (t == ',') continue;
    if (t != ';') push_back_token(t);
    return;
  }
}

void compiler::parse_include() {
  int t = next_token();
  bool library = t == tok_identifier && std::string(token_text) == "library";
  if (library) t = next_token();
  check(t, tok_string);
  emit_string(wide_chars(), wide_length());
  emit_op(library ? op_INCLUDE_LIBRARY : op_INCLUDE);
}

void compiler::parse_module_statements() {
  for (;;) {
    int t = next_token();
    switch (t) {
      case tok_eof: return;
      case ';': break;
      case tok_function: parse_function_declaration(0, true); break;
      case tok_property: parse_function_declaration(1, true); break;
      case tok_type:
      case tok_class:
      case tok_namespace: parse_class_declaration(t, true); break;
      case tok_var: parse_namespace_var(); break;
      case tok_const: parse_namespace_const(); break;
      case tok_include: parse_include(); break;
      default:
        push_back_token(t);
        if (t == tok_identifier && token_text[0] == '@') {
          parse_decorated(nullptr);
        } else {
          parse_statement();
        }
    }
  }
}

void compiler::parse_output() {
  lvalue r;
  parse_rhs(r);
  emit_load(r);
  emit_op(op_OUTPUT);
}

void compiler::parse_return() {
  int t = next_token();
  if (t == ';') {
    emit_op(op_NOTHING);
  } else {
    push_back_token(t);
    lvalue r;
    parse_rhs(r);
    emit_load(r);
    t = next_token();
    if (t != ';') push_back_token(t);
  }
  // Outside a try, return only releases the open frames. frame_count keeps its value, because the
  // code that follows is still compiled inside them.
  if (!try_chain) {
    unframe(frame_count);
  } else {
    int i = frame_count;
    for (try_record* r = try_chain; r; r = r->outer) {
      // The handler goes first, so an error in the finally code is not caught by the same try;
      // then the frames, because that code is compiled at the try's own depth. With frame_count 3,
      // an inner try at 2 and an outer at 1: UNFRAME, inner finally, UNFRAME, outer finally, and
      // one frame is left for the unframe after the loop.
      if (r->in_protected) emit_op(op_EH_POP);
      for (; i > r->frame_count; --i) emit_op(op_UNFRAME);
      emit_branch(op_BC_S_CALL, r->finally_chain);
    }
    unframe(i);
    int32_t after = 0;
    emit_branch(op_BR, after);
    resolve_here(after);
  }
  emit_op(op_RETURN);
}

void compiler::parse_throw() {
  parse_statement_expression();
  emit_op(op_THROW);
  expect(';');
}

void compiler::parse_delete() {
  lvalue d;
  // The target is parsed but not loaded, as emit_delete needs the place and not its value.
  parse_rhs(d);
  emit_delete(d);
}

void compiler::parse_debug() {
  int t = next_token();
  int what = -1;
  if (t == tok_namespace) what = 0;
  if (t == tok_identifier && std::string(token_text) == "stacktrace") what = 1;
  if (what < 0) syntax_error("expecting 'namespace' or 'stacktrace' after the 'debug'");
  emit_op_byte(op_DEBUG, what);
}

// The source text of the condition is recorded for the failure message,
// from the character after the one that ended the keyword up to the token
// that ends the condition; a condition that spans lines keeps the rest of
// its first line.
void compiler::parse_assert() {
  int start_line = line;
  int start = read_pos;
  std::u16string text;
  // The text is copied before the condition is parsed, because reading on can replace line_buffer
  // with a later line.
  for (int i = start; line_buffer[i] && line_buffer[i] != u'\n'; ++i) text.push_back(line_buffer[i]);
  lvalue c;
  parse_rhs(c);
  emit_load(c);
  emit_op(op_PUSH);
  int t = next_token();
  if (line == start_line) {
    // end moves back over a character read ahead, then over the token that ended the condition.
    // With assert x>0; at the start of a line, start is 7 and read_pos is 11 after the ';', so end
    // is 10 and the 3 characters x>0 are kept.
    int end = read_pos - (pushed_char > 0 ? 1 : 0);
    if (t != tok_eof) end -= (t < 256) ? 1 : int(std::string(token_text).size());
    int length = end - start;
    if (length < 0) length = 0;
    if (size_t(length) < text.size()) text.resize(size_t(length));
  }
  while (!text.empty() && text.back() == u'\r') text.pop_back();
  emit_string(text.data(), int32_t(text.size()));
  emit_op(op_PUSH);
  // ASSERT finds the condition and the text on the stack, and the message as the current result,
  // or nothing when no ':' follows.
  if (t == ':') {
    lvalue v;
    parse_rhs(v);
    emit_load(v);
  } else {
    emit_op(op_NOTHING);
    if (t != ';') push_back_token(t);
  }
  emit_op(op_ASSERT);
}

}  // namespace nlv
