// Natives that carry a data word (the native API's methods with user data)
// called from script code: by name on an object (SEND), held in a variable
// (CALL) and taken from a class's method table, each gets the call's `this`
// and its own data word; a plain native beside it reads its cells itself.
#include <string>

#include "engine/function.h"
#include "engine/native_args.h"
#include "engine/registration.h"
#include "tests/runtime/script_fixture.h"

namespace qv_runtime_test {

namespace {

using NativeMethodData = script_fixture;

int first_word = 1;
int second_word = 2;

// Answers "<data word>:<this>:<first argument>" as a String, `this` told by
// its Integer member `tag`.
std::string tag_of(nlv::VM& vm, nlv::value self) {
  nlv::value tag = nlv::undefined_value;
  if (!nlv::is_object_kind_ref(self) || !nlv::get_property(vm, self, nlv::symbol_value_of("tag"), &tag) ||
      !nlv::is_int(tag))
    return "untagged";
  return std::to_string(nlv::int_of(tag));
}
nlv::value describe_call(nlv::VM& vm, nlv::value self, void* data) {
  nlv::native_args a(vm);
  std::string text = std::to_string(*static_cast<int*>(data)) + ":" + tag_of(vm, self);
  text += ":" + (a.has(0) && nlv::is_int(a[0]) ? std::to_string(nlv::int_of(a[0])) : std::string("none"));
  return nlv::make_string_from_utf8(vm, text.data(), int32_t(text.size()));
}
nlv::value plain_self(nlv::VM& vm) { return nlv::native_args(vm).self(); }

nlv::native_method with_data(const char* name, int* word) {
  nlv::native_method m{nullptr, name, {nullptr}, word};
  m.handler.with_data = describe_call;
  return m;
}

nlv::native_method globals[] = {with_data("described", &first_word), {nullptr, nullptr, {nullptr}, nullptr}};
nlv::native_method methods[] = {
    with_data("second", &second_word),
    {nullptr, "plain", {plain_self}, nullptr},
    {nullptr, nullptr, {nullptr}, nullptr},
};

TEST_F(NativeMethodData, EachCallGetsItsThisAndItsDataWord) {
  nlv::define_global_functions(vm->global_scope(), globals);
  nlv::define_script_class(vm->global_scope(), "Described", methods, nullptr);
  EXPECT_EQ(run(R"(
    var o = { tag: 7, d: described };
    function send(x) { return o.d(x); }
    = send(3); = " ";
    var f = described; = f(4); = " ";
    var k = { tag: 9, second: Described.second, plain: Described.plain };
    = k.second(5); = " "; = (k.plain() === k); = " ";
    var h = k.second; = h(6);
  )"),
            "1:7:3 1:untagged:4 2:9:5 true 2:untagged:6");
}

}  // namespace

}  // namespace qv_runtime_test
