// A VM made without the compiler permission has no compiler: eval (the
// method of Object) and the Function constructor raise error 29 "operation
// COMPILER is not available" instead of reaching for one, and the globals
// that need the compiler are not bound.
#include <gtest/gtest.h>

#include <string>

#include "engine/error.h"
#include "engine/function.h"
#include "engine/object.h"
#include "engine/resolve.h"
#include "engine/string_obj.h"
#include "engine/struct.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace {

using namespace nlv;

class CompilerLess : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = new VM(vm_allow_files, 1 << 20, 1 << 20, 4096);
    vm->add_ref();
  }
  void TearDown() override { vm->release(); }

  value member(value obj, const char* name) {
    value out = undefined_value;
    EXPECT_TRUE(value_class_of(obj)->get_property(*vm, &obj, symbol_value_of(name), &out)) << name;
    return out;
  }
  // The code the call raises (-1 for none) and the error's message.
  int raised(value self, value fn, value arg, std::string* message) {
    try {
      vm->call_with_argv(self, fn, 1, &arg);
    } catch (const error_event& e) {
      value error = vm->registers[0];
      if (is_error(error)) *message = text_of(structure_field(error, 1)).utf8().c_str();
      return e.code;
    }
    return -1;
  }

  VM* vm = nullptr;
};

TEST_F(CompilerLess, ObjectEvalRaisesNotAvailableWithCompiler) {
  ASSERT_EQ(vm->compiler_ptr, nullptr);
  value obj = make_object(*vm, vm->object_class);
  vm->push(obj);
  value eval = member(vm->object_class, "eval");
  ASSERT_TRUE(is_native_function(eval));
  value text = make_string_from_utf8(*vm, "1 + 2", 5);
  std::string message;
  EXPECT_EQ(raised(vm->sp[0], eval, text, &message), error_not_available);
  EXPECT_EQ(message, "operation COMPILER is not available");
  vm->drop(1);
}

TEST_F(CompilerLess, TheFunctionConstructorRaisesNotAvailableWithCompiler) {
  value ctor = member(vm->function_class, "this");
  ASSERT_TRUE(is_native_function(ctor));
  value body = make_string_from_utf8(*vm, "return 1;", 9);
  std::string message;
  EXPECT_EQ(raised(vm->global_object(), ctor, body, &message), error_not_available);
  EXPECT_EQ(message, "operation COMPILER is not available");
}

TEST_F(CompilerLess, TheCompilerGlobalsAreNotBound) {
  value out = undefined_value;
  value root = vm->global_object();
  for (const char* name : {"load", "eval", "parseData", "store", "fetch"})
    EXPECT_FALSE(value_class_of(root)->get_property(*vm, &root, symbol_value_of(name), &out)) << name;
  for (const char* name : {"toInteger", "rand", "membersOf"})
    EXPECT_TRUE(value_class_of(root)->get_property(*vm, &root, symbol_value_of(name), &out)) << name;
}

}  // namespace
