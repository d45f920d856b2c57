#pragma once
// What the data classes' bindings share: text and paths handed to the
// libraries (UTF-8, virtual paths resolved), the warning for destinations
// outside the application's data, and failures raised with a message.
#include <span>
#include <string>

#include "core/wstr.h"
#include "engine/nolvek.h"

namespace services_binding {

// The UTF-8 form of wide text (the system's 8-bit code page here).
std::string utf8_of(const tool::wstring& text);
// Bytes of 8-bit text, for the digests.
std::span<const uint8_t> bytes_of(const std::string& text);
// The path resolved through the virtual paths, as wide text and as UTF-8.
tool::wstring resolved_wide(tool::wstring path, bool trailing = false);
std::string resolved_path(tool::wstring path, bool trailing = false);
// Unless warnings are off, logs that a path the script gave does not start
// with "data://" (the operation goes on).
void warn_outside_data(const tool::wstring& path);

// Records the message (ASCII, or UTF-8 text with a path) and answers undefined.
nolvek_value fail(nolvek_vm* vm, const char* message);
nolvek_value fail(nolvek_vm* vm, const tool::wstring& message);

// `this` of the running native call.
inline nolvek_value self_of(nolvek_vm* vm) { return nolvek::native_api()->get_arg_n(vm, 0); }
// The first script argument is cell 2 (after `this` and `!next`).
constexpr uint32_t first_argument = 2;

}  // namespace services_binding
