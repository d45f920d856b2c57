/*
 * Passes on the platform's monotonic clock under the name callers use.
 */
#include "host/base/tick_count.h"

#include "platform/clock.h"

uint64_t tickCount() { return monotonicMilliseconds(); }
