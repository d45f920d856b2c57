// Writing and loading compiled files.
#include "engine/compiled_file.h"

#include <string>

#include "core/utf8.h"
#include "engine/error.h"
#include "engine/file_digest.h"
#include "engine/function.h"
#include "engine/stored_format.h"
#include "engine/stream_memory.h"
#include "engine/vm.h"
#include "host/base/virtual_path.h"
#include "platform/canonical_path.h"
#include "platform/read_file.h"

namespace nlv {

namespace {

// No compiled file comes near this; a path that names something bigger is
// not one.
constexpr size_t compiled_file_limit = size_t(256) << 20;

std::string utf8_path(const tool::wstring& path) {
  tool::string s = path.utf8();
  return std::string(s.c_str(), size_t(s.length()));
}

// The digest check: only files the list names are checked, under the
// canonical spelling of their path, so that no other spelling escapes it.
bool digest_matches(VM& vm, const tool::wstring& path, std::string_view bytes) {
  // With no list, or an empty one, every file passes and the path is never resolved.
  if (!vm.file_digests || vm.file_digests->size() == 0) return true;
  tool::wstring resolved = path;
  resolveVirtualPath(resolved, false);
  std::string key = canonicalPath(utf8_path(resolved));
  // When canonicalPath gives an empty string, the lookup falls back to the resolved path's own
  // spelling.
  if (key.empty()) key = utf8_path(resolved);
  tool::string expected;
  if (!vm.file_digests->find(tool::string(key.c_str()), expected)) return true;
  return file_digest_text(bytes) == std::string(expected.c_str(), size_t(expected.length()));
}

}  // namespace

bool write_compiled_stream(VM& vm, value module, stream& out) {
  // A value that is not a function is taken as the code itself; the next test refuses anything but
  // compiled code.
  value code = is_function(module) ? function_of(module)->code : module;
  if (!is_compiled_code(code)) return false;
  write_ctx w(vm, &out, false);
  // Collecting comes before the header, so a refusal here returns before write_header is called.
  if (!w.collect(code)) return false;
  w.clear_refs();
  return w.write_header(stored_kind_code) && w.write_value(code);
}

bool read_compiled_file(scope& s, const tool::wstring& path, value* function) {
  VM& vm = *s.vm;
  std::string bytes;
  // The tests run in order and stop at the first failure: without vm_allow_files the disk is not
  // touched, and the digest is computed only over a complete read of at most 268,435,456 bytes
  // (256 << 20). All three failures raise the same error.
  if (!(vm.flags & vm_allow_files) ||
      readWholeFile(utf8_path(path), compiled_file_limit, bytes) != ReadStatus::ok ||
      !digest_matches(vm, path, bytes))
    vm.throw_error(error_file_not_found, path);
  memory_i_stream in(bytes, path.c_str());
  return read_compiled_stream(s, in, function);
}

bool read_compiled_stream(scope& s, stream& in, value* function) {
  VM& vm = *s.vm;
  check_code_header(vm, in, true);
  read_ctx r(vm, &in, false, stored_kind_code);
  // The symbol table precedes the code in the stream, so it must be read first; if it fails,
  // read_code is skipped.
  return r.read_symbol_table() && r.read_code(function, s);
}

bool load_compiled_file(scope& s, const char16_t* path) {
  VM& vm = *s.vm;
  value fn;
  // This call stands outside the try block, so an unreadable file or a wrong header raises its
  // error to the caller instead of returning false.
  if (!read_compiled_file(s, tool::wstring(path ? path : u""), &fn)) return false;
  try {
    // Declared inside the try block, the guard is destroyed before the handler runs.
    namespace_guard guard(vm, s.ns);
    vm.call_with_argv(null_value, fn, 0, nullptr);
  } catch (const error_event&) {
    return false;
  }
  return true;
}

}  // namespace nlv
