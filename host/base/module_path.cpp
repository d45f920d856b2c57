/*
 * Takes the folder out of the executable's path once and hands out copies, so callers can append
 * to or normalise theirs without changing the kept one.
 */
#include "host/base/module_path.h"

#include <string>

#include "host/base/virtual_path.h"
#include "platform/process.h"

namespace {

// Computed once: the executable does not move while it runs.
const tool::wstring& program_folder() {
  static const tool::wstring folder = [] {
    std::string path = executablePath();
    size_t slash = path.rfind('/');
    // Keeps the slash: "/opt/app/run" becomes "/opt/app/"; a path without one becomes empty.
    path.resize(slash == std::string::npos ? 0 : slash + 1);
    return tool::wstring::from_utf8(path.data(), int(path.size()));
  }();
  return folder;
}

}  // namespace

void moduleRelativePath(tool::wstring& out, const char16_t* name, void*) {
  out = program_folder();
  if (name) out += name;
}

tool::wstring moduleFolder(void*) {
  tool::wstring folder = program_folder();
  normalizePath(folder, true);
  return folder;
}
