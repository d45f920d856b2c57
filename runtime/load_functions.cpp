// The global functions that need the compiler: load, eval,
// parseData, store and fetch, bound by the compiler-functions step of a VM
// made with the compiler permission. eval's native also serves Object.eval
// and the Function constructor compiles through compile_text here; both
// raise error 29 with COMPILER in a VM without a compiler.
//
// store and fetch need the stored-stream format, which the
// engine does not have yet: until it does they raise error 29 naming
// themselves, so no script mistakes a missing feature for a failed write.
#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "core/utf8.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/registration.h"
#include "engine/stream_file.h"
#include "engine/stream_string.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"

namespace nlv {

namespace {

using rt::native_args;

// Attaches the input for one compile and puts the compiler's former input
// back afterwards.
class input_guard {
 public:
  input_guard(compiler& c, stream* s) : c_(c), old_(c.input) { c.attach_input(s); }
  ~input_guard() { c_.input = old_; }

 private:
  compiler& c_;
  stream* old_;
};

compiler& compiler_or_raise(VM& vm) {
  if (!vm.compiler_ptr) vm.throw_error(error_not_available, "COMPILER");
  return *vm.compiler_ptr;
}

value load_native(VM& vm) {
  native_args a(vm);
  if (a.argc() < 1) vm.throw_wrong_arg_count(a.callee());
  if (!is_string(a[0])) vm.throw_wrong_type(a[0]);
  compiler& c = compiler_or_raise(vm);
  bool echo = a.argc() >= 2 && a[1] != false_value;
  tool::wstring path(string_chars(a[0]), string_length(a[0]));
  stream* source = open_file_stream(vm, path.c_str(), u"r8");
  if (!source) vm.throw_error(error_file_not_found, path);
  value module;
  try {
    input_guard g(c, source);
    if (echo && (!vm.output || !vm.output->is_output()))
      vm.throw_error(error_io, "output stream is read-only");
    module = compile_module(vm.global_scope(), echo, 0);
  } catch (...) {
    source->close_and_release();
    throw;
  }
  source->close_and_release();
  if (!value_is_set(module)) return undefined_value;
  return vm.call_with_argv(null_value, module, 0, nullptr);
}

value parse_data_native(VM& vm) {
  native_args a(vm);
  if (a.argc() < 1) vm.throw_wrong_arg_count(a.callee());
  if (!is_string(a[0])) vm.throw_wrong_type(a[0]);
  compiler& c = compiler_or_raise(vm);
  tool::wstring text(string_chars(a[0]), string_length(a[0]));
  string_i_stream in(text.c_str(), text.length());
  value fn;
  {
    input_guard g(c, &in);
    fn = compile_data(vm.global_scope());
  }
  if (!value_is_set(fn)) return undefined_value;
  return vm.call_with_argv(null_value, fn, 0, nullptr);
}

value store_native(VM& vm) {
  native_args a(vm);
  if (a.argc() < 2) vm.throw_wrong_arg_count(a.callee());
  if (!is_string(a[0])) vm.throw_wrong_type(a[0]);
  vm.throw_error(error_not_available, "store");
}

value fetch_native(VM& vm) {
  native_args a(vm);
  if (a.argc() < 1) vm.throw_wrong_arg_count(a.callee());
  if (!is_string(a[0])) vm.throw_wrong_type(a[0]);
  vm.throw_error(error_not_available, "fetch");
}

#define M(name, fn) {&native_function_dispatch, name, {.plain = fn}, nullptr}
native_method compiler_functions[] = {
    M("load", load_native),
    M("eval", eval_native),
    M("parseData", parse_data_native),
    M("store", store_native),
    M("fetch", fetch_native),
    {nullptr, nullptr, {}, nullptr},
};
#undef M

}  // namespace

value compile_text(VM& vm, const tool::wstring& text, std::span<const tool::wstring> names) {
  compiler& c = compiler_or_raise(vm);
  string_i_stream in(text.c_str(), text.length());
  input_guard g(c, &in);
  return compile_function_text(vm.global_scope(), names);
}

// "V*V|V": this, a text, an optional namespace (an Object-kind value).
value eval_native(VM& vm) {
  native_args a(vm);
  if (a.argc() < 1) vm.throw_wrong_arg_count(a.callee());
  if (!is_string(a[0])) vm.throw_wrong_type(a[0]);
  bool has_ns = a.argc() >= 2;
  if (has_ns) {
    const dispatch* d = value_class_of(a[1]);
    if (!d || d->base != &object_dispatch) vm.throw_wrong_type(a[1]);
  }
  tool::wstring text(string_chars(a[0]), string_length(a[0]));
  value fn = compile_text(vm, text, {});
  if (!value_is_set(fn)) return undefined_value;
  if (has_ns) {
    vm.check_stack(1);
    vm.push(fn);
    namespace_guard guard(vm, a[1]);
    value r = vm.call_this_with_args(a.self(), vm.stack_top(), 0, nullptr);
    vm.drop(1);
    return r;
  }
  return vm.call_this_with_args(a.self(), fn, 0, nullptr);
}

void install_compiler_functions(VM& vm) { define_global_functions(vm.root_scope(), compiler_functions); }

}  // namespace nlv
