// The native API's runners over real script code: streams and texts run in
// a namespace, script functions called from native code, and errors handed
// to "onError" or printed, never thrown at the caller. The loading services
// are stood in for by the compiler's own entries.
#include <string>

#include "engine/loader_services.h"
#include "engine/native_api_slots.h"
#include "engine/nolvek.h"
#include "engine/object.h"
#include "engine/stream_string.h"
#include "tests/compiler/compile_fixture.h"

namespace qvtest {
namespace {

using nlv::value;

// Drives the native API against the fixture's VM with three local functions in place of the
// loading services. SetUp saves the shared service table, installs run_module, run_text and
// run_compiled in it and points the VM's error stream at a string; TearDown undoes both. A test
// then evaluates script text, looks up what it defined by dotted path and compares raw
// nolvek_value bits. Failures are judged by three things together: the boolean returned, the value
// left in the result and the text that reached the error stream.
value run_module(nlv::scope& s, nlv::stream& in, nlv::stream*) {
  s.vm->compiler_ptr->attach_input(&in);
  value module = nlv::compile_module(s, false, 0);
  if (!nlv::value_is_set(module)) return nlv::undefined_value;
  return s.vm->call_with_argv(nlv::null_value, module, 0, nullptr);
}

// The stream is a local, so it has to stay alive until compile_function_text has read it. The
// compiled text is then called like a function body, with the pinned receiver as its "this".
value run_text(nlv::scope& s, value self, const char16_t* text, int32_t length) {
  // Compiling may collect: the receiver is kept where the collector moves it.
  nlv::pinned receiver(s.vm, self);
  nlv::string_stream in(text, length);
  s.vm->compiler_ptr->attach_input(&in);
  value fn = nlv::compile_function_text(s, {});
  return s.vm->call_this_with_args(receiver.get(), fn, 0, nullptr);
}

// Set by the test before it loads; run_compiled hands back whatever was stored here last.
bool compiled_file_result = false;
bool run_compiled(nlv::scope& s, const char16_t*) {
  // Register 0 is filled on success as well as on failure; the API prints it when the load reports
  // false.
  s.vm->registers[0] = nlv::int_value(404);
  return compiled_file_result;
}

// Script text handed in as a native stream.
class source : public nolvek::stream {
 public:
  explicit source(std::string text) : text_(std::move(text)) {}
  // The cast keeps bytes from 0x80 up positive: as a signed char, 0xFF would come back as -1 and
  // be read as the end of the source.
  int read() override { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1; }
  const char16_t* name() override { return u"native.qv"; }

 private:
  std::string text_;
  size_t pos_ = 0;
};

class NativeApiRunTest : public CompileFixture {
 protected:
  void SetUp() override {
    CompileFixture::SetUp();
    // A copy by value, taken before the entries are overwritten, since TearDown assigns it back
    // whole.
    saved = nlv::loader_service_table();
    nlv::loader_service_table().load_stream = run_module;
    nlv::loader_service_table().eval_text = run_text;
    nlv::loader_service_table().load_compiled_file = run_compiled;
    vm->error = &errors;
  }
  void TearDown() override {
    // Detached because errors is a member of this fixture and the VM must not keep a pointer to
    // it.
    vm->error = nullptr;
    nlv::loader_service_table() = saved;
    CompileFixture::TearDown();
  }
  const nolvek_native_api* api() { return nolvek::get_native_api(); }
  // A namespace of 0 stands for the global one: what such a run defines is found again through
  // global().
  bool run(const std::string& text, nolvek_value* result = nullptr, nolvek_value ns = 0) {
    source in(text);
    return api()->eval_stream(vm, ns, in.record(), false, result);
  }
  // A path that leads nowhere leaves 0 here, which AStreamRunsInTheGivenNamespace relies on.
  nolvek_value global(const char* path) {
    nolvek_value out = 0;
    api()->get_value_by_path(vm, &out, path);
    return out;
  }
  std::string error_text() {
    tool::wstring w = errors.text();
    return std::string(w.utf8().c_str());
  }

  nlv::loader_services saved;
  nlv::string_stream errors;
};

TEST_F(NativeApiRunTest, AStreamDefinesFunctionsThatNativeCodeCalls) {
  ASSERT_TRUE(run("function twice(x) { return 2 * x; }\n"));
  nolvek_value fn = global("twice");
  EXPECT_TRUE(api()->is_function(fn));
  nolvek_value arg = api()->int_value(21), result = 0;
  EXPECT_TRUE(api()->call(vm, 0, fn, &arg, 1, &result));
  EXPECT_EQ(result, api()->int_value(42));
  EXPECT_EQ(nolvek::call_function(vm, 0, fn, &arg, 1), api()->int_value(42));
  // A null stream is answered with undefined.
  EXPECT_EQ(nolvek::run_stream(vm, 0, nullptr, false), api()->undefined_value());
}

TEST_F(NativeApiRunTest, ATextRunsAsAFunctionBodyInTheNamespace) {
  value ns = nlv::make_object(*vm, nlv::undefined_value);
  nlv::pinned kept(vm, ns);
  nolvek_value result = 0;
  std::u16string body = u"return this;";
  EXPECT_TRUE(api()->eval_string(vm, kept.get().bits, body.data(), uint32_t(body.size()), &result));
  // Compared with the pinned value, not with ns, whose bits may be stale once the run has
  // collected.
  EXPECT_EQ(result, kept.get().bits);
  body = u"return 6 * 7; and more";
  // Thirteen units end right after the semicolon, so "and more" is not compiled.
  EXPECT_TRUE(api()->eval_string(vm, 0, body.data(), 13, &result));  // the length is taken as given
  EXPECT_EQ(result, api()->int_value(42));
}

TEST_F(NativeApiRunTest, AStreamRunsInTheGivenNamespace) {
  value ns = nlv::make_object(*vm, nlv::undefined_value);
  nlv::pinned kept(vm, ns);
  ASSERT_TRUE(run("var inside = 1;\n", nullptr, kept.get().bits));
  EXPECT_EQ(api()->get_prop(vm, kept.get().bits, api()->symbol_value("inside")), api()->int_value(1));
  // The variable went into the given namespace alone, and the run left the current namespace at
  // the global object.
  EXPECT_EQ(global("inside"), 0u);
  EXPECT_EQ(api()->get_current_ns(vm), vm->global_object().bits);
}

TEST_F(NativeApiRunTest, ErrorsArePrintedWhenNoHandlerTakesThem) {
  nolvek_value result = 0;
  EXPECT_FALSE(run("var x = ;\n", &result));
  // A failed run still fills in the result, here with the error value.
  EXPECT_TRUE(nlv::is_error(value{result}));
  EXPECT_NE(error_text().find("Bad syntax"), std::string::npos) << error_text();
  ASSERT_TRUE(run("function boom() { throw \"boom\"; }\n"));
  EXPECT_FALSE(api()->call(vm, 0, global("boom"), nullptr, 0, &result));
  EXPECT_EQ(nolvek::call_function(vm, 0, global("boom"), nullptr, 0), api()->undefined_value());
  EXPECT_NE(error_text().find("boom"), std::string::npos);
}

TEST_F(NativeApiRunTest, ErrorsGoToOnErrorWhenTheScriptHasOne) {
  ASSERT_TRUE(run("var seen = 0;\nfunction onError(e) { seen = e; }\nfunction boom() { throw 7; }\n"));
  nolvek_value result = 0;
  EXPECT_FALSE(api()->call(vm, 0, global("boom"), nullptr, 0, &result));
  // Both the caller's result and the handler receive the thrown 7 itself; the error stream stays
  // empty.
  EXPECT_EQ(result, api()->int_value(7));
  EXPECT_EQ(global("seen"), api()->int_value(7));
  EXPECT_EQ(error_text(), "");
}

TEST_F(NativeApiRunTest, OnlyScriptFunctionsAreCalled) {
  static nolvek_method_def entry = nolvek::method("m", [](nolvek_vm*) { return nolvek_value{1}; });
  nolvek_value native = api()->native_function_value(vm, &entry);
  // A marker value: a refused call must leave it untouched.
  nolvek_value result = 5;
  EXPECT_FALSE(api()->call(vm, 0, native, nullptr, 0, &result));
  EXPECT_EQ(result, 5u);
}

TEST_F(NativeApiRunTest, ACompiledFileThatFailsPrintsItsResult) {
  compiled_file_result = true;
  EXPECT_TRUE(api()->load_compiled(vm, u"ok.qvc"));
  EXPECT_TRUE(nolvek::load_compiled_file(vm, u"ok.qvc"));
  compiled_file_result = false;
  EXPECT_FALSE(api()->load_compiled(vm, u"bad.qvc"));
  // Exact equality also shows that the two successful loads printed nothing.
  EXPECT_EQ(error_text(), "404");
}

}  // namespace
}  // namespace qvtest
