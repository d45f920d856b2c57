// The constructor that Object and Class carry before the runtime library
// installs their other methods.
#include "engine/builtin_classes.h"
#include "engine/object.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

class ObjectConstructorTest : public InterpTest {
 protected:
  value constructor_of(value cls) {
    value m;
    EXPECT_TRUE(record_of(cls)->get_property(*vm, &cls, sym("this"), &m));
    return m;
  }
  // The code of the error the call raises (-1 when none) and its message.
  int raised_by(value self, value fn, int argc, const value* argv, std::string* message) {
    try {
      vm->call_with_argv(self, fn, argc, argv);
    } catch (const error_event& e) {
      *message = message_of(vm->registers[0]);
      return e.code;
    }
    return -1;
  }
};

TEST_F(ObjectConstructorTest, ObjectAndClassShareOneConstructorThatAnswersTheReceiver) {
  value ctor = constructor_of(vm->object_class);
  EXPECT_TRUE(is_native_function(ctor));
  EXPECT_EQ(constructor_of(vm->class_class), ctor);
  vm->push(make_object(*vm, vm->object_class));
  value obj = vm->sp[0];
  EXPECT_EQ(vm->call_with_argv(obj, constructor_of(vm->object_class), 0, nullptr), vm->sp[0]);
  vm->pop();
  // A class and a namespace are objects too.
  EXPECT_EQ(vm->call_with_argv(vm->class_class, ctor, 0, nullptr), vm->class_class);
  value ns = vm->global_scope_rec.ns;
  EXPECT_EQ(vm->call_with_argv(ns, ctor, 0, nullptr), ns);
}

TEST_F(ObjectConstructorTest, RefusesArgumentsAndReceiversThatAreNotObjects) {
  std::string message;
  value one = int_value(1);
  EXPECT_EQ(raised_by(vm->object_class, constructor_of(vm->object_class), 1, &one, &message), 3);
  EXPECT_EQ(message, "Too many arguments - [native-method this]:NativeFunction");
  EXPECT_EQ(raised_by(int_value(5), constructor_of(vm->object_class), 0, nullptr, &message), 5);
  EXPECT_EQ(message, "Wrong type - 5:Integer");
  value fn = function_of(assembler("AFRAME 2 0\nNOTHING\nRETURN"), "f");
  EXPECT_EQ(raised_by(fn, constructor_of(vm->object_class), 0, nullptr, &message), 5);
  EXPECT_EQ(message.rfind("Wrong type - ", 0), 0u);
}

}  // namespace
}  // namespace qvtest
