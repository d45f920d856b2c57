// Locale names come from the environment (the user's) or from the system's
// locale file, never from setlocale.
#include "host/base/locale_names.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string user_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return std::string();
}

// LANG= of the first system locale file that has one; quotes removed.
std::string system_locale() {
  for (const char* file : {"/etc/default/locale", "/etc/locale.conf"}) {
    FILE* f = std::fopen(file, "r");
    if (!f) continue;
    std::string found;
    char line[512];
    while (found.empty() && std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, "LANG=", 5) != 0) continue;
      for (const char* p = line + 5; *p && *p != '\n' && *p != '\r'; ++p)
        if (*p != '"' && *p != '\'') found += *p;
    }
    std::fclose(f);
    if (!found.empty()) return found;
  }
  return std::string();
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// "de_DE.UTF-8@euro": language before "_", country after it up to "." or "@".
bool localeNames(tool::string& language, tool::string& country, bool user) {
  std::string name = user ? user_locale() : system_locale();
  size_t end = name.find_first_of(".@");
  if (end != std::string::npos) name.resize(end);
  size_t bar = name.find('_');
  std::string lang = name.substr(0, bar);
  std::string land = bar == std::string::npos ? std::string() : name.substr(bar + 1);
  bool usable = lang.size() >= 2 && is_letter(lang[0]) && is_letter(lang[1]);
  if (!usable) {
    lang = "en";
    land = "US";
  }
  language = lang.c_str();
  country = land.c_str();
  return true;
}
