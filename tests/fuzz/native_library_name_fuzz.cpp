// Library names come from scripts: whatever the units, the name check and
// the file mapping answer without reading past the name, and a name that
// passes the check never leaves the program's folder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/wstr.h"
#include "engine/native_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char16_t> units(size / 2);
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  tool::wstring name(units.data(), int(units.size()));
  bool plain = nlv::is_plain_library_name(name);
  tool::wstring file = nlv::native_library_file(name);
  if (plain && (file.index_of(u'/') >= 0 || file.index_of(u'\\') >= 0)) __builtin_trap();
  return 0;
}
