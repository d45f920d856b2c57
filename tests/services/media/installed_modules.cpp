// The media tests' applications get the "media" group, as the program installs it.
#include "services/service_groups.h"
#include "tests/services/sensor_script_app.h"

void services_testing::installModules() { installMediaModule(); }
