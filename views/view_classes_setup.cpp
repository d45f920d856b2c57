// Puts the view classes (Window, View, StackLayout, TextView, beside Timer) into the
// UI module group of every new application VM. Linking the view library
// pulls this file in (see CMakeLists.txt), so the group's filler is in
// place before the first application is made.
#include <string>

#include "graphics/screen_bitmap.h"
#include "host/application.h"
#include "host/base/flags.h"
#include "host/module_groups.h"
#include "host/shell_host.h"
#include "host/timer_binding.h"
#include "views/sk_window.h"
#include "views/ui_classes.h"
#include "views/view_counters.h"

namespace {

void counter_line(std::string_view line) {
  if (quorvin::Host* host = quorvin::Host::instance()) host->logMessage(std::string(line).c_str());
}

void fill_ui(UiModule& group, nolvek_value quorvinClass) {
  registerTimerClass(group);
  // The view classes live inside the class "Quorvin" when it exists.
  nolvek_value ns = quorvinClass && !nolvek::value_is_undefined(quorvinClass) ? quorvinClass : 0;
  ui_classes::registerWindowClass(group, ns);
  ui_classes::registerViewClass(group, ns);
  ui_classes::registerStackLayoutClass(group, ns);
  ui_classes::registerTextViewClass(group, ns);
  set_counter_log(counter_line, verbose != 0);
}

// What Bitmap.fromScreen copies: the running application's root window
// picture, or nothing before the app has made its Window.
const SkBitmap* application_screen() {
  quorvin::Host* host = quorvin::Host::instance();
  quorvin::Application* app = host ? host->app() : nullptr;
  quorvin::RootWindow* root = app ? app->rootWindow() : nullptr;
  return root ? &static_cast<SkWindow*>(root)->getBitmap() : nullptr;
}

}  // namespace

// The symbol the view library asks every program that links it to take.
extern "C" const bool qv_view_classes_installed = [] {
  moduleFillers().ui = [](UiModule& group, nlv::value quorvinClass) { fill_ui(group, quorvinClass.bits); };
  setScreenBitmapSource(application_screen);
  return true;
}();
