#pragma once
// The system's monotonic clock.
#include <cstdint>

// Milliseconds since an arbitrary fixed point (the system's start); never
// goes back and never wraps.
uint64_t monotonicMilliseconds();
