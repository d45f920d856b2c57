#pragma once
// Font discovery and the font host's families. Discovery runs once, the
// first time a typeface is needed: it lists the ".ttf" files (extension
// compared without regard to case, names sorted without regard to case,
// names alike but for case in byte order) of each library folder and
// of the application folder, keeps those the font list names, and files
// each under its family and style (the first file met for a family and
// style wins). A library file is wanted when an entry equals its lower-cased
// name; an application file when an entry equals the application folder's
// lower-cased name, a backslash and the lower-cased file name. With no font
// found, the empty typeface forms a family of its own. The default face is
// the normal face of FreeSans, FreeSerif or FreeMono, whichever exists
// first, else the first face of the family found last. After those passes
// the distribution's free-font folder fills, under the distribution's file
// names, the families and styles still missing, so a skin that names fonts
// the program does not ship still gets text.
#include <string>
#include <string_view>
#include <vector>

#include "graphics/sk_typeface.h"

struct font_sources {
  // Scanned in order; the first is the program's library folder.
  std::vector<std::string> library_folders;
  // The application's folder; empty skips the application pass.
  std::string app_folder;
  // Blank-separated entries, compared lower-cased.
  std::string font_list;
  // Receives warning lines ("Error loading font!"); null drops them.
  void (*warn)(std::string_view line) = nullptr;
  // Scanned last with kDefaultFontList; empty skips it.
  std::string system_folder;
};

// The entries used when the settings name no fonts: the skin's own name for
// the default face and the file names the distribution's free fonts have.
extern const char* const kDefaultFontList;
// Where the distribution installs the free fonts.
extern const char* const kSystemFontFolder;

// Replaces the sources and forgets what an earlier discovery found (faces
// still referenced elsewhere stay valid). The sources before any call: the
// system font folder alone.
void configureFontHost(font_sources sources);
// The discovery; returns at once once the default face is set.
void scanFontFolders();
// Writes a warning through the configured sink.
void fontHostWarn(std::string_view line);
// The families' names in the order they were created (tests, tools).
std::vector<std::string> fontFamilyNames();
