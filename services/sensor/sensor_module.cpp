// The "sensor" group's installer: every application whose manifest uses "sensor"
// gets the group, filled from QV_SENSOR_CLASSES (services/service_groups.h).
#include "services/service_groups.h"

void installSensorModule() { installGroup<SensorModule>(u"sensor", makeServiceGroup<SensorModule>); }
