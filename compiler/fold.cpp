// Compile-time folding of integer-literal operands, with the interpreter's
// 32-bit wrap-around arithmetic.
#include <climits>

#include "compiler/compiler.h"
#include "engine/opcodes.h"
#include "engine/error.h"
#include "engine/vm.h"

namespace nlv {

namespace {

bool fold_ints(int opcode, int32_t l, int32_t r, int32_t& out) {
  uint32_t a = uint32_t(l), b = uint32_t(r);
  switch (opcode) {
    case op_ADD: out = int32_t(a + b); return true;
    case op_SUB: out = int32_t(a - b); return true;
    case op_MUL: out = int32_t(a * b); return true;
    case op_DIV: out = (l == INT_MIN && r == -1) ? INT_MIN : l / r; return true;
    case op_REM: out = (r == -1) ? 0 : l % r; return true;
    case op_BAND: out = int32_t(a & b); return true;
    case op_BOR: out = int32_t(a | b); return true;
    case op_XOR: out = int32_t(a ^ b); return true;
  }
  return false;
}

}  // namespace

// The left operand's "25 w" and "6" were the last code emitted; they are
// taken back and the result stays an unemitted literal.
bool compiler::fold(int opcode, lvalue& left, const lvalue& right) {
  if (left.access != lvalue::int_literal || right.access != lvalue::int_literal) return false;
  int32_t l = int_of(get_literal(left.a)), r = int_of(get_literal(right.a));
  if ((opcode == op_DIV || opcode == op_REM) && r == 0) vm->throw_error(error_division_by_zero);
  int32_t result;
  if (!fold_ints(opcode, l, r, result)) return false;
  truncate_code(code_position() - 4);
  left.a = int_literal(result);
  return true;
}

}  // namespace nlv
