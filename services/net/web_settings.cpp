/*
 * Reads the web client's settings from an INI file over built-in defaults; an empty path returns
 * those defaults without loading anything.
 */
#include "services/net/web_settings.h"

#include "platform/ini_file.h"

web_settings read_web_settings(const std::string& settingsPath) {
  web_settings s;
  if (settingsPath.empty()) return s;
  IniFile ini;
  ini.load(settingsPath);
  s.defaultHost = ini.get("web", "defaultHost", s.defaultHost);
  s.security.acceptUnknownAuthority = ini.getInt("web", "acceptUnknownAuthorities", 0) != 0;
  s.security.authorityFile = ini.get("web", "authorityFile", "");
  return s;
}
