// The "media" group's installer: every application whose manifest uses "media"
// gets the group, filled from QV_MEDIA_CLASSES (services/service_groups.h).
#include "services/service_groups.h"

void installMediaModule() { installGroup<MediaModule>(u"media", makeServiceGroup<MediaModule>); }
