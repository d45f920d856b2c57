#include "host/settings.h"

#include "platform/bitmap_header.h"
#include "platform/ini_file.h"
#include "platform/process.h"
#include "platform/read_file.h"

namespace {

constexpr size_t text_buffer_chars = 259;

std::string read_text(const IniFile& ini, const char* section, const char* key, const char* fallback) {
  std::string v = ini.get(section, key, fallback);
  if (v.size() > text_buffer_chars) v.resize(text_buffer_chars);
  return v;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string with_slashes(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Blank-separated pieces; a leading blank and two blanks in a row give
// empty pieces, a trailing blank none.
std::vector<std::string> split_fonts(const std::string& value) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < value.size()) {
    size_t blank = value.find(' ', start);
    if (blank == std::string::npos) blank = value.size();
    out.push_back(value.substr(start, blank - start));
    start = blank + 1;
  }
  return out;
}

}  // namespace

// A 1024-bit RSA public key: exponent, "-", modulus.
const char built_in_public_key[] =
    "010001-"
    "C4A1E7B25D0F6C3981E2B7F4A05D93C6E18B72F4D0A3C59E6B1F8247D3A0C5E9"
    "B2F7146AD83E0C5B9F2A7D416C8E3B05F9A2D7C41E6B830F5C9A2E7D14B6F803"
    "A5C1E9D27B4F063A8C5E1D9B27F40A6C3E8D15B9F27A4C06E3D8B15F9A27C403"
    "E6D8B15A9F27C40E3B6D815A9F2C74E0B3D6A815F9C27E40B3D6A85F1C9E27A5";

std::string defaultSettingsPath() { return settingsPathOf(executablePath()); }

std::string settingsPathOf(std::string exe) {
  size_t slash = exe.rfind('/');
  size_t dot = exe.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) exe.resize(dot);
  return exe + ".ini";
}

HostSettings readHostSettings(const std::string& settingsPath, const std::string& programFolder) {
  HostSettings s;
  s.settingsPath = settingsPath;
  IniFile ini;
  ini.load(settingsPath);
  std::string skin = read_text(ini, "skin", "skin", "");
  if (starts_with(skin, "./") || starts_with(skin, ".\\") || starts_with(skin, "../") ||
      starts_with(skin, "..\\"))
    skin = programFolder + skin;
  s.skinPath = with_slashes(skin);
  s.left = ini.getInt("position", "left", 100);
  s.top = ini.getInt("position", "top", 100);
  s.publicKey = ini.get("device", "publicKey", built_in_public_key);

  IniFile skinIni;
  if (!s.skinPath.empty()) skinIni.load(s.skinPath);
  s.skin.width = skinIni.getInt("display", "width", 240);
  s.skin.height = skinIni.getInt("display", "height", 320);
  s.skin.bitmapPath = folder_of(s.skinPath) + with_slashes(read_text(skinIni, "skin", "skin", "skin.bmp"));
  if (!readBitmapSize(s.skin.bitmapPath, s.skin.bitmapWidth, s.skin.bitmapHeight))
    s.skin.bitmapWidth = s.skin.bitmapHeight = 0;
  s.skin.fonts = split_fonts(read_text(skinIni, "emulation", "fonts", "freesans-r.ttf"));
  s.skin.skinName = read_text(skinIni, "emulation", "skin", "default");
  s.skin.themeName = read_text(skinIni, "emulation", "theme", "default");
  return s;
}

bool cameraSetting(const std::string& settingsPath, const char* key) {
  IniFile ini;
  ini.load(settingsPath);
  return ini.getInt("emulator", key, 1) != 0;
}

bool writeWindowPosition(const std::string& settingsPath, int left, int top) {
  IniFile ini;
  // A file that exists but cannot be read is left alone rather than
  // replaced by one that holds only the position.
  std::string ignored;
  if (!ini.load(settingsPath) && readWholeFile(settingsPath, IniFile::max_file_bytes, ignored) != ReadStatus::missing)
    return false;
  return ini.set("position", "left", std::to_string(left)) &&
         ini.set("position", "top", std::to_string(top)) && ini.save(settingsPath);
}
