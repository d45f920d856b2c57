// The String constructor called by the host as a plain function, with
// nothing else on the VM's stack: its callee then sits in the stack's top
// cell and no constructed object lies above it, so it only answers the new
// String and never looks past the stack (the sanitizer build checks that).
#include <string>

#include "tests/runtime/script_fixture.h"

namespace qv_runtime_test {

namespace {

using StringConstructor = script_fixture;

TEST_F(StringConstructor, CalledOnAnEmptyStackAnswersItsStringOnly) {
  nlv::value constructor = nlv::undefined_value;
  ASSERT_TRUE(nlv::get_property(*vm, global("String"), nlv::symbol_value_of("this"), &constructor));
  for (int count : {0, 1, 3}) {
    ASSERT_EQ(vm->sp, vm->stack_end);
    nlv::value args[1] = {nlv::int_value(count)};
    nlv::value made = vm->call_with_argv(nlv::null_value, constructor, 1, args);
    ASSERT_TRUE(nlv::is_string(made));
    EXPECT_EQ(tool::utf8_of(nlv::text_of(made)), std::string(size_t(count), ' '));
  }
}

}  // namespace

}  // namespace qv_runtime_test
