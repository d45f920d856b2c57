/*
 * Hands the font host its folders, font list and warning sink, and remembers the two roots so that
 * repeated calls return early.
 */
#include "graphics/host_fonts.h"

#include <string>

#include "core/codepage.h"
#include "graphics/font_host.h"
#include "graphics/font_strike.h"
#include "host/base/host.h"
#include "host/base/virtual_path.h"

namespace {

void warnToLog(std::string_view line) {
  if (::Host* host = ::Host::instance()) host->logMessage(("Log-W:\t0\t" + std::string(line) + "\n").c_str());
}

}  // namespace

void useHostFonts() {
  static std::string configuredLib, configuredApp;
  static bool configured = false;
  std::string lib = tool::utf8_of(libraryRoot()), app = tool::utf8_of(applicationRoot());
  // The flag matters on the first call: empty roots would otherwise equal the still empty statics
  // and skip the setup.
  if (configured && lib == configuredLib && app == configuredApp) return;
  configured = true;
  configuredLib = lib;
  configuredApp = app;
  std::string list = "freesans-r.ttf";
  const ::Host* host = ::Host::instance();
  if (const std::vector<std::string>* fonts = host ? host->fontList() : nullptr) {
    list.clear();
    // Each entry is followed by a space, the last one too. A list that exists but is empty
    // replaces the default font with an empty string.
    for (const std::string& entry : *fonts) list += entry + " ";
  }
  font_strike::purgeAll();
  // An application pass before the application has a folder would scan the
  // file system's root.
  configureFontHost(font_sources{{lib}, app, list, warnToLog, kSystemFontFolder});
}
