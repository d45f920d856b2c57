/*
 * Expands virtual schemes by testing prefixes in a fixed order against two roots. The roots live
 * in one function-local object that the setters and getters share, so they have to be set before
 * paths are resolved; an unset root adds nothing in front of the rest.
 */
#include "host/base/virtual_path.h"

#include "host/base/host.h"

namespace {

struct path_roots {
  tool::wstring library;
  tool::wstring application;
};

path_roots& roots() {
  static path_roots r;
  return r;
}

bool starts_with(const tool::wstring& text, const char16_t* prefix) {
  // The length is checked before the character, so a path shorter than the prefix answers false
  // without being read past its end.
  int i = 0;
  for (; prefix[i]; ++i)
    if (i >= text.length() || text[i] != prefix[i]) return false;
  return true;
}

// When the path starts with the scheme, it becomes root + the rest.
bool rewrite(tool::wstring& path, const char16_t* scheme, const tool::wstring& root) {
  if (!starts_with(path, scheme)) return false;
  int skip = tool::wstring(scheme).length();
  path = root + tool::wstring(path.c_str() + skip, path.length() - skip);
  return true;
}

void warn_obsolete(const tool::wstring& path) {
  Host* host = Host::instance();
  if (!host) return;
  tool::string line("Log-W:\t0\tObsolete 'code://' usage! Please use 'lib://' instead. Usage: '");
  line += path.utf8();
  line += "'\n";
  host->logMessage(line.c_str());
}

}  // namespace

const tool::wstring& libraryRoot() { return roots().library; }
const tool::wstring& applicationRoot() { return roots().application; }
void setLibRoot(const tool::wstring& folder) { roots().library = folder; }
void setAppRoot(const tool::wstring& folder) { roots().application = folder; }

void normalizePath(tool::wstring& path, bool trailing) {
  for (int i = 0; i < path.length(); ++i)
    if (path[i] == u'\\') path.buffer()[i] = u'/';
  if (trailing && (path.is_empty() || path[path.length() - 1] != u'/')) path += u'/';
}

void resolveVirtualPath(tool::wstring& path, bool trailing) {
  if (path.is_empty()) return;
  if (starts_with(path, u"code://")) {
    warn_obsolete(path);
    rewrite(path, u"code://", libraryRoot());
  }
  if (starts_with(path, u"data://")) rewrite(path, u"data://", tool::wstring(u"app://"));
  rewrite(path, u"lib://", libraryRoot());
  rewrite(path, u"mod://", libraryRoot() + u"modules/");
  rewrite(path, u"app://", applicationRoot());
  normalizePath(path, trailing);
}
