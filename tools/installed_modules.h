#pragma once
// The program's installers in the order they run: first the runtime library
// (the built-in classes and the compiler every VM is made with), then the
// modules, in the order an application's VM gets their groups (graphics
// first, released last). The program (quorvin_main.cpp) and the
// development runner (qvrun.cpp) call them before they make a VM.
// APP(installer) is a module only an application can use (it needs the
// application's window, main loop or devices); LOOSE(installer) one a loose
// script gets as well. A program names and so links only the installers it
// calls.
#include "graphics/graphics_module.h"
#include "physics/box2d_module.h"
#include "runtime/runtime_library.h"
#include "services/service_groups.h"
#include "views/game2d/game2d_module.h"
#include "views/ui_classes.h"

#define QV_INSTALLED_MODULES(APP, LOOSE) \
  LOOSE(nlv::install_runtime_library)    \
  LOOSE(installGraphicsModule)           \
  APP(installUiModule)                   \
  APP(installNetModule)                  \
  LOOSE(installCryptoModule)             \
  APP(installMediaModule)                \
  LOOSE(installZipModule)                \
  LOOSE(installSqliteModule)             \
  APP(installSensorModule)               \
  LOOSE(installGame2dModule)             \
  LOOSE(installBox2dModule)
