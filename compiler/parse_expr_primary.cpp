// Primary expressions: literals, names, parenthesised lists, array, object
// and regular-expression literals, new, super, this and the file markers.
#include <cstring>
#include <string>

#include "compiler/compiler.h"
#include "engine/opcodes.h"
#include "engine/symbol.h"

namespace nlv {

namespace {

bool is_key_keyword(int t) {
  return t == tok_type || t == tok_class || t == tok_namespace || t == tok_get || t == tok_set;
}

}  // namespace

// Only describes the name in d; the code comes later from emit_load or a store. The keywords are
// tried first, then the locals, and a name found in neither becomes a variable looked up by its
// symbol, without an error here.
void compiler::emit_variable(lvalue& d, const char* name) {
  d.clear();
  d.dollar = name[0] == '$';
  static const struct {
    const char* name;
    int opcode;
  } keywords[] = {{"true", op_T},
                  {"false", op_F},
                  {"null", op_NULL_},
                  {"undefined", op_UNDEFINED},
                  // The name's symbol is the value nothing itself, which no
                  // literal or variable keeps: it is read as its own value.
                  {"nothing", op_NOTHING}};
  for (const auto& k : keywords) {
    if (k.name[0] == name[0] && std::strcmp(name, k.name) == 0) {
      d.access = lvalue::keyword;
      d.a = k.opcode;
      return;
    }
  }
  local_ref r = lookup_local(name);
  if (r.found) {
    // The level has to fit in one byte, so deeper nesting is refused before d is filled in.
    if (r.level > 255) syntax_error("Too many nested scopes");
    d.access = r.constant ? lvalue::const_local : lvalue::local;
    d.a = r.level;
    d.b = r.index;
    return;
  }
  d.access = lvalue::variable;
  d.a = symbol_literal(name);
}

// The result takes one of two forms: d describes an access that has yet to be loaded, or the
// value's code has been emitted and d stays cleared. Callers follow with emit_load(d) in both
// cases.
void compiler::parse_primary(lvalue& d, bool) {
  d.clear();
  int t = next_token();
  switch (t) {
    case tok_integer:
      d.access = lvalue::int_literal;
      // An integer waits in d as a descriptor, unlike the other literals, so parse_binary can pass
      // it to fold in that form.
      d.a = int_literal(integer_value);
      return;
    case tok_float: return emit_literal(add_literal(nlv::float_value(this->float_value)));
    case tok_string: return parse_strings();
    case tok_symbol: return emit_symbol(token_text);
    case tok_null: emit_op(op_NULL_); return;
    case tok_identifier:
      if (token_text[0] == '@') {
        // parse_decorated expects to read the '@' name itself. The null argument makes it bind the
        // declared name at once, as there is no outer decorator to hand it to.
        push_back_token(t);
        parse_decorated(nullptr);
        return;
      }
      return emit_variable(d, token_text);
    case tok_type: return emit_variable(d, "type");
    case '(': return parse_paren(d);
    case '[': return parse_array_literal();
    case '{': return parse_object_literal();
    case '/':
    case tok_div_assign: return parse_regexp_literal(t == tok_div_assign);
    case '\\': return parse_backslash_literal();
    case tok_function: {
      int n = next_token();
      push_back_token(n);
      // Within an expression a function has to be anonymous, so a name after the keyword is an
      // error. The token is only peeked at because compile_function reads the '(' or ':' itself.
      if (n != '(' && n != ':') syntax_error("Expecting a primary expression");
      return parse_lambda(0);
    }
    case ':':
      push_back_token(t);
      return parse_lambda(0);
    case tok_property: return parse_lambda(1);
    case tok_new: return parse_new();
    case tok_super: return parse_super();
    case tok_this: return parse_this(d);
    case tok_file: {
      const char16_t* name = input_name();
      int n = 0;
      while (name[n]) ++n;
      return emit_string(name, n);
    }
    case tok_line: return emit_int(line);
    case tok_trace: emit_op(op_TRACE); return;
  }
  syntax_error("Expecting a primary expression");
}

void compiler::parse_strings() {
  // The text is copied before next_token scans further. Adjacent literals are joined into one:
  // "ab" "cd" is emitted as "abcd".
  std::u16string text(wide_chars(), size_t(wide_length()));
  int t;
  while ((t = next_token()) == tok_string) text.append(wide_chars(), size_t(wide_length()));
  push_back_token(t);
  emit_string(text.data(), int32_t(text.size()));
}

// Outside paren-list mode a list is a list of descriptors, loaded or stored
// only when the list is complete. That holds for names, locals and literals,
// whose access waits; an element that computed its value (or, for a member
// or item, its key) already holds it in the accumulator, where the next
// element would overwrite it. Such a list cannot be stored into, so it turns
// into multiple values at that element: the value waits on the stack while
// the earlier elements are loaded.
void compiler::settle_list_element(lvalue& d, int elements, bool& values) {
  bool waits = d.access != lvalue::none && d.access != lvalue::item && d.access != lvalue::property;
  if (values || waits) return;
  // d itself holds the newest element and d.next the earlier ones. Detaching them makes
  // emit_load(d) load the new element alone.
  std::unique_ptr<lvalue> earlier = std::move(d.next);
  emit_load(d);
  d.clear();
  values = true;
  // With no earlier elements the value can stay in the accumulator; the next round of parse_paren
  // resets the multiple values and adds it.
  if (elements == 1) return;
  // For "(a, f())" the result of f() is pushed, a is loaded and added to the multiple values, and
  // op_DROP brings the result back into the accumulator as the current element.
  emit_op(op_PUSH);
  emit_op(op_RESET_RVAL);
  emit_load(*earlier);
  emit_op(op_PUSH_RVAL);
  emit_op(op_DROP);
}

void compiler::parse_paren(lvalue& d) {
  // A local copy, because settle_list_element may switch this one list to multiple values while
  // the compiler's mode stays as it is.
  bool values = paren_list_mode;
  int n = 0;
  for (;; ++n) {
    if (n > 0) {
      if (values) {
        emit_load(d);
        // The reset belongs before the first value is added. If settle_list_element converts the
        // list at a later element, it emits the reset itself and this one has already been passed.
        if (n == 1) emit_op(op_RESET_RVAL);
        emit_op(op_PUSH_RVAL);
        d.clear();
      } else {
        add_list_element(d);
      }
    }
    lvalue e;
    parse_expression(e, true);
    // Only the access is taken over from e, so the earlier elements linked through d.next survive.
    d.access = e.access;
    d.a = e.a;
    d.b = e.b;
    d.dollar = e.dollar;
    if (e.next) {
      if (!values) syntax_error("only simple expressions in lists");
      emit_load(e);
      d.clear();
    }
    int t = next_token();
    // A single parenthesised expression is not settled, so "(a.b)" keeps its pending property
    // access and can still be assigned to.
    if (t == ',' || n > 0) settle_list_element(d, n + 1, values);
    if (t == ',') continue;
    check(t, ')');
    break;
  }
  if (values && n > 0) {
    // A list that became values along the way has its last element loaded here and is marked as
    // computed. In paren-list mode the last element stays in d for the caller to load.
    if (!paren_list_mode) {
      emit_load(d);
      d.clear();
      d.computed_list = true;
    }
    d.values = n + 1;
  }
}

void compiler::parse_array_literal() {
  int count = 0;
  int t = next_token();
  while (t != ']') {
    push_back_token(t);
    parse_value();
    emit_op(op_PUSH);
    ++count;
    t = next_token();
    if (t == ',') {
      // Reading on after the comma lets ']' end the loop, so "[1, 2,]" has two elements. The count
      // goes into the accumulator after the elements are on the stack.
      t = next_token();
    } else {
      check(t, ']');
    }
  }
  emit_int(count);
  emit_op(op_NEWVECTOR);
}

void compiler::parse_object_literal() {
  int t = next_token();
  if (t == ':') {
    if (data_mode) syntax_error("Expecting a primary expression (json)");
    expect(tok_identifier);
    lvalue cls;
    emit_variable(cls, token_text);
    emit_load(cls);
    t = next_token();
  } else {
    emit_op_word(op_GREF, symbol_literal("Object"));
  }
  emit_op_byte(op_NEWOBJECT, 0);
  while (t != '}') {
    // One copy of the object is for op_SETP to work on, the other waits below it until op_DROP
    // returns it to the accumulator for the next member or as the final result.
    emit_op(op_PUSH);
    emit_op(op_PUSH);
    if (t == tok_identifier || is_key_keyword(t)) {
      // A bare name or one of these keywords is a symbol key, not a variable. Other keys are
      // parsed as values.
      emit_symbol(t == tok_identifier ? token_text : token_name(t));
    } else {
      push_back_token(t);
      parse_value();
    }
    emit_op(op_PUSH);
    t = next_token();
    if (t == ':') {
      parse_value();
      t = next_token();
    } else {
      // A key without ':' is still set, with undefined as its value.
      emit_op(op_UNDEFINED);
    }
    emit_op(op_SETP);
    emit_op(op_DROP);
    if (t == ',' || t == ';') {
      t = next_token();
    } else {
      check(t, '}');
    }
  }
}

void compiler::parse_regexp_literal(bool starts_with_equal) {
  scan_regexp();
  std::u16string body;
  // The scanner has read "/=" as one token, so the '=' that begins the body must be put back:
  // "/=a/" has the body "=a".
  if (starts_with_equal) body.push_back(u'=');
  body.append(wide_chars(), size_t(wide_length()));
  std::string flags = token_text;
  emit_op_word(op_GREF, symbol_literal("RegExp"));
  emit_op_byte(op_NEWOBJECT, 1);
  emit_literal(add_literal(symbol_value_of_wchars(body.empty() ? u"" : body.data(), int(body.size()))));
  emit_op(op_PUSH);
  emit_symbol(flags.c_str());
  emit_op(op_PUSH);
  // The body and the flags are the two arguments, 2 + 2 = 4. The op_DROP after it discards the
  // call's answer in favour of the new object, as in parse_new.
  emit_op_byte(op_SEND, 4);
  emit_op(op_DROP);
}

void compiler::parse_backslash_literal() {
  int t = next_token();
  switch (t) {
    case '/':
    case tok_div_assign: return parse_regexp_literal(t == tok_div_assign);
    case '[': return parse_array_literal();
    case '{': return parse_object_literal();
    case tok_identifier: return emit_symbol(token_text);
  }
  syntax_error("Expecting literal symbol, array, object or regexp");
}

void compiler::parse_new() {
  int t = next_token();
  if (t != tok_identifier) syntax_error("Expecting class name or '('");
  lvalue cls;
  emit_variable(cls, token_text);
  emit_load(cls);
  for (;;) {
    t = next_token();
    if (t == '.') t = next_token();
    if (t == '(' || t == tok_eof) break;
    if (t != tok_identifier) syntax_error("Expecting class name or '('");
    // Each further name is read as a property of the value so far: "new a.b(1)" loads a and
    // fetches b before op_NEWOBJECT.
    emit_op(op_PUSH);
    emit_symbol(token_text);
    emit_op(op_GETP);
  }
  emit_op_byte(op_NEWOBJECT, 1);
  // At the end of the text this check cannot pass, so it reports the error before arguments are
  // parsed.
  if (t == tok_eof) check(t, ')');
  parse_call_arguments();
  emit_op(op_DROP);
}

void compiler::parse_super() {
  local_ref self = lookup_this(0);
  if (!self.found) syntax_error("Use of super outside of a method");
  emit_local(op_EREF, self);
  emit_op(op_PUSH);
  int t = next_token();
  if (t == '.') {
    parse_selector();
  } else {
    push_back_token(t);
    // "super(...)" without a member name calls "this", the name under which
    // parse_function_declaration accepts a constructor-like function.
    emit_symbol("this");
  }
  emit_op(op_PUSH);
  // The parenthesis is required, so super serves only to make a call. The object, the selector and
  // "!next" have to be pushed in this order before the arguments.
  expect('(');
  emit_local(op_EREF, lookup_local("!next"));
  emit_op(op_PUSH);
  parse_call_arguments();
}

void compiler::parse_this(lvalue& d) {
  int t = next_token();
  if (t == tok_function) {
    emit_op(op_THIS_FUNCTION);
    return;
  }
  int skip = 0;
  while (t == tok_super) {
    // Each "super" after "this" skips one more level: "this super" asks lookup_this for the one
    // beyond the nearest.
    ++skip;
    t = next_token();
  }
  push_back_token(t);
  local_ref r = lookup_this(skip);
  if (!r.found) syntax_error(skip ? "no 'this' at this level" : " 'this' is available only inside function body");
  if (r.level > 255) syntax_error("Too many nested scopes");
  d.access = lvalue::const_local;
  d.a = r.level;
  d.b = r.index;
}

// Data texts: values only. Bare names are symbols; no call, variable or
// class is reached from a data text.
void compiler::parse_data_primary(lvalue& d) {
  nesting_guard nested(*this);
  d.clear();
  int t = next_token();
  switch (t) {
    case '(': {
      parse_data_primary(d);
      emit_load(d);
      d.clear();
      expect(')');
      return;
    }
    case '/':
    case tok_div_assign: return parse_regexp_literal(t == tok_div_assign);
    case '[': return parse_array_literal();
    case '{': return parse_object_literal();
    case '\\': return parse_backslash_literal();
    case tok_string: return parse_strings();
    case tok_identifier: return emit_symbol(token_text);
    case tok_integer: return emit_int(integer_value);
    case tok_float: return emit_literal(add_literal(nlv::float_value(this->float_value)));
    case tok_symbol: return emit_symbol(token_text);
    case tok_null: emit_op(op_NULL_); return;
    case '-': {
      t = next_token();
      // Negating as unsigned avoids signed overflow: the most negative 32-bit integer maps to
      // itself, and 5 becomes 4294967291, which is -5 as int32_t.
      if (t == tok_integer) return emit_int(int32_t(0u - uint32_t(integer_value)));
      if (t == tok_float) return emit_literal(add_literal(nlv::float_value(-this->float_value)));
      break;
    }
  }
  syntax_error("Expecting a primary expression (json)");
}

}  // namespace nlv
