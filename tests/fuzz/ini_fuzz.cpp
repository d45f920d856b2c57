// Fuzz target: any bytes as a settings file. Reading must never crash, and
// a value set and written back must read back the same from the new text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  IniFile ini;
  ini.parse(text);
  ini.get("skin", "skin", "");
  ini.getInt("display", "width", 240);
  if (ini.set("position", "left", "12")) {
    IniFile back;
    back.parse(ini.text());
    if (back.get("position", "left", "?") != "12") std::abort();
  }
  return 0;
}
