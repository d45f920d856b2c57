#pragma once
// The program's settings file (named after the program, ".ini" beside it)
// and the skin file it names, which describes the emulated device. Missing
// files and keys give the defaults; text values are cut to 259 characters
// as the original buffers were.
#include <string>
#include <vector>

struct SkinSettings {
  int width = 240;
  int height = 320;
  std::string bitmapPath;  // the skin bitmap beside the skin file
  int bitmapWidth = 0;     // 0 when the bitmap is missing or unreadable
  int bitmapHeight = 0;
  std::vector<std::string> fonts{"freesans-r.ttf"};
  std::string skinName = "default";
  std::string themeName = "default";
};

struct HostSettings {
  std::string settingsPath;  // the program's own settings file
  std::string skinPath;      // empty when none is named
  int left = 100;
  int top = 100;
  std::string publicKey;
  SkinSettings skin;
};

// The program's settings path: the executable's path without its
// extension, plus ".ini".
std::string defaultSettingsPath();
// The same for a given executable's path; a dot in a folder's name is no
// extension.
std::string settingsPathOf(std::string exe);

// Reads the settings file and the skin file it names. A [skin] skin value
// that starts with "./", ".\", "../" or "..\" is taken relative to the
// program's folder (programFolder, with a trailing "/"); any other value is
// used as written.
HostSettings readHostSettings(const std::string& settingsPath, const std::string& programFolder);

// The emulated camera's switches ([emulator] section), read at each use.
bool cameraSetting(const std::string& settingsPath, const char* key);

// Stores the main window's position ([position] left and top).
bool writeWindowPosition(const std::string& settingsPath, int left, int top);

// The public key every request carries: the [device] publicKey setting,
// else the built-in key.
extern const char built_in_public_key[];
