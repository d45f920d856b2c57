#pragma once
// The modules an application of the view tests gets: graphics and the UI
// group, as the program installs them. Installing is idempotent.
#include "graphics/graphics_module.h"
#include "views/ui_classes.h"

inline void installViewModules() {
  installGraphicsModule();
  installUiModule();
}
