// The include statement.
#include "engine/include_file.h"

#include <string>

#include "core/file_ops.h"
#include "core/folder_scan.h"
#include "engine/compiled_file.h"
#include "engine/error.h"
#include "engine/loader_services.h"
#include "engine/native_library.h"
#include "engine/object.h"
#include "engine/stored_format.h"
#include "engine/stream_file.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "host/base/host.h"
#include "host/base/virtual_path.h"

namespace nlv {

namespace {

constexpr char16_t library_scheme[] = u"lib://";

// Looks for the file name, or its compiled form, among the folder's entries
// in exactly that letter case.
class exact_entry_finder : public tool::filesystem::scan_callback_w {
 public:
  // The compiled form is the name with a "c" added: for "main.qv" either "main.qv" or "main.qvc"
  // matches, and the first match ends the scan by answering false.
  explicit exact_entry_finder(const tool::wstring& name) : name_(name), compiled_(name + u"c") {}
  bool on_entry(const tool::wstring& entry, uint32_t) override {
    found = entry == name_ || entry == compiled_;
    return !found;
  }
  bool found = false;

 private:
  tool::wstring name_, compiled_;
};

void warn_undeclared_library(const tool::wstring& path) {
  Host* host = Host::instance();
  Application* app = host ? host->application() : nullptr;
  if (!app || !path.starts_with(library_scheme)) return;
  tool::wstring rest = path.substr(int(std::char_traits<char16_t>::length(library_scheme)));
  int slash = rest.index_of(u'/');
  if (slash < 0) return;
  tool::wstring name = rest.substr(0, slash);
  if (app->uses().index_of(name) >= 0) return;
  tool::string message = tool::string::format(
      "Reference to '%s' library is missing. Check your projects's settings", name.utf8().c_str());
  host->logMessage(tool::string::format("Log-W:\t0\t%s\n", message.c_str()).c_str());
}

bool has_member(VM& vm, value ns, value key) { return is_object_kind_ref(ns) && is_heap_ref(find_property(vm, ns, key)); }

// The hash and bucket found by the failed lookup are handed on to the add, so nothing may change
// the namespace's members between the two calls.
void mark_included(VM& vm, value ns, value key) {
  if (!is_object_kind_ref(ns)) return;
  uint32_t hash;
  int32_t bucket;
  value record = find_property(vm, ns, key, &hash, &bucket);
  if (is_heap_ref(record))
    set_member_value(record, true_value);
  else
    object_add_member(vm, ns, key, true_value, hash, bucket, 0);
}

}  // namespace

value include_from_code(VM& vm, value path, bool library) {
  // The running namespace becomes the global scope's for the include, where
  // the collector keeps it current.
  tool::wstring text = text_of(path);
  namespace_guard here(vm, vm.current_namespace());
  if (library) return bool_value(include_native_library(vm.global_scope(), path));
  return include_file(vm.global_scope(), text, false);
}

value include_file(scope& s, const tool::wstring& given, bool silent) {
  VM& vm = *s.vm;
  warn_undeclared_library(given);
  tool::wstring path = given;
  resolveVirtualPath(path, false);
  int slash = path.last_index_of(u'/');
  if (slash < 0) vm.throw_error(error_text, "Included file hasn't parent directory!");
  // For "/a.qv" the slash is at 0 and an empty folder would result, so the root is kept as "/".
  tool::wstring folder = slash == 0 ? tool::wstring(u"/") : path.substr(0, slash);
  tool::wstring name = path.substr(slash + 1);
  exact_entry_finder finder(name);
  // The folder's entries are compared because a plain file test would accept another letter case
  // on a file system that ignores case.
  tool::filesystem::scan((folder == u"/" ? folder + u"*" : folder + u"/*").c_str(), &finder);
  if (!finder.found) {
    tool::string message =
        tool::string::format("Included file '%s' not found! Simulation mode!", name.utf8().c_str());
    vm.throw_error(error_text, message.c_str());
  }
  // The finder may have matched the compiled form alone, or an entry that is no file, so the path
  // is tested again and gets its "c" only when the source is absent.
  if (!tool::filesystem::is_file(path.c_str())) {
    if (!tool::filesystem::is_file((path + u"c").c_str())) vm.throw_error(error_file_not_found, path);
    path += u"c";
  }
  // Made after the suffix is settled, so a source and its compiled form are marked under different
  // names.
  value key = symbol_value_of_wchars(path.c_str(), path.length());
  if (has_member(vm, s.ns, key)) return false_value;
  stream* in = open_file_stream(vm, path.c_str(), u"r8");
  if (!in) {
    if (silent) return undefined_value;
    vm.throw_error(error_file_not_found, path);
  }
  // Marked only once the file is open, so a failed open can be tried again, yet before the run, so
  // files that include each other get false instead of recursing without end.
  mark_included(vm, s.ns, key);
  // The content decides, not the suffix. The check reads from the stream, hence the rewind before
  // the source is loaded from its first byte.
  bool compiled = check_code_header(vm, *in, false);
  in->rewind();
  if (compiled) {
    // The compiled reader takes the path, not this stream, so the stream is released before
    // anything below can raise.
    in->close_and_release();
    value fn;
    if (!read_compiled_file(s, path, &fn)) vm.throw_error(error_bad_bytecode, path);
    vm.call_with_argv(null_value, fn, 0, nullptr);
    return true_value;
  }
  in->set_encoder(utf8_encoder_instance());
  value result;
  // A load that raises must still release the stream; the error then goes on unchanged.
  try {
    result = loader_service_table().load_stream(s, *in, nullptr);
  } catch (...) {
    in->close_and_release();
    throw;
  }
  in->close_and_release();
  return result;
}

}  // namespace nlv
