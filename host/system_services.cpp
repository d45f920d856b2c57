/*
 * Answers questions about files, folders, keyboard kinds and emulator settings in native values.
 * File operations resolve a copy of the caller's path, as a file or as a folder, and hand the
 * result to tool::filesystem. Name lookups return a position in a table, so the order of the
 * entries is part of the result. The home folder and the emulator settings come from the current
 * host, with a substitute when there is none.
 */
#include "host/system_services.h"

#include <cstring>

#include "core/file_ops.h"
#include "core/folder_scan.h"
#include "host/base/module_path.h"
#include "host/base/special_folders.h"
#include "host/base/virtual_path.h"
#include "host/shell_host.h"

namespace {

class collector final : public tool::filesystem::scan_callback_w {
 public:
  bool on_entry(const tool::wstring& name, uint32_t flags) override {
    nlv::folder_item item;
    item.flags = flags;
    item.name = name;
    item.name.replace(u'\\', u'/');
    items.push_back(item);
    return true;
  }
  std::vector<nlv::folder_item> items;
};

// Works on a copy because resolveVirtualPath rewrites its argument in place.
tool::wstring as_file(const tool::wstring& path) {
  tool::wstring p = path;
  resolveVirtualPath(p, false);
  return p;
}

tool::wstring as_folder(const tool::wstring& path) {
  tool::wstring p = path;
  resolveVirtualPath(p, true);
  return p;
}

// The position is the kind code: "USER_HOME" gives 3. Reordering the entries would change what
// specialFolderCode reports.
const char* const folder_names[] = {"SYSTEM",         "SYSTEM_BIN",     "PROGRAM_FILES",  "USER_HOME",
                                    "USER_APPDATA",   "COMMON_APPDATA", "USER_DOCUMENTS", "COMMON_DOCUMENTS"};
const char* const keyboard_names[] = {"default", "email", "web", "pin", "phone"};

}  // namespace

std::vector<nlv::folder_item> scanFiles(const tool::wstring& pattern) {
  collector c;
  tool::wstring resolved = as_file(pattern);
  // A pattern that resolves to nothing is not scanned and yields an empty list.
  if (!resolved.is_empty()) tool::filesystem::scan(resolved.c_str(), &c);
  if (!c.items.empty()) tool::sort(c.items.data(), int(c.items.size()));
  return c.items;
}

int specialFolderCode(const char* name) {
  for (int i = 0; i < int(std::size(folder_names)); ++i)
    if (std::strcmp(name, folder_names[i]) == 0) return i;
  return -1;
}

tool::wstring systemPath(int code) {
  tool::wstring path = specialFolderPath(code);
  normalizePath(path, true);
  return path;
}

bool systemIsFile(const tool::wstring& path) { return tool::filesystem::is_file(as_file(path).c_str()); }
bool systemIsDir(const tool::wstring& path) { return tool::filesystem::is_dir(as_folder(path).c_str()); }
bool systemDeleteFile(const tool::wstring& path) {
  return tool::filesystem::delete_file(as_file(path).c_str());
}
bool systemDeleteDir(const tool::wstring& path) { return tool::filesystem::rmdir(as_folder(path).c_str()); }
bool systemCopyFile(const tool::wstring& from, const tool::wstring& to, bool overwrite) {
  return tool::filesystem::copy_file(as_file(from).c_str(), as_file(to).c_str(), overwrite);
}
int systemFileSize(const tool::wstring& path) { return tool::filesystem::file_size(as_file(path).c_str()); }
bool systemCreateDir(const tool::wstring& path) { return tool::filesystem::mkdir(as_file(path).c_str()); }

tool::wstring systemHome() {
  if (quorvin::Host* host = quorvin::Host::instance()) return host->baseFolder();
  return moduleFolder(nullptr);
}

int keyboardTypeCode(const char* name) {
  for (int i = 0; i < int(std::size(keyboard_names)); ++i)
    if (std::strcmp(name, keyboard_names[i]) == 0) return i;
  return -1;
}

bool emulatorSetting(const tool::wstring& name, tool::wstring& value) {
  quorvin::Host* host = quorvin::Host::instance();
  // Declared at function scope because skin may refer to it, and text may point into it, until the
  // conversion below.
  const SkinSettings fallback;
  const SkinSettings& skin = host ? host->settings().skin : fallback;
  // An unknown name leaves text null, and the function then returns false without touching value.
  const std::string* text = name == u"skin" ? &skin.skinName : name == u"theme" ? &skin.themeName : nullptr;
  if (!text) return false;
  // The length passed is the count of UTF-8 bytes, not of characters.
  value = tool::wstring::from_utf8(text->data(), int(text->size()));
  return true;
}
