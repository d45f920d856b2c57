// The loading services over the compiler.
#include "runtime/loading.h"

#include <string>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "engine/compiled_file.h"
#include "engine/error.h"
#include "engine/loader_services.h"
#include "engine/stream_file.h"
#include "engine/stream_memory.h"
#include "engine/stream_string.h"
#include "engine/vm.h"
#include "platform/atomic_file.h"
#include "platform/canonical_path.h"

namespace nlv {

namespace {

// Callers ask for the compiler before they change any VM state, so this error leaves nothing to
// undo.
compiler& compiler_or_raise(VM& vm) {
  if (!vm.compiler_ptr) vm.throw_error(error_not_available, "COMPILER");
  return *vm.compiler_ptr;
}

// Attaches the input for one compile and puts the compiler's former input
// back afterwards.
class input_guard {
 public:
  // The former input is saved by the initializer, before attach_input replaces it. A compile begun
  // while another is still reading thus hands the outer one its own stream back.
  input_guard(compiler& c, stream* s) : c_(c), old_(c.input) { c.attach_input(s); }
  ~input_guard() { c_.input = old_; }

 private:
  compiler& c_;
  stream* old_;
};

// The name of the source being run, for the length of a run.
class source_name_guard {
 public:
  // The old name is held as a copy, since vm.source_name itself is overwritten; a stream without a
  // name runs under the empty name.
  source_name_guard(VM& vm, stream& in) : vm_(vm), old_(vm.source_name) {
    const char16_t* n = in.name();
    vm.source_name = n ? n : u"";
  }
  ~source_name_guard() { vm_.source_name = old_; }

 private:
  VM& vm_;
  tool::wstring old_;
};

class output_guard {
 public:
  // Both pointers are borrowed: the guard neither closes nor releases a stream.
  output_guard(VM& vm, stream* out) : vm_(vm), old_(vm.output) { vm.output = out; }
  ~output_guard() { vm_.output = old_; }

 private:
  VM& vm_;
  stream* old_;
};

std::string utf8_path(const tool::wstring& path) {
  tool::string s = path.utf8();
  return std::string(s.c_str(), size_t(s.length()));
}

// Different spellings of one path are compared in canonical form, so "a/../x" can match "x". An
// empty canonical form counts as no match, which keeps two unresolvable paths from looking equal.
bool same_file(const tool::wstring& a, const tool::wstring& b) {
  if (a == b) return true;
  std::string ca = canonicalPath(utf8_path(a));
  return !ca.empty() && ca == canonicalPath(utf8_path(b));
}

// The engine's entries, which know no first line.
value load_stream_entry(scope& s, stream& in, stream* out) { return load_stream(s, in, out, 0); }

}  // namespace

// Compiles the input and then runs the module with null as this. The name, namespace and output
// guards last through the run, while the input guard ends with the compile, so code that compiles
// something itself finds the former input in place.
value load_stream(scope& s, stream& in, stream* out, int32_t first_line) {
  VM& vm = *s.vm;
  compiler& c = compiler_or_raise(vm);
  source_name_guard name(vm, in);
  // Checked before compiling, so a stream that can't be written fails without any of the script
  // having run.
  if (out && !out->is_output()) vm.throw_error(error_io, "output stream is read-only");
  // From here the VM's global scope names the namespace, and the collector
  // keeps it current.
  namespace_guard ns(vm, s.ns);
  scope& here = vm.global_scope();
  value module;
  {
    input_guard g(c, &in);
    if (out) out->set_name(in.name());
    module = compile_module(here, out != nullptr, first_line);
  }
  // No module means the input held no code, which is not an error.
  if (!value_is_set(module)) return nothing_value;
  // Without an out stream the current output is set again, so the guard changes nothing at the
  // start; it still undoes a change of vm.output made during the run.
  output_guard redirect(vm, out ? out : vm.output);
  return vm.call_with_argv(null_value, module, 0, nullptr);
}

value load_file(scope& s, const tool::wstring& path, stream* out) {
  VM& vm = *s.vm;
  stream* in = open_file_stream(vm, path.c_str(), u"r8");
  if (!in) vm.throw_error(error_file_not_found, path);
  value result;
  try {
    result = load_stream(s, *in, out, 0);
  } catch (...) {
    // The stream was opened here, so it is closed here on the error path too, before the error
    // travels on.
    in->close_and_release();
    throw;
  }
  in->close_and_release();
  return result;
}

value eval_stream(scope& s, value self, stream& in) {
  VM& vm = *s.vm;
  compiler& c = compiler_or_raise(vm);
  // Compiling can run the collector, so self waits on the VM stack and is read back afterwards,
  // possibly at a new address.
  vm.push_checked(self);
  value fn;
  {
    input_guard g(c, &in);
    fn = compile_function_text(s, {});
  }
  self = vm.pop();
  if (!value_is_set(fn)) return undefined_value;
  return vm.call_this_with_args(self, fn, 0, nullptr);
}

value eval_text(scope& s, value self, const char16_t* text, int32_t length) {
  // A leading zero unit counts as empty text whatever the length says.
  if (!text || length <= 0 || text[0] == 0) return undefined_value;
  // The text may lie in the heap (a String's units): copied before
  // anything can move it.
  tool::wstring copy(text, length);
  string_i_stream in(copy.c_str(), copy.length());
  return eval_stream(s, self, in);
}

// The data is compiled into a function and the call of that function yields the value; input that
// compiles to nothing gives undefined.
value parse_data_stream(scope& s, stream& in) {
  VM& vm = *s.vm;
  compiler& c = compiler_or_raise(vm);
  value fn;
  {
    input_guard g(c, &in);
    fn = compile_data(s);
  }
  if (!value_is_set(fn)) return undefined_value;
  return vm.call_with_argv(null_value, fn, 0, nullptr);
}

value parse_data_text(scope& s, const char16_t* text, int32_t length) {
  if (!text || length <= 0 || text[0] == 0) return undefined_value;
  tool::wstring copy(text, length);
  string_i_stream in(copy.c_str(), copy.length());
  return parse_data_stream(s, in);
}

// Works in three stages: compile the source, write the module into memory, then replace the output
// file. An error in the first two leaves an existing output file untouched.
bool compile_file(scope& s, const tool::wstring& source, const tool::wstring& output, bool template_mode) {
  VM& vm = *s.vm;
  compiler& c = compiler_or_raise(vm);
  // Tested before the source is opened, so a compile can't replace its own source.
  if (output.is_empty() || same_file(source, output)) return false;
  // Read as a run reads it, so the compiled program is the source's program.
  stream* in = open_file_stream(vm, source.c_str(), u"r8");
  if (!in) return false;
  std::string bytes;
  // Starts as true because a source without code skips the writing step: bytes stays empty and an
  // empty file is still produced.
  bool written = true;
  try {
    value module;
    {
      input_guard g(c, in);
      module = compile_module(s, template_mode, 0);
    }
    if (value_is_set(module)) {
      memory_o_stream out(bytes);
      written = write_compiled_stream(vm, module, out);
    }
  } catch (...) {
    in->close_and_release();
    throw;
  }
  in->close_and_release();
  // A module that can't be put into compiled form raises an error, whereas a failure to write the
  // finished bytes to disk is answered with false.
  if (!written) vm.throw_error(error_writing_file);
  return writeFileAtomically(utf8_path(output), bytes);
}

// load_stream needs the adapter because it takes a first line, which the adapter passes as 0;
// eval_text goes into the table directly.
void install_loading_services() {
  loader_services& table = loader_service_table();
  table.load_stream = load_stream_entry;
  table.eval_text = eval_text;
}

}  // namespace nlv
