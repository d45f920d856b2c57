// The physics tests' applications get the groups of graphics, views and
// physics, as the program installs them.
#include "graphics/graphics_module.h"
#include "physics/box2d_module.h"
#include "views/game2d/game2d_module.h"
#include "tests/services/sensor_script_app.h"
#include "views/ui_classes.h"

void services_testing::installModules() {
  installGraphicsModule();
  installUiModule();
  installGame2dModule();
  installBox2dModule();
}
