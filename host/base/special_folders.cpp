// The user's folders follow the XDG base and user directories.
#include "host/base/special_folders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string home() { return without_trailing_slash(environment("HOME")); }

// An XDG base directory: the variable when it holds an absolute path, else
// the fallback under the home folder.
std::string xdg_home(const char* variable, const char* fallback) {
  std::string v = environment(variable);
  if (!v.empty() && v[0] == '/') return v;
  std::string h = home();
  return h.empty() ? std::string() : h + fallback;
}

// The first absolute entry of XDG_DATA_DIRS, or its default.
std::string common_data_dir() {
  std::string dirs = environment("XDG_DATA_DIRS");
  size_t start = 0;
  while (start < dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (dirs[start] == '/') return dirs.substr(start, end - start);
    start = end + 1;
  }
  return "/usr/local/share";
}

// XDG_DOCUMENTS_DIR of user-dirs.dirs: a quoted path, absolute or relative to
// "$HOME/". Without an entry, the home folder (as xdg-user-dir answers).
std::string documents_dir() {
  std::string h = home();
  std::string file = xdg_home("XDG_CONFIG_HOME", "/.config");
  if (file.empty()) return h;
  FILE* f = std::fopen((file + "/user-dirs.dirs").c_str(), "r");
  if (!f) return h;
  std::string found = h;
  char line[4096];
  const char key[] = "XDG_DOCUMENTS_DIR=\"";
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, key, sizeof key - 1) != 0) continue;
    std::string value(line + sizeof key - 1);
    size_t quote = value.find('"');
    if (quote == std::string::npos) continue;
    value.resize(quote);
    if (value.compare(0, 6, "$HOME/") == 0)
      found = h + value.substr(5);
    else if (value == "$HOME")
      found = h;
    else if (!value.empty() && value[0] == '/')
      found = value;
  }
  std::fclose(f);
  return found;
}

std::string folder_of(int code) {
  switch (code) {
    case folderSystem: return "/usr";
    case folderSystemBin: return "/usr/bin";
    case folderProgramFiles: return "/opt";
    case folderUserHome: return home();
    case folderUserAppData: return xdg_home("XDG_DATA_HOME", "/.local/share");
    case folderCommonAppData: return common_data_dir();
    case folderUserDocuments: return documents_dir();
    default: return std::string();  // no shared documents folder here
  }
}

}  // namespace

tool::wstring specialFolderPath(int code) {
  std::string path = without_trailing_slash(folder_of(code));
  return tool::wstring::from_utf8(path.data(), int(path.size()));
}
