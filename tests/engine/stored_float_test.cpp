// The interpreter's Float arithmetic and ordering on values as they are
// stored: + - * / of two stored Floats must give, bit for bit, the stored
// Float of the decoded operands' result (NaN payloads, signed zeros, the
// infinities, subnormals and the lost lowest mantissa bit included; of two
// NaN operands, either one quieted), and
// each ordering relation must answer as float_order's sign does.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/convert.h"
#include "engine/interp_arith.h"

namespace qvtest {

using namespace nlv;

namespace {

double from_bits(uint64_t bits) { return std::bit_cast<double>(bits); }

// Operands at the edges of the format, each stored as a Float.
std::vector<value> edge_floats() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double doubles[] = {
      0.0, -0.0, 1.0, -1.0, 1.5, 0.1, 3.0, -7.25, 4.0, 8.8e-16,
      1e308, -1e308, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(),      // stored as +0.0: its one bit is the lost one
      from_bits(2),                                   // the smallest subnormal that is kept
      1e-310, inf, -inf,
      from_bits(0x3FF0000000000001ull),               // 1.0 and the lowest mantissa bit
      from_bits(0x3FF0000000000002ull),               // 1.0 and the lowest bit that is kept
      from_bits(0x7FF8000000000000ull),               // quiet NaN
      from_bits(0xFFF8000000000000ull),               // negative quiet NaN
      from_bits(0x7FF80000DEADBEEEull),               // NaN with a payload
      from_bits(0x7FF0000000000002ull),               // signalling NaN
  };
  std::vector<value> out;
  for (double d : doubles) out.push_back(float_value(d));
  return out;
}

uint64_t reference(char op, value a, value b) {
  double x = float_of(a), y = float_of(b);
  double r = op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : x / y;
  return float_value(r).bits;
}

// Whether `got` is what op gives for a and b. Of two NaN operands the result
// is one of them, quieted; which one is kept follows the order the compiler
// gives the operands of + and * (the reference's own order is not fixed), so
// either is right there.
bool answers_as(char op, value a, value b, value got) {
  double x = float_of(a), y = float_of(b);
  if (std::isnan(x) && std::isnan(y)) {
    auto quieted = [](double d) {
      return float_value(std::bit_cast<double>(std::bit_cast<uint64_t>(d) | (uint64_t(1) << 51))).bits;
    };
    return got.bits == quieted(x) || got.bits == quieted(y);
  }
  return got.bits == reference(op, a, b);
}

// Both operand kinds (the one given up, the one kept), in both orders, and
// an operand combined with itself.
TEST(StoredFloatArithmetic, EveryOperationMatchesTheDecodedResultBitForBit) {
  const std::vector<value> values = edge_floats();
  for (value a : values) {
    for (value b : values) {
      struct row {
        char op;
        value kept_left, given_left;
      } rows[] = {
          {'+', held_float{a.bits} + stored_float{b.bits}, stored_float{a.bits} + held_float{b.bits}},
          {'-', held_float{a.bits} - stored_float{b.bits}, stored_float{a.bits} - held_float{b.bits}},
          {'*', held_float{a.bits} * stored_float{b.bits}, stored_float{a.bits} * held_float{b.bits}},
          {'/', held_float{a.bits} / stored_float{b.bits}, stored_float{a.bits} / held_float{b.bits}},
      };
      for (const row& r : rows) {
        EXPECT_TRUE(answers_as(r.op, a, b, r.kept_left))
            << std::hex << a.bits << ' ' << r.op << ' ' << b.bits << " gave " << r.kept_left.bits;
        EXPECT_TRUE(answers_as(r.op, a, b, r.given_left))
            << std::hex << a.bits << ' ' << r.op << ' ' << b.bits << " gave " << r.given_left.bits;
        EXPECT_TRUE(is_float(r.kept_left));
      }
    }
    EXPECT_EQ((held_float{a.bits} * stored_float{a.bits}).bits, reference('*', a, a));
    EXPECT_EQ((stored_float{a.bits} - held_float{a.bits}).bits, reference('-', a, a));
  }
}

// The division by zero that must take the slow way (for its error) is told
// on the stored form: the zeros, and the subnormal that is stored as one.
TEST(StoredFloatArithmetic, ZeroDivisorsAreToldOnTheStoredForm) {
  for (value v : edge_floats())
    EXPECT_EQ(stored_float_is_zero(v), float_of(v) == 0.0) << std::hex << v.bits;
  EXPECT_TRUE(stored_float_is_zero(float_value(-0.0)));
  EXPECT_TRUE(stored_float_is_zero(float_value(std::numeric_limits<double>::denorm_min())));
  EXPECT_FALSE(stored_float_is_zero(float_value(from_bits(2))));
  EXPECT_FALSE(stored_float_is_zero(float_value(from_bits(0x8000000000000002ull))));
}

// Each relation against the order float_order answers, around the
// tolerance, for NaN (equal to everything) and for the infinities.
TEST(FloatOrder, EachRelationAnswersAsTheOrdersSign) {
  constexpr double tol = float_tolerance;
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct row {
    double a, b;
  } rows[] = {
      {1.0, 2.0}, {2.0, 1.0}, {1.0, 1.0}, {-0.0, 0.0}, {0.0, tol}, {0.0, -tol}, {tol, 0.0},
      {0.0, 9e-16}, {9e-16, 0.0}, {0.0, -9e-16}, {1.0, 1.0 + 1e-15}, {1.0 + 1e-15, 1.0},
      {1.0, 1.0 + 1e-16}, {4.0, 4.0 + 8.9e-16}, {nan, 1.0}, {1.0, nan}, {nan, nan},
      {inf, inf}, {inf, -inf}, {-inf, inf}, {inf, 1e308}, {-inf, -1e308}, {inf, nan},
  };
  for (const row& r : rows) {
    int order = float_order(r.a, r.b);
    EXPECT_EQ((float_order_is(<, r.a, r.b)), order < 0) << r.a << " < " << r.b;
    EXPECT_EQ((float_order_is(<=, r.a, r.b)), order <= 0) << r.a << " <= " << r.b;
    EXPECT_EQ((float_order_is(>, r.a, r.b)), order > 0) << r.a << " > " << r.b;
    EXPECT_EQ((float_order_is(>=, r.a, r.b)), order >= 0) << r.a << " >= " << r.b;
    EXPECT_EQ((float_order_is(==, r.a, r.b)), order == 0) << r.a << " == " << r.b;
    EXPECT_EQ((float_order_is(!=, r.a, r.b)), order != 0) << r.a << " != " << r.b;
  }
}

}  // namespace

}  // namespace qvtest
