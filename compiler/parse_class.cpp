// class, namespace and type declarations with their bodies, superclass
// paths, and decorators.
#include <string>

#include "compiler/compiler.h"
#include "engine/opcodes.h"

namespace nlv {

void compiler::parse_class_declaration(int kind, bool bind) {
  nesting_guard nested(*this);
  int t = next_token();
  check(t, tok_identifier);
  std::string name = token_text;
  name_record record(*this, name.c_str());
  t = next_token();
  if (t == '.') {
    lvalue outer;
    emit_variable(outer, name.c_str());
    emit_load(outer);
    emit_op(op_PUSH_NS);
    parse_class_declaration(kind, bind);
    emit_op(op_POP_NS);
    return;
  }
  int declared_at = line;
  if (t == ':') {
    parse_superclass();
  } else {
    push_back_token(t);
    if (kind == tok_class) {
      emit_op_word(op_GREF, symbol_literal("Object"));
    } else {
      if (kind == tok_type) warning(" 'type' without ': superclass', assuming namespace declaration");
      emit_op(op_NS);
    }
  }
  emit_op(op_PUSH);
  emit_symbol(record.full().c_str());
  emit_op_byte(op_NEWCLASS, kind == tok_class ? 1 : 0);
  emit_op(op_PUSH);
  expect('{');
  emit_op(op_PUSH_NS);
  callback->on_class(1, name.c_str(), kind, declared_at);
  parse_class_body();
  emit_op(op_POP_NS);
  emit_op(op_DROP);
  if (bind) emit_op_word(op_GSETC, symbol_literal(name.c_str()));
  callback->on_class(0, name.c_str(), kind, line);
}

void compiler::parse_superclass() {
  lvalue d;
  int t = next_token();
  if (t == '.') {
    emit_op(op_ROOT_NS);
    emit_op(op_PUSH);
    parse_selector();
    d.access = lvalue::property;
  } else {
    check_either(t, tok_identifier, '.');
    emit_variable(d, token_text);
  }
  parse_member_chain(d);
  emit_load(d);
}

// ".name" accesses after a name, the last one left as a property.
void compiler::parse_member_chain(lvalue& d) {
  int t;
  while ((t = next_token()) == '.') {
    emit_load(d);
    emit_op(op_PUSH);
    parse_selector();
    d.clear();
    d.access = lvalue::property;
  }
  push_back_token(t);
}

void compiler::parse_class_body() {
  for (;;) {
    int t = next_token();
    switch (t) {
      case '}': return;
      case ';': break;
      case tok_function: parse_function_declaration(0, true); break;
      case tok_property: parse_function_declaration(1, true); break;
      case tok_var: parse_namespace_var(); break;
      case tok_const: parse_namespace_const(); break;
      case tok_type:
      case tok_class:
      case tok_namespace: parse_class_declaration(t, true); break;
      case tok_include: parse_include(); break;
      default:
        if (t == tok_identifier && token_text[0] == '@') {
          push_back_token(t);
          parse_decorated(nullptr);
          break;
        }
        syntax_error(" Expecting 'const', 'var', 'function' or 'property'");
    }
  }
}

// The decorator is called with the declaration first and its parameters
// after it; a named declaration is bound to what the outermost decorator
// answers. A nested decorator hands the name out through bound_name instead
// of binding it: its result is only the outer decorator's argument, and a
// second definition of the name would fail.
int compiler::parse_decorated(std::string* bound_name) {
  nesting_guard nested(*this);
  expect(tok_identifier);
  lvalue d;
  emit_variable(d, token_text);
  parse_member_chain(d);
  emit_load(d);
  emit_op(op_PUSH);
  emit_op(op_PUSHSCOPE);
  int parameters = 0;
  std::string name;
  int ended;
  do {
    ended = parse_decorator_parameter(&name);
    emit_op(op_PUSH);
    ++parameters;
  } while (ended == 0);
  emit_op_byte(op_ROTATE, checked_byte(parameters, "Too many arguments"));
  emit_op_byte(op_CALL, checked_byte(parameters + 2, "Too many arguments"));
  int result = (ended == 1 || ended == 2) ? ended : 0;
  if (result && !name.empty()) {
    if (bound_name) {
      *bound_name = name;
    } else {
      emit_op_word(op_GSETC, symbol_literal(name.c_str()));
    }
  }
  return result;
}

// 0: a plain parameter; 1 and 2: a function or class declaration ended the
// list; 3: a lambda or ';' ended it.
int compiler::parse_decorator_parameter(std::string* bound_name) {
  int t = next_token();
  switch (t) {
    case ';': emit_op(op_NULL_); return 3;
    case tok_eof: syntax_error("Expecting function or lambda declaration");
    case tok_class: {
      int n = next_token();
      if (n != tok_identifier) syntax_error("Expecting a class name");
      *bound_name = token_text;
      push_back_token(n);
      parse_class_declaration(tok_class, false);
      return 2;
    }
    case tok_function: {
      int n = next_token();
      push_back_token(n);
      if (n == tok_identifier) {
        *bound_name = token_text;
        parse_function_declaration(0, false);
        return 1;
      }
      parse_lambda(0);
      return 3;
    }
    case ':':
      push_back_token(t);
      parse_lambda(0);
      return 3;
    case '(': {
      lvalue e;
      parse_comma_expression(e, true);
      emit_load(e);
      expect(')');
      return 0;
    }
    case '/':
    case tok_div_assign: parse_regexp_literal(t == tok_div_assign); return 0;
    case '[': parse_array_literal(); return 0;
    case '{': parse_object_literal(); return 0;
    case tok_string: parse_strings(); return 0;
    case tok_integer: emit_int(integer_value); return 0;
    case tok_float: emit_literal(add_literal(nlv::float_value(this->float_value))); return 0;
    case tok_symbol: emit_symbol(token_text); return 0;
    case tok_null: emit_op(op_NULL_); return 0;
    case tok_identifier: {
      if (token_text[0] == '@') {
        // A nested decorator reads parameters up to its declaration, lambda
        // or ';', which ends this list as well: what follows belongs to
        // the enclosing code.
        push_back_token(t);
        std::string inner;
        int r = parse_decorated(&inner);
        if (r) *bound_name = inner;
        return r ? r : 3;
      }
      lvalue d;
      emit_variable(d, token_text);
      parse_member_chain(d);
      emit_load(d);
      return 0;
    }
  }
  syntax_error("Expecting a primary expression (decorator parameter)");
}

}  // namespace nlv
