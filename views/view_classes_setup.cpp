// The UI module's installer: it makes and fills the "ui" group of every new
// application VM whose manifest uses it, from the class list of
// views/ui_classes.h, and gives Bitmap.fromScreen the application's screen.
#include <memory>

#include "graphics/screen_bitmap.h"
#include "host/application.h"
#include "host/shell_host.h"
#include "host/timer_binding.h"
#include "views/sk_window.h"
#include "views/ui_classes.h"

namespace {

#define QV_UI_FILL(slot, fn) ui_classes::fn,
constexpr void (*const ui_fill[UiModule::slot_count])(UiModule&, nolvek_value) = {QV_UI_CLASSES(QV_UI_FILL)};
#undef QV_UI_FILL

std::unique_ptr<ModuleGroup> make_ui(nlv::VM& vm, nlv::value quorvinClass) {
  auto group = std::make_unique<UiModule>(&vm);
  // The view classes live inside the class "Quorvin" when it exists.
  nolvek_value ns = quorvinClass.bits && !nolvek::value_is_undefined(quorvinClass.bits) ? quorvinClass.bits : 0;
  for (auto fill : ui_fill) fill(*group, ns);
  return group;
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

void ui_classes::registerTimerClass(UiModule& group, nolvek_value) {
  ::registerTimerClass(group, UiModule::timer_slot);
}

void installUiModule() {
  installGroup<UiModule>(u"ui", make_ui);
  setScreenBitmapSource(application_screen);
}
