// The whole program's tests get every module the program installs, from the
// program's own list.
#include "tests/services/sensor_script_app.h"
#include "tools/installed_modules.h"

void services_testing::installModules() {
#define QV_INSTALL(installer) installer();
  QV_INSTALLED_MODULES(QV_INSTALL, QV_INSTALL)
#undef QV_INSTALL
}
