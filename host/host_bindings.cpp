/*
 * Makes the System class available to scripts by running its installer.
 */
#include "host/host_bindings.h"

#include "host/system_binding.h"

void installHostBindings() { installSystemClass(); }
