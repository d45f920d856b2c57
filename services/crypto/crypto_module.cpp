// The "crypto" group's installer: every application whose manifest uses "crypto"
// gets the group, filled from QV_CRYPTO_CLASSES (services/service_groups.h).
#include "services/service_groups.h"

void installCryptoModule() { installGroup<CryptoModule>(u"crypto", makeServiceGroup<CryptoModule>); }
