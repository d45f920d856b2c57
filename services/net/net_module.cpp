// The "net" group's installer: every application whose manifest uses "net"
// gets the group, filled from QV_NET_CLASSES (services/service_groups.h).
#include "services/service_groups.h"

void installNetModule() { installGroup<NetModule>(u"net", makeServiceGroup<NetModule>); }
