#pragma once
// Hands one tick's reading to the script object of an emulated sensor or
// GPS: the handler is looked up by name at every tick (none, no call) and
// called with the object as `this`. A script error thrown by the handler is
// reported as the host reports uncaught errors and ends only that call.
#include <cstdint>

#include "engine/roots.h"
#include "services/sensor/sensor_values.h"

struct reading_call {
  const char* handler;  // "onDataReceived" or "onPositionReceived"
  bool with_sender;     // the object goes first among the arguments
};

// The holder must name the VM and the object.
void deliverReading(const nlv::pinned& owner, const reading_call& call, uint32_t time,
                    const sensor_reading& reading);
