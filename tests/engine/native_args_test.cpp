// The argument reader of the engine's and the runtime's natives: each reader
// with the values it takes and refuses, fallbacks, missing arguments, and
// the receiver readers against a native class and a class derived from it.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/native_args.h"
#include "engine/native_class.h"
#include "engine/object.h"
#include "engine/string_obj.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/native_probe.h"

namespace qvtest {
using namespace nlv;
namespace {

// Checks how native_args turns the arguments and receiver of a native call into C++ values, and
// which error code a refusal raises. In the table-driven half, a row's args become engine values,
// its read function runs inside call_as_native, and the text it returns or the code it raises is
// compared with the row. The other half passes one value as both receiver and first argument and
// reads it against the record of Shape. Readers return text so that one table can hold integers,
// strings and symbols alike.
std::string fmt(const char* format, auto... args) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

enum arg_kind { a_int, a_float, a_string, a_true, a_false, a_undefined, a_symbol, a_object };
// `n` matters only for a_int and a_float; the other kinds ignore it, so their rows leave it at 0.
struct arg {
  arg_kind kind;
  double n = 0;
};

struct read_case {
  const char* name;
  std::vector<arg> args;
  // Reads and describes what it read; runs inside the native call.
  std::string (*read)(native_args& a);
  std::string expected;   // when no error
  // Compared directly with the result of raised(), which gives -1 when nothing was raised. A row
  // with a code here leaves `expected` empty, and that text is then not compared.
  int error = -1;         // the code raised, or -1
  const char* message_part = nullptr;
};

std::string read_optional_integer(native_args& a) { return fmt("%d", a.integer(0, 7)); }
std::string read_integer(native_args& a) { return fmt("%d", a.integer(0)); }
std::string read_boolean(native_args& a) { return a.boolean(0, false) ? "true" : "false"; }
std::string read_absent_boolean(native_args& a) { return a.boolean(0, true) ? "true" : "false"; }
std::string read_numbers(native_args& a) { return fmt("%g %g", a.number(0), a.number(1, 9.5)); }
std::string read_symbol(native_args& a) {
  uint32_t id = a.symbol(0);
  // An id other than that of foo is printed as a number, which is why the row that passes true
  // expects the text 4.
  return id == symbol_id_of(symbol_value_of("foo")) ? "foo" : fmt("%u", id);
}
std::string read_string(native_args& a) {
  string_span s = a.string(0, {u"none", 4});
  return narrow(tool::wstring(s.units, s.length)) + fmt(" %d", s.length);
}
std::string read_any(native_args& a) { return a.any(0) == undefined_value ? "undefined" : "other"; }
// Readers run in order: the first refusal is the one raised.
std::string read_string_then_integer(native_args& a) {
  // The results are dropped because only the raising call matters. Given the integer 1 alone, this
  // line raises 5 before the missing second argument is noticed; given one string, it passes and
  // the next line raises 4.
  a.string(0);
  a.integer(1);
  return "none";
}

// In these rows 4 means a required argument is missing, 5 that the string reader got another kind,
// and 6 that the integer, float or symbol reader did. A fallback stands in for an absent argument
// only: a passed undefined is still refused by integer() and string(), while boolean() reads it as
// true.
const read_case cases[] = {
    {"fallback_when_absent", {}, read_optional_integer, "7"},
    {"fallback_form_reads_a_passed_value", {{a_int, 5}}, read_optional_integer, "5"},
    {"fallback_form_still_refuses", {{a_undefined}}, read_optional_integer, "", 6, "integer"},
    {"surplus_is_ignored", {{a_int, 5}, {a_int, 6}}, read_integer, "5"},
    {"missing_required_raises_4", {}, read_integer, "", 4, "Wrong number of arguments"},
    {"integer_refuses_float", {{a_float, 2.9}}, read_integer, "", 6, "expected instance of integer"},
    {"boolean_undefined_is_true", {{a_undefined}}, read_boolean, "true"},
    {"boolean_zero_is_true", {{a_int, 0}}, read_boolean, "true"},
    {"boolean_false_is_false", {{a_false}}, read_boolean, "false"},
    {"boolean_absent_is_the_fallback", {}, read_absent_boolean, "true"},
    {"number_converts_integer", {{a_int, 3}, {a_float, 2.5}}, read_numbers, "3 2.5"},
    {"number_fallback", {{a_float, 0.5}}, read_numbers, "0.5 9.5"},
    {"number_refuses_string", {{a_string}}, read_numbers, "", 6, "float"},
    {"symbol_number", {{a_symbol}}, read_symbol, "foo"},
    {"symbol_takes_specials", {{a_true}}, read_symbol, "4"},
    {"symbol_refuses_integer", {{a_int, 1}}, read_symbol, "", 6, "symbol"},
    {"string_with_length", {{a_string}}, read_string, "ab 2"},
    {"string_fallback_when_absent", {}, read_string, "none 4"},
    {"string_refuses_undefined", {{a_undefined}}, read_string, "", 5},
    {"any_takes_undefined", {{a_undefined}}, read_any, "undefined"},
    {"any_missing_raises_4", {}, read_any, "", 4},
    {"first_refusal_wins", {{a_int, 1}}, read_string_then_integer, "", 5},
    {"missing_after_a_good_one", {{a_string}}, read_string_then_integer, "", 4},
};

class NativeArgsTest : public engine_test, public ::testing::WithParamInterface<read_case> {
 protected:
  // The string and object kinds allocate, so a caller that already holds values must keep them on
  // the VM stack.
  value make(const arg& a) {
    switch (a.kind) {
      case a_int: return int_value(int32_t(a.n));
      case a_float: return float_value(a.n);
      case a_string: return make_string(*vm, u"ab", 2);
      case a_true: return true_value;
      case a_false: return false_value;
      case a_undefined: return undefined_value;
      case a_symbol: return symbol_value_of("foo");
      case a_object: return make_object(*vm, undefined_value);
    }
    return value{};
  }
};

TEST_P(NativeArgsTest, ReadsOrRefuses) {
  const read_case& c = GetParam();
  std::vector<value> args;
  for (const arg& a : c.args) {
    vm->push(make(a));  // kept across the next allocation
    args.push_back(vm->stack_top());
  }
  // A collection during a later make() can move an earlier object and leave its copy in `args`
  // stale, so the values are read again from the stack. sp[0] is the last one pushed: with two
  // arguments, args[0] comes from sp[1] and args[1] from sp[0].
  for (size_t i = 0; i < args.size(); ++i) args[i] = vm->sp[args.size() - 1 - i];
  std::string got;
  std::string message;
  int code = raised([&] {
    call_as_native(*vm, null_value, args, [&](VM& v) {
      native_args a(v);
      got = c.read(a);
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

INSTANTIATE_TEST_SUITE_P(Readers, NativeArgsTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The receiver readers and instance(), against a native class and a class
// derived from it.
class ReceiverReadTest : public engine_test {
 protected:
  void SetUp() override {
    base = make_native_class(*vm, nullptr, "Shape", nullptr, nullptr, nullptr, 8);
    derived = make_native_class(*vm, base, "Circle", nullptr, nullptr, nullptr, 8);
    // Has no base, so its instances are native objects that must still be refused where Shape is
    // asked for.
    other = make_native_class(*vm, nullptr, "Other", nullptr, nullptr, nullptr, 8);
  }
  // Runs `read` with `self` as the receiver and as the first argument.
  std::string with(value self, std::string (*read)(native_args&, const dispatch*)) {
    vm->push(self);
    std::string got;
    std::string message;
    int code = raised([&] {
      call_as_native(*vm, vm->stack_top(), {vm->stack_top()}, [&](VM& v) {
        native_args a(v);
        got = read(a, base);
        return undefined_value;
      });
    }, &message);
    // raised() hands back the code instead of letting the error out, so the value is popped after
    // a refusal too and the stack stays level for the next call.
    vm->drop(1);
    // A refusal becomes text such as "error 6 " followed by the message, so callers can check the
    // code by prefix and the wording by search.
    return code < 0 ? got : fmt("error %d ", code) + message;
  }
  dispatch* base;
  dispatch* derived;
  dispatch* other;
};

std::string self_string(native_args& a, const dispatch*) {
  string_span s = a.self_string();
  return narrow(tool::wstring(s.units, s.length));
}
// Comparing with self() shows that the typed reader hands back the receiver itself.
std::string self_as(native_args& a, const dispatch* record) { return a.self_as(record) == a.self() ? "ok" : "wrong"; }
std::string instance(native_args& a, const dispatch* record) { return a.instance(0, record) == a[0] ? "ok" : "wrong"; }
std::string self_native(native_args& a, const dispatch* record) { return fmt("%p", a.self_native(record)); }

TEST_F(ReceiverReadTest, StringReceiverGivesUnitsAndLength) {
  EXPECT_EQ(with(make_string(*vm, u"abc", 3), self_string), "abc");
  // rfind with position 0 can match only at the start, so a result of 0 means the text begins with
  // this prefix.
  EXPECT_EQ(with(int_value(1), self_string).rfind("error 5 ", 0), 0u);
}

TEST_F(ReceiverReadTest, TypedValueAcceptsClassAndDerivedAndNamesTheClass) {
  for (auto read : {self_as, instance}) {
    EXPECT_EQ(with(vm->make_native_object(base), read), "ok");
    EXPECT_EQ(with(vm->make_native_object(derived), read), "ok");
    // A plain script object has no Shape in its class chain. The refusal must name the class that
    // was asked for, not the kind of value that came.
    std::string refused = with(make_object(*vm, undefined_value), read);
    EXPECT_EQ(refused.rfind("error 6 ", 0), 0u) << refused;
    EXPECT_NE(refused.find("expected instance of Shape"), std::string::npos) << refused;
  }
}

TEST_F(ReceiverReadTest, NativeWordIsReadOnlyFromTheClass) {
  void* word = reinterpret_cast<void*>(uintptr_t(0x1230));
  EXPECT_EQ(with(vm->make_native_object_with(derived, word), self_native), fmt("%p", word));
  // This object carries the same data word, yet it is refused: the reader goes by the class
  // record, not by whether a word is present.
  EXPECT_EQ(with(vm->make_native_object_with(other, word), self_native).rfind("error 6 ", 0), 0u);
  EXPECT_EQ(with(int_value(3), self_native).rfind("error 6 ", 0), 0u);
  EXPECT_EQ(with(make_object(*vm, undefined_value), self_native).rfind("error 6 ", 0), 0u);
}

}  // namespace
}  // namespace qvtest
