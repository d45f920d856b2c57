// Postfix forms: calls, member access, subscripts and slices, symbol items,
// object-literal calls, postfix ++ and --, and stringizer calls.
#include <string>

#include "compiler/compiler.h"
#include "engine/opcodes.h"

namespace nlv {

namespace {

// Keywords that may still name a member after '.'; parse_selector takes their spelling from
// token_name, since token_text is used for identifiers only.
bool is_selector_keyword(int t) {
  return t == tok_type || t == tok_get || t == tok_set || t == tok_class || t == tok_namespace ||
         t == tok_this;
}

}  // namespace

bool compiler::is_stringizer_name(const lvalue& d) const {
  return d.dollar && (d.access == lvalue::variable || d.access == lvalue::local ||
                      d.access == lvalue::const_local);
}

// Each form first loads what d describes, then leaves either a computed value or a new pending
// access. For "a.b[i]" this loads a, pushes it and emits the symbol b, loads that property, pushes
// it and loads i, and returns with the item access still open for a load or a store.
void compiler::parse_postfix(lvalue& d, bool in_allowed) {
  parse_primary(d, in_allowed);
  for (;;) {
    int t = next_token();
    switch (t) {
      case '(':
        parse_function_call(d, is_stringizer_name(d));
        break;
      case '.': {
        emit_load_single(d);
        emit_op(op_PUSH);
        bool dollar = parse_selector();
        int n = next_token();
        d.clear();
        if (n == '(') {
          emit_op(op_PUSH);
          emit_op(op_OVER);
          // The raw character is examined because fetching a token would consume text that must be
          // scanned as it stands. "o.$m(x {y})" takes the raw route; a quote right after '(' makes
          // it an ordinary call.
          if (dollar && peek_char() != '"') {
            parse_stringizer_arguments(op_SEND);
          } else {
            parse_call_arguments();
          }
        } else if (n == '{') {
          emit_op(op_PUSH);
          emit_op(op_OVER);
          parse_object_literal();
          emit_op(op_PUSH);
          // The object literal is the single argument: the two fixed cells plus one make 3.
          emit_op_byte(op_SEND, 3);
        } else {
          push_back_token(n);
          d.access = lvalue::property;
        }
        break;
      }
      case '[': {
        emit_load_single(d);
        emit_op(op_PUSH);
        d.clear();
        int n = next_token();
        bool range = n == tok_range;
        if (range) {
          // op_NOTHING stands in for a bound left out, at either end of the range, so op_GETRANGE
          // finds both bounds in place.
          emit_op(op_NOTHING);
        } else {
          push_back_token(n);
          lvalue k;
          parse_comma_expression(k, true);
          emit_load(k);
          n = next_token();
          range = n == tok_range;
          if (!range) check(n, ']');
        }
        if (!range) {
          // The key stays in the accumulator and the access stays open, so "a[i]" can be read or
          // stored into. A range is computed at once and leaves d cleared.
          d.access = lvalue::item;
          break;
        }
        emit_op(op_PUSH);
        n = next_token();
        if (n == ']') {
          emit_op(op_NOTHING);
        } else {
          push_back_token(n);
          lvalue e;
          parse_comma_expression(e, true);
          emit_load(e);
          expect(']');
        }
        emit_op(op_GETRANGE);
        break;
      }
      case tok_symbol:
        emit_load_single(d);
        emit_op(op_PUSH);
        emit_symbol(token_text);
        d.clear();
        // A symbol straight after an expression acts as a subscript with that symbol as its key.
        d.access = lvalue::item;
        break;
      case '{':
        emit_load(d);
        emit_op(op_PUSH);
        emit_op(op_PUSHSCOPE);
        parse_object_literal();
        emit_op(op_PUSH);
        emit_op_byte(op_CALL, 3);
        d.clear();
        break;
      case tok_inc:
      case tok_dec:
        require_lvalue(d);
        emit_prepare_update(d);
        emit_load(d);
        emit_op(t == tok_inc ? op_INC : op_DEC);
        emit_store(d);
        // The result has to be the old value, which the opposite operation recovers after the
        // store: for 5, op_INC gives 6, 6 is stored and op_DEC brings back 5.
        emit_op(t == tok_inc ? op_DEC : op_INC);
        d.clear();
        break;
      default:
        push_back_token(t);
        return;
    }
  }
}

void compiler::parse_function_call(lvalue& callee, bool stringizer) {
  emit_load(callee);
  emit_op(op_PUSH);
  // The callee and this scope are the two cells with which both argument parsers start their
  // count.
  emit_op(op_PUSHSCOPE);
  callee.clear();
  if (stringizer && peek_char() != '"') return parse_stringizer_arguments(op_CALL);
  parse_argument_list(op_CALL);
}

void compiler::parse_call_arguments() { parse_argument_list(op_SEND); }

// The arguments up to ')', each pushed, then the call with their count
// and the two cells of callee and receiver.
void compiler::parse_argument_list(opcode call_opcode) {
  int count = 2;
  int t = next_token();
  if (t != ')') {
    push_back_token(t);
    do {
      lvalue a;
      parse_argument(a);
      emit_load(a);
      emit_op(op_PUSH);
      // The count becomes a one-byte operand, hence checked_byte below. "f()" passes 2 and "f(a,
      // b)" passes 4.
      ++count;
    } while ((t = next_token()) == ',');
    check(t, ')');
  }
  emit_op_byte(call_opcode, checked_byte(count, "Too many arguments"));
}

// Answers whether the name begins with '$' (a stringizer method).
bool compiler::parse_selector() {
  int t = next_token();
  if (t == '(') {
    lvalue k;
    parse_comma_expression(k, true);
    emit_load(k);
    expect(')');
    // A computed selector is known only at run time, so it is never treated as a stringizer name.
    return false;
  }
  if (t != tok_identifier && !is_selector_keyword(t)) syntax_error("Expecting a property selector");
  std::string name = t == tok_identifier ? token_text : token_name(t);
  emit_symbol(name.c_str());
  return name[0] == '$';
}

// Raw text pieces and {expression} arguments up to the closing ')'.
void compiler::parse_stringizer_arguments(opcode call_opcode) {
  int count = 2;
  int depth = 1;
  int stop = scan_stringizer(depth);
  // The text is pushed even when it is empty, so text and values strictly alternate: "$f(a{x}b)"
  // pushes "a", x and "b", and the call gets 2 + 3 = 5.
  emit_string(wide_chars(), wide_length());
  emit_op(op_PUSH);
  ++count;
  while (stop == '{') {
    lvalue a;
    parse_argument(a);
    // The brace must be the last token read before scanning resumes, because what follows it is
    // raw text again.
    expect('}');
    emit_load(a);
    emit_op(op_PUSH);
    ++count;
    stop = scan_stringizer(depth);
    emit_string(wide_chars(), wide_length());
    emit_op(op_PUSH);
    ++count;
  }
  if (stop != ')') syntax_error("expecting ')'");
  emit_op_byte(call_opcode, checked_byte(count, "Too many arguments"));
}

}  // namespace nlv
