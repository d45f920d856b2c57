// Loading plug-in libraries from the program's folder.
#include "engine/native_library.h"

#include "core/glob.h"
#include "engine/error.h"
#include "engine/native_api_slots.h"
#include "engine/resolve.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "host/base/module_path.h"
#include "platform/shared_library.h"

namespace nlv {

tool::wstring native_library_file(const tool::wstring& path) {
  tool::wstring file = path;
  // The four units of ".dll" are cut before ".so" is added: "plug.dll" (8 units) becomes "plug",
  // then "plug.so".
  if (tool::match(path, u"*.dll"))
    file = tool::wstring(path.c_str(), path.length() - 4);
  else if (tool::match(path, u"*.so"))
    return file;
  file += u".so";
  return file;
}

bool load_native_library(VM& vm, const tool::wstring& path) {
  tool::string file = native_library_file(path).utf8();
  void* library = openSharedLibrary(std::string(file.c_str(), size_t(file.length())));
  if (!library) return false;
  auto init = reinterpret_cast<nolvek_library_init_fn>(sharedLibrarySymbol(library, NOLVEK_LIBRARY_INIT));
  if (!init) {
    closeSharedLibrary(library);
    return false;
  }
  // The handle is dropped here without closing, since the classes the entry defines point to code
  // inside the library.
  init(&vm, nolvek::get_native_api());
  return true;
}

// A zero unit is refused too, because include_native_library passes the name on as a C string,
// which would end there. ".." is refused anywhere, so "a..b" fails.
bool is_plain_library_name(const tool::wstring& name) {
  return name.length() > 0 && name.index_of(u'/') < 0 && name.index_of(u'\\') < 0 &&
         name.index_of(u"..") < 0 && name.index_of(char16_t(0)) < 0;
}

bool include_native_library(scope& s, value name) {
  VM& vm = *s.vm;
  tool::wstring text = text_of(name);
  value sym = symbol_value_of_wchars(text.c_str(), text.length());
  // Any set value under the name counts as already included, whatever put it there.
  if (is_object_like(s.ns) && value_is_set(find_property(vm, s.ns, sym))) return false;
  tool::wstring path;
  moduleRelativePath(path, text.c_str(), nullptr);
  // The name is tested first, so a refused one never reaches the loader; the path is built earlier
  // because the error carries it.
  if (!is_plain_library_name(text) || !load_native_library(vm, path))
    vm.throw_error(error_file_not_found, path);
  scope_set_variable(s, sym, true_value, true);
  return true;
}

}  // namespace nlv
