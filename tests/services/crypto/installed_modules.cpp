// The crypto tests' applications get the "crypto" group, as the program installs it.
#include "services/service_groups.h"
#include "tests/services/sensor_script_app.h"

void services_testing::installModules() { installCryptoModule(); }
