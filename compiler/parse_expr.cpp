// Expressions from the comma level down to the unary operators. Each infix
// level parses its left operand one level higher (the binary operators
// share one level that climbs by precedence), then for each operator loads
// the left side, pushes it, parses and loads the right side and emits the
// operation.
#include "compiler/compiler.h"
#include "engine/opcodes.h"

namespace nlv {

namespace {

// No operation (a token that is not an operator).
constexpr opcode no_opcode{};

// Answers the binary opcode a compound assignment applies before its store. Plain '=' has no entry
// and gives no_opcode like any unrelated token, so parse_assignment has to test for it separately.
opcode assignment_opcode(int t) {
  switch (t) {
    case tok_add_assign: return op_ADD;
    case tok_sub_assign: return op_SUB;
    case tok_mul_assign: return op_MUL;
    case tok_div_assign: return op_DIV;
    case tok_mod_assign: return op_REM;
    case tok_and_assign: return op_BAND;
    case tok_or_assign: return op_BOR;
    case tok_xor_assign: return op_XOR;
    case tok_shl_assign: return op_SHL;
    case tok_shr_assign: return op_SHR;
    case tok_ushl_assign: return op_USHL;
    case tok_ushr_assign: return op_USHR;
  }
  return no_opcode;
}

// The binary operators from bitwise or (level 0) to multiplication (level
// 7); higher levels bind tighter.
struct binary_operator {
  int level;
  opcode op;
};

// The level and opcode of token t; level -1 when t is no binary operator.
binary_operator binary_operator_of(int t, bool in_allowed) {
  switch (t) {
    case '|': return {0, op_BOR};
    case '^': return {1, op_XOR};
    case '&': return {2, op_BAND};
    case tok_eq: return {3, op_EQ};
    case tok_ne: return {3, op_NE};
    case tok_identical: return {3, op_EQ_STRONG};
    case tok_not_identical: return {3, op_NE_STRONG};
    case '<': return {4, op_LT};
    case '>': return {4, op_GT};
    case tok_le: return {4, op_LE};
    case tok_ge: return {4, op_GE};
    // With in_allowed false the token counts as no operator, so parse_binary pushes it back and
    // the enclosing construct finds 'in' still unread.
    case tok_in: return in_allowed ? binary_operator{4, op_IN} : binary_operator{-1, no_opcode};
    case tok_shl: return {5, op_SHL};
    case tok_shr: return {5, op_SHR};
    case tok_ushl: return {5, op_USHL};
    case tok_ushr: return {5, op_USHR};
    case '+': return {6, op_ADD};
    case '-': return {6, op_SUB};
    case '*': return {7, op_MUL};
    case '/': return {7, op_DIV};
    case '%': return {7, op_REM};
  }
  return {-1, no_opcode};
}

// The level of the equality operators, which compare multiple values.
constexpr int equality_level = 3;

bool foldable(opcode op) {
  return op == op_ADD || op == op_SUB || op == op_MUL || op == op_DIV || op == op_REM || op == op_BAND ||
         op == op_BOR || op == op_XOR;
}

// The default stands for op_NE_STRONG: parse_binary comes here only with two or more elements, and
// it counts elements for the four equality operators alone.
opcode list_opcode(opcode op) {
  switch (op) {
    case op_EQ: return op_EQ_M;
    case op_NE: return op_NE_M;
    case op_EQ_STRONG: return op_EQ_STRONG_M;
    default: return op_NE_STRONG_M;
  }
}

opcode string_opcode(int t) {
  switch (t) {
    case tok_instanceof: return op_INSTANCEOF;
    case tok_like: return op_LIKE;
    case tok_head_cut: return op_CAR;
    case tok_tail_cut: return op_CDR;
    case tok_head_cut_last: return op_RCAR;
    case tok_tail_cut_last: return op_RCDR;
  }
  return no_opcode;
}

// Keeps a compiler mode for the length of a construct.
struct mode_guard {
  bool& mode;
  bool saved;
  // The old value is saved before the new one is set and comes back in the destructor, so early
  // returns such as those in parse_argument restore the mode too.
  mode_guard(bool& m, bool v) : mode(m), saved(m) { m = v; }
  ~mode_guard() { mode = saved; }
};

}  // namespace

void compiler::parse_expression(lvalue& d, bool in_allowed) { parse_assignment(d, in_allowed); }

void compiler::parse_comma_expression(lvalue& d, bool in_allowed) {
  parse_expression(d, in_allowed);
  int t;
  while ((t = next_token()) == ',') {
    // An operand followed by a comma is loaded for its effects, and the next one replaces its
    // value. The last stays an unloaded descriptor: in "a, b" only a is loaded here.
    emit_load(d);
    d.clear();
    parse_expression(d, in_allowed);
  }
  push_back_token(t);
}

void compiler::parse_value() {
  lvalue d;
  if (data_mode) {
    parse_data_primary(d);
  } else {
    parse_expression(d, false);
  }
  emit_load(d);
}

void compiler::parse_statement_expression() {
  lvalue d;
  parse_comma_expression(d, true);
  emit_load(d);
}

void compiler::parse_rhs(lvalue& d) {
  // In this mode parse_paren turns "(a, b)" into multiple values instead of a list of descriptors
  // that wait to be loaded or stored.
  mode_guard paren(paren_list_mode, true);
  if (data_mode) {
    parse_data_primary(d);
  } else {
    parse_expression(d, false);
  }
}

void compiler::parse_argument(lvalue& d) {
  mode_guard paren(paren_list_mode, true);
  int t = next_token();
  // A literal recognised here is the whole argument. Its code leaves the value in the accumulator
  // and d is not touched, so the caller's emit_load(d) still fits.
  if (t == '/' || t == tok_div_assign) return parse_regexp_literal(t == tok_div_assign);
  if (t == '[') return parse_array_literal();
  if (t == '{') return parse_object_literal();
  push_back_token(t);
  if (data_mode) {
    parse_data_primary(d);
  } else {
    parse_expression(d, false);
  }
}

void compiler::parse_assignment(lvalue& d, bool in_allowed) {
  nesting_guard nested(*this);
  parse_conditional(d, in_allowed);
  for (;;) {
    int t = next_token();
    opcode op = assignment_opcode(t);
    if (t != '=' && !op) {
      push_back_token(t);
      return;
    }
    require_lvalue(d);
    if (t == '=') {
      // For a property or item the key is in the accumulator at this point, so the store must be
      // prepared before the code of the right side overwrites it.
      emit_prepare_store(d);
      lvalue r;
      // Outside data mode this comes back to parse_assignment, which makes '=' right-associative:
      // in "a = b = c" the inner call consumes the second '=' and its result is then stored into
      // a.
      parse_rhs(r);
      emit_load(r);
      emit_store(d);
    } else {
      mode_guard paren(paren_list_mode, true);
      emit_prepare_update(d);
      // The old value goes on the stack as the left operand: "a += 2" loads a, pushes it, loads 2,
      // emits op_ADD and stores into a.
      emit_load(d);
      emit_op(op_PUSH);
      lvalue r;
      parse_expression(r, false);
      emit_load(r);
      emit_op(op);
      emit_store(d);
    }
    d.clear();
  }
}

void compiler::parse_conditional(lvalue& d, bool in_allowed) {
  parse_logical(d, in_allowed, 0);
  int t;
  while ((t = next_token()) == '?') {
    emit_load(d);
    int32_t otherwise = 0, done = 0;
    // A false condition jumps past the first branch and the op_BR that ends it. Both branches load
    // their value into the accumulator, so the code after them need not know which one ran.
    emit_branch(op_BRF, otherwise);
    lvalue m;
    parse_comma_expression(m, true);
    emit_load(m);
    expect(':');
    emit_branch(op_BR, done);
    resolve_here(otherwise);
    lvalue e;
    parse_expression(e, in_allowed);
    emit_load(e);
    resolve_here(done);
    d.clear();
  }
  push_back_token(t);
}

// Level 0 is "||", level 1 "&&"; both keep the deciding operand's value.
void compiler::parse_logical(lvalue& d, bool in_allowed, int level) {
  if (level == 0) {
    parse_logical(d, in_allowed, 1);
  } else {
    parse_binary(d, in_allowed, 0);
  }
  int wanted = level == 0 ? tok_or : tok_and;
  // One chain collects the branches of a whole run of equal operators: "a || b || c" emits two
  // op_BRT into it, and both are resolved after c is loaded.
  int32_t chain = 0;
  bool any = false;
  int t;
  while ((t = next_token()) == wanted) {
    emit_load(d);
    emit_branch(level == 0 ? op_BRT : op_BRF, chain);
    d.clear();
    if (level == 0) {
      parse_logical(d, true, 1);
    } else {
      parse_binary(d, true, 0);
    }
    emit_load(d);
    d.clear();
    any = true;
  }
  push_back_token(t);
  // Without an operator there is no branch to resolve, and d is still the unloaded operand, so a
  // lone name or member can be assigned to.
  if (any) resolve_here(chain);
}

// Operators of the given level and above, left-associative: an operand is
// parsed once, then each operator takes as its right operand everything
// that binds tighter than itself.
void compiler::parse_binary(lvalue& d, bool in_allowed, int level) {
  parse_string_ops(d, in_allowed);
  for (;;) {
    int t = next_token();
    binary_operator b = binary_operator_of(t, in_allowed);
    // Level -1 is below every level asked for, so a token that is no operator ends the loop here
    // too. In "a - b * c - d" the right side of the first '-' is parsed at level 7: it takes "b *
    // c" and gives back the second '-', which this loop then applies to the difference.
    if (b.level < level) {
      push_back_token(t);
      return;
    }
    // The count is taken while d still describes the left side. "(a, b) == (c, d)" gives 2, so the
    // left values are stacked with op_STACK_RVAL and compared by op_EQ_M with operand 2; other
    // levels work on one value.
    int elements = b.level != equality_level ? 1 : d.is_list() ? d.count() : d.values;
    emit_load(d);
    emit_op(elements < 2 ? op_PUSH : op_STACK_RVAL);
    lvalue r;
    parse_binary(r, true, b.level + 1);
    // When fold succeeds, the load of r, the operation and d.clear() are skipped, and d goes into
    // the next round as the left operand.
    if (foldable(b.op) && fold(b.op, d, r)) continue;
    emit_load(r);
    if (elements < 2) {
      emit_op(b.op);
    } else {
      emit_op_word(list_opcode(b.op), elements);
    }
    d.clear();
  }
}

void compiler::parse_string_ops(lvalue& d, bool in_allowed) {
  parse_unary(d, in_allowed);
  for (;;) {
    int t = next_token();
    bool negated = false;
    if (t == '!') {
      t = next_token();
      // Only these two operators may follow the '!'. Both have an opcode, so the push-back below
      // is never reached with a '!' already consumed.
      if (t != tok_instanceof && t != tok_like) syntax_error("'!' is invalid here");
      negated = true;
    }
    opcode op = string_opcode(t);
    if (!op) {
      push_back_token(t);
      return;
    }
    emit_load(d);
    emit_op(op_PUSH);
    lvalue r;
    parse_unary(r, true);
    emit_load(r);
    emit_op(op);
    if (negated) emit_op(op_NOT);
    d.clear();
  }
}

void compiler::parse_unary(lvalue& d, bool in_allowed) {
  nesting_guard nested(*this);
  int t = next_token();
  switch (t) {
    case '!':
      // The operand is a unary expression again, so "!!a" nests. parse_string_ops calls this level
      // for its operands, hence "!a instanceof B" tests the negated a; "a !instanceof B" negates
      // the test.
      parse_unary(d, in_allowed);
      emit_load(d);
      emit_op(op_NOT);
      break;
    case '+':
    case '-':
    case '~':
    case tok_typeof:
      parse_postfix(d, in_allowed);
      emit_load(d);
      // '+' emits no operation of its own, but its operand has been loaded and d is cleared below,
      // so the result is a value and no longer a place to store into.
      if (t == '-') emit_op(op_NEG);
      if (t == '~') emit_op(op_BNOT);
      if (t == tok_typeof) emit_op(op_TYPEOF);
      break;
    case tok_inc:
    case tok_dec:
      parse_postfix(d, in_allowed);
      require_lvalue(d);
      emit_prepare_update(d);
      emit_load(d);
      emit_op(t == tok_inc ? op_INC : op_DEC);
      emit_store(d);
      break;
    default:
      push_back_token(t);
      // Returning here skips the d.clear() below, which would lose the pending access that an
      // assignment needs.
      return parse_postfix(d, in_allowed);
  }
  d.clear();
}

}  // namespace nlv
