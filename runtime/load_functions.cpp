// The global functions that need the compiler: load, eval, parseData, store
// and fetch, bound by the compiler-functions step of a VM made with the
// compiler permission. eval's native also serves Object.eval, and the
// Function constructor compiles through compile_text here; both raise error
// 29 with COMPILER in a VM without a compiler.
//
// Paths may be virtual and are resolved first. A Stream argument stays open.
// store writes a whole file or nothing: the value is written into memory
// first and the file replaced only when that succeeded, so a value that
// cannot be stored never damages the file it would have replaced.
#include <string>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "engine/binding_kit.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/registration.h"
#include "engine/stored_format.h"
#include "engine/stream_file.h"
#include "engine/stream_memory.h"
#include "engine/stream_object.h"
#include "engine/stream_string.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "host/base/virtual_path.h"
#include "platform/atomic_file.h"
#include "platform/read_file.h"
#include "runtime/date_class.h"
#include "runtime/loading.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"

namespace nlv {

namespace {

using rt::native_args;

// Stored files are data a script wrote; nothing bigger is read in one go.
constexpr size_t stored_file_limit = size_t(256) << 20;

// The path of a String argument, resolved.
tool::wstring resolved_path(value s) {
  tool::wstring path(string_chars(s), string_length(s));
  resolveVirtualPath(path, false);
  return path;
}

std::string utf8_path(const tool::wstring& path) {
  tool::string s = path.utf8();
  return std::string(s.c_str(), size_t(s.length()));
}

// The argument must be a String or a Stream (error 5); answers the stream of
// a Stream, null for a String.
stream* stream_argument(VM& vm, value v) {
  if (is_string(v)) return nullptr;
  stream* s = stream_of(vm, v);
  if (!s) vm.throw_wrong_type(v);
  return s;
}

value load_native(VM& vm) {
  native_args a(vm);
  a.require(1);
  stream* source = stream_argument(vm, a[0]);
  bool echo = a.argc() >= 2 && a[1] != false_value && a[1] != nothing_value;
  stream* out = echo ? (vm.output ? vm.output : &null_stream()) : nullptr;
  if (source) return load_stream(vm.global_scope(), *source, out, 0);
  return load_file(vm.global_scope(), resolved_path(a[0]), out);
}

value parse_data_native(VM& vm) {
  native_args a(vm);
  a.require(1);
  if (stream* source = stream_argument(vm, a[0])) return parse_data_stream(vm.global_scope(), *source);
  tool::wstring text(string_chars(a[0]), string_length(a[0]));
  return parse_data_text(vm.global_scope(), text.c_str(), text.length());
}

value store_native(VM& vm) {
  native_args a(vm);
  a.require(2);
  if (stream* target = stream_argument(vm, a[0])) return bool_value(store_value(vm, a[1], *target));
  if (!(vm.flags & vm_allow_files)) return false_value;
  std::string bytes;
  memory_o_stream out(bytes);
  if (!store_value(vm, a[1], out)) return false_value;
  return bool_value(writeFileAtomically(utf8_path(resolved_path(a[0])), bytes));
}

value fetch_native(VM& vm) {
  native_args a(vm);
  a.require(1);
  value out;
  if (stream* source = stream_argument(vm, a[0]))
    return read_stored_value(vm, &out, *source) ? out : null_value;
  tool::wstring path = resolved_path(a[0]);
  std::string bytes;
  if (!(vm.flags & vm_allow_files) || readWholeFile(utf8_path(path), stored_file_limit, bytes) != ReadStatus::ok)
    return null_value;
  memory_i_stream in(bytes, path.c_str());
  return read_stored_value(vm, &out, in) ? out : null_value;
}

// Dates in stored data: their ticks as they are held.
bool date_from_stored(VM& vm, int64_t ticks, value* date) {
  if (!vm.record(vm_record::date) || ticks < -max_date_ticks || ticks > max_date_ticks) return false;
  *date = make_date(vm, ticks);
  return true;
}

bool stored_ticks_of(VM& vm, value v, int64_t* ticks) {
  if (!is_date(vm, v)) return false;
  *ticks = *date_ticks(vm, v);
  return true;
}

native_method compiler_functions[] = {
    kit::method("load", load_native),
    kit::method("eval", eval_native),
    kit::method("parseData", parse_data_native),
    kit::method("store", store_native),
    kit::method("fetch", fetch_native),
    {nullptr, nullptr, {}, nullptr},
};

}  // namespace

value compile_text(VM& vm, const tool::wstring& text, std::span<const tool::wstring> names) {
  if (!vm.compiler_ptr) vm.throw_error(error_not_available, "COMPILER");
  compiler& c = *vm.compiler_ptr;
  string_i_stream in(text.c_str(), text.length());
  stream* old = c.input;
  c.attach_input(&in);
  try {
    value fn = compile_function_text(vm.global_scope(), names);
    c.input = old;
    return fn;
  } catch (...) {
    c.input = old;
    throw;
  }
}

// A text or a Stream, and an optional namespace (an Object-kind value).
value eval_native(VM& vm) {
  native_args a(vm);
  a.require(1);
  stream* source = stream_argument(vm, a[0]);
  bool has_ns = a.argc() >= 2;
  if (has_ns && !is_object_kind_ref(a[1])) vm.throw_wrong_type(a[1]);
  if (!vm.compiler_ptr) vm.throw_error(error_not_available, "COMPILER");
  tool::wstring text = source ? tool::wstring() : tool::wstring(string_chars(a[0]), string_length(a[0]));
  auto run = [&] {
    if (source) return eval_stream(vm.global_scope(), a.self(), *source);
    return eval_text(vm.global_scope(), a.self(), text.c_str(), text.length());
  };
  if (!has_ns) return run();
  namespace_guard guard(vm, a[1]);
  return run();
}

void install_compiler_functions(VM& vm) {
  install_loading_services();
  stored_date_maker() = date_from_stored;
  stored_date_reader() = stored_ticks_of;
  define_global_functions(vm.root_scope(), compiler_functions);
}

}  // namespace nlv
