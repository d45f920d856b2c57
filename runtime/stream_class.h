#pragma once
// The Stream class: script objects over the engine's streams (files,
// in-memory texts, sockets) and the standard objects stdin, console and
// stderr, which reach whatever stream the VM's slots hold at the time.
#include "engine/value.h"

namespace nlv {

// Defines "Stream" in the root scope, keeps its record in the VM and
// defines the three standard Stream objects.
void register_stream_class(VM& vm);

}  // namespace nlv
