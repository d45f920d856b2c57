// The services tests' applications get every group of the services, as the
// program installs them.
#include "services/service_groups.h"
#include "tests/services/sensor_script_app.h"

void services_testing::installModules() {
  installNetModule();
  installCryptoModule();
  installMediaModule();
  installZipModule();
  installSqliteModule();
  installSensorModule();
}
