#pragma once
#include <cstdint>

// Milliseconds since the system started, from a monotonic 64-bit clock that
// never wraps.
uint64_t tickCount();
