#pragma once
// Script Stream objects: native objects of the VM's Stream record whose data
// word is the script stream they own (null once the object was closed).
// The Stream class itself lives in the runtime library; these three are all
// the engine and the other classes need to know of it.
#include "engine/value.h"

namespace nlv {

class stream;

// The value's record is exactly the VM's Stream record (none before the
// class was set up).
bool is_stream(VM& vm, value v);
// The stream a Stream object holds; null for a closed Stream and for any
// other value.
stream* stream_of(VM& vm, value v);
// A new Stream object owning `s`. When the object cannot be made the stream
// is closed and released before the error goes on. May collect.
value make_stream_object(VM& vm, stream* s);

}  // namespace nlv
