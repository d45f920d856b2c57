// The "sqlite" group's installer: every application whose manifest uses "sqlite"
// gets the group, filled from QV_SQLITE_CLASSES (services/service_groups.h).
#include "services/service_groups.h"

void installSqliteModule() { installGroup<SqliteModule>(u"sqlite", makeServiceGroup<SqliteModule>); }
