/*
 * Implements the small helpers shared by the bindings: paths are resolved as wide text and then
 * narrowed, and both forms of fail end in the engine's own fail.
 */
#include "services/binding_support.h"

#include "core/codepage.h"
#include "host/base/virtual_path.h"
#include "runtime/destination_warning.h"

namespace services_binding {

// Passing the length explicitly keeps any embedded null characters.
std::string utf8_of(const tool::wstring& text) {
  tool::string narrow = tool::ansi_from_wide(text.c_str(), text.length());
  return std::string(narrow.c_str(), size_t(narrow.length()));
}

// The span borrows the string's memory, so the string must outlive it.
std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

tool::wstring resolved_wide(tool::wstring path, bool trailing) {
  resolveVirtualPath(path, trailing);
  return path;
}

std::string resolved_path(tool::wstring path, bool trailing) { return utf8_of(resolved_wide(path, trailing)); }

void warn_outside_data(const tool::wstring& path) { nlv::warn_unless_data_path(path); }

nolvek_value fail(nolvek_vm* vm, const char* message) {
  return nolvek::fail(vm, tool::wstring::from_utf8(message, int(std::char_traits<char>::length(message))).c_str());
}

nolvek_value fail(nolvek_vm* vm, const tool::wstring& message) { return nolvek::fail(vm, message.c_str()); }

}  // namespace services_binding
