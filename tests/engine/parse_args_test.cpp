// The argument parser: every letter with the values it takes and refuses,
// the modifiers, optional and missing cells.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/native_class.h"
#include "engine/object.h"
#include "engine/parse_args.h"
#include "engine/string_obj.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/native_probe.h"

namespace nlv::test {
using namespace ::qvtest;
namespace {

std::string fmt(const char* format, auto... args) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

enum arg_kind { a_int, a_float, a_string, a_true, a_false, a_undefined, a_null, a_symbol, a_object, a_nan };
struct arg {
  arg_kind kind;
  double n = 0;
};

struct parse_case {
  const char* name;
  std::vector<arg> args;
  // Parses and describes what it read; runs inside the native call.
  std::string (*parse)(VM& vm);
  std::string expected;   // when no error
  int error = -1;         // the code raised, or -1
  const char* message_part = nullptr;
};

std::string read_i(VM& vm) {
  int32_t i = 7;
  int r = parse_args(vm, "**|i", &i);
  return fmt("%d %d", r, i);
}
std::string read_required_i(VM& vm) {
  int32_t i = 7;
  int r = parse_args(vm, "**i", &i);
  return fmt("%d %d", r, i);
}
std::string read_B(VM& vm) {
  bool b = false;
  parse_args(vm, "**B", &b);
  return b ? "true" : "false";
}
std::string read_c(VM& vm) {
  int8_t c = 0;
  parse_args(vm, "**c", &c);
  return fmt("%d", c);
}
std::string read_s(VM& vm) {
  int16_t s = 0;
  parse_args(vm, "**s", &s);
  return fmt("%d", s);
}
std::string read_l(VM& vm) {
  int32_t l = 0;
  parse_args(vm, "**l", &l);
  return fmt("%d", l);
}
std::string read_I(VM& vm) {
  int32_t i = 0;
  parse_args(vm, "**I", &i);
  return fmt("%d", i);
}
std::string read_d(VM& vm) {
  double a = 0, b = 0;
  parse_args(vm, "**d|D", &a, &b);
  return fmt("%g %g", a, b);
}
std::string read_f(VM& vm) {
  float a = 0, b = 0;
  parse_args(vm, "**f|F", &a, &b);
  return fmt("%.9g %.9g", double(a), double(b));
}
std::string read_L(VM& vm) {
  uint32_t id = 0;
  parse_args(vm, "**L", &id);
  return id == symbol_id_of(symbol_value_of("foo")) ? "foo" : fmt("%u", id);
}
std::string read_S(VM& vm) {
  const char16_t* s = u"unset";
  int32_t n = -1;
  parse_args(vm, "**S?#", &s, &n);
  return s ? narrow(tool::wstring(s, n)) + fmt(" %d", n) : fmt("null %d", n);
}
std::string read_plain_S(VM& vm) {
  const char16_t* s = nullptr;
  parse_args(vm, "**S", &s);
  return narrow(tool::wstring(s));
}
std::string read_V(VM& vm) {
  value v = int_value(99);
  parse_args(vm, "**V?", &v);
  return value_is_set(v) ? printed(vm, v) : "zero";
}
std::string read_P(VM& vm) {
  void* p = &vm;
  parse_args(vm, "**P?", &p);
  return p ? fmt("%p", p) : "null";
}
std::string read_x(VM& vm) {
  int32_t i = 7;
  parse_args(vm, "**x", &i);
  return fmt("%d", i);
}
std::string read_int_then_x(VM& vm) {
  int32_t i = 7, j = 8;
  try {
    parse_args(vm, "**ix", &i, &j);
  } catch (...) {
    // outputs already written stay written
    if (i != 5 || j != 8) return "wrong";
    throw;
  }
  return "none";
}

const parse_case cases[] = {
    {"optional_absent_keeps_default", {}, read_i, "-1 7"},
    {"optional_present", {{a_int, 5}}, read_i, "0 5"},
    {"surplus_is_ignored_and_counted", {{a_int, 5}, {a_int, 6}}, read_i, "1 5"},
    {"missing_required_raises_4", {}, read_required_i, "", 4, "Wrong number of arguments"},
    {"B_undefined_is_true", {{a_undefined}}, read_B, "true"},
    {"B_zero_is_true", {{a_int, 0}}, read_B, "true"},
    {"B_false_is_false", {{a_false}}, read_B, "false"},
    {"c_low_8_bits", {{a_int, 0x1FF}}, read_c, "-1"},
    {"c_refuses_float", {{a_float, 1.5}}, read_c, "", 6, "integer"},
    {"s_low_16_bits", {{a_int, 0x12345}}, read_s, "9029"},
    {"s_refuses_string", {{a_string}}, read_s, "", 5},
    {"l_integer", {{a_int, -3}}, read_l, "-3"},
    {"l_refuses_float", {{a_float, 2.9}}, read_l, "", 6, "expected instance of integer"},
    {"I_truncates_positive", {{a_float, 2.9}}, read_I, "2"},
    {"I_truncates_negative", {{a_float, -2.9}}, read_I, "-2"},
    {"I_true_is_1", {{a_true}}, read_I, "1"},
    {"I_false_is_0", {{a_false}}, read_I, "0"},
    {"I_nan_saturates", {{a_nan}}, read_I, "-2147483648"},
    {"I_refuses_symbol", {{a_symbol}}, read_I, "", 6, "integer"},
    {"d_converts_integer", {{a_int, 3}, {a_float, 2.5}}, read_d, "3 2.5"},
    {"d_refuses_string", {{a_string}}, read_d, "", 6, "float"},
    {"f_rounds_to_single", {{a_float, 0.1}, {a_int, 2}}, read_f, "0.100000001 2"},
    {"L_symbol_number", {{a_symbol}}, read_L, "foo"},
    {"L_takes_specials", {{a_true}}, read_L, "4"},
    {"L_refuses_integer", {{a_int, 1}}, read_L, "", 6, "symbol"},
    {"S_with_length", {{a_string}}, read_S, "ab 2"},
    {"S_undefined_with_question_mark", {{a_undefined}}, read_S, "null 0"},
    {"S_refuses_integer", {{a_int, 1}}, read_plain_S, "", 5},
    {"V_any_value", {{a_int, 4}}, read_V, "4"},
    {"V_undefined_with_question_mark", {{a_undefined}}, read_V, "zero"},
    {"P_undefined_with_question_mark", {{a_undefined}}, read_P, "null"},
    {"P_refuses_what_is_not_native", {{a_object}}, read_P, "", 6, "CObject"},
    {"unknown_letter_raises_13", {{a_int, 1}}, read_x, "", 13, "Bad parse code"},
    {"outputs_before_a_bad_letter_stay", {{a_int, 5}, {a_int, 1}}, read_int_then_x, "", 13},
};

class parse_args_test : public engine_test, public ::testing::WithParamInterface<parse_case> {
 protected:
  value make(const arg& a) {
    switch (a.kind) {
      case a_int: return int_value(int32_t(a.n));
      case a_float: return float_value(a.n);
      case a_string: return make_string(*vm, u"ab", 2);
      case a_true: return true_value;
      case a_false: return false_value;
      case a_undefined: return undefined_value;
      case a_null: return null_value;
      case a_symbol: return symbol_value_of("foo");
      case a_object: return make_object(*vm, undefined_value);
      case a_nan: return float_value(std::nan(""));
    }
    return value{};
  }
};

TEST_P(parse_args_test, reads_or_refuses) {
  const parse_case& c = GetParam();
  std::vector<value> args;
  for (const arg& a : c.args) {
    vm->push(make(a));  // kept across the next allocation
    args.push_back(vm->stack_top());
  }
  for (size_t i = 0; i < args.size(); ++i) args[i] = vm->sp[args.size() - 1 - i];
  std::string got;
  std::string message;
  int code = raised([&] {
    call_as_native(*vm, null_value, args, [&](VM& v) {
      got = c.parse(v);
      return undefined_value;
    });
  }, &message);
  EXPECT_EQ(code, c.error);
  if (c.error < 0) {
    EXPECT_EQ(got, c.expected);
  }
  if (c.message_part) {
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(letters, parse_args_test, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The receiver side: "S#*" and the class checks of '=' against a native
// class and a class derived from it.
class parse_receiver_test : public engine_test {
 protected:
  void SetUp() override {
    base = make_native_class(*vm, nullptr, "Shape", nullptr, nullptr, nullptr, 8);
    derived = make_native_class(*vm, base, "Circle", nullptr, nullptr, nullptr, 8);
    other = make_native_class(*vm, nullptr, "Other", nullptr, nullptr, nullptr, 8);
  }
  std::string with_receiver(value self, const char* format) {
    vm->push(self);
    std::string got;
    std::string message;
    int code = raised([&] {
      call_as_native(*vm, vm->stack_top(), {}, [&](VM& v) {
        if (format[0] == 'S') {
          const char16_t* s = nullptr;
          int32_t n = 0;
          parse_args(v, format, &s, &n);
          got = narrow(tool::wstring(s, n));
        } else if (format[0] == 'V') {
          value out;
          parse_args(v, format, &out, base);
          got = "ok";
        } else {
          void* p = nullptr;
          parse_args(v, format, &p, base);
          got = fmt("%p", p);
        }
        return undefined_value;
      });
    }, &message);
    vm->drop(1);
    return code < 0 ? got : fmt("error %d ", code) + message;
  }
  dispatch* base;
  dispatch* derived;
  dispatch* other;
};

TEST_F(parse_receiver_test, string_receiver_gives_units_and_length) {
  EXPECT_EQ(with_receiver(make_string(*vm, u"abc", 3), "S#*"), "abc");
  EXPECT_EQ(with_receiver(int_value(1), "S#*").rfind("error 5 ", 0), 0u);
}

TEST_F(parse_receiver_test, typed_value_accepts_class_and_derived_and_names_the_class) {
  EXPECT_EQ(with_receiver(vm->make_native_object(base), "V=*"), "ok");
  EXPECT_EQ(with_receiver(vm->make_native_object(derived), "V=*"), "ok");
  std::string refused = with_receiver(make_object(*vm, undefined_value), "V=*");
  EXPECT_EQ(refused.rfind("error 6 ", 0), 0u) << refused;
  EXPECT_NE(refused.find("expected instance of Shape"), std::string::npos) << refused;
}

TEST_F(parse_receiver_test, typed_pointer_reads_the_word_only_of_the_class) {
  void* word = reinterpret_cast<void*>(uintptr_t(0x1230));
  EXPECT_EQ(with_receiver(vm->make_native_object_with(derived, word), "P=*"), fmt("%p", word));
  EXPECT_EQ(with_receiver(vm->make_native_object_with(other, word), "P=*").rfind("error 6 ", 0), 0u);
  EXPECT_EQ(with_receiver(int_value(3), "P=*").rfind("error 6 ", 0), 0u);
}

}  // namespace
}  // namespace nlv::test
