// The "zip" group's installer: every application whose manifest uses "zip"
// gets the group, filled from QV_ZIP_CLASSES (services/service_groups.h).
#include "services/service_groups.h"

void installZipModule() { installGroup<ZipModule>(u"zip", makeServiceGroup<ZipModule>); }
