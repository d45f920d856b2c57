<<<<<<< HEAD
// The script objects of the Stream class, as the engine meets them (the
// class itself lives in the runtime library): a native object of the VM's
// Stream record whose data slot holds the script stream.
#pragma once

#include <cstring>

#include "engine/dispatch.h"
#include "engine/objects.h"
#include "engine/vm.h"
=======
#pragma once
// Script Stream objects: native objects of the VM's Stream record whose data
// word is the script stream they own (null once the object was closed).
// The Stream class itself lives in the runtime library; these three are all
// the engine and the other classes need to know of it.
#include "engine/value.h"
>>>>>>> main

namespace nlv {

class stream;

<<<<<<< HEAD
inline bool is_stream_object(VM& vm, value v) {
  return vm.record(vm_record::stream) && is_heap_ref(v) && record_of(v) == vm.record(vm_record::stream);
}

// The script stream behind a Stream object, or null (also after it closed).
inline stream* stream_of(VM& vm, value v) {
  if (!is_stream_object(vm, v)) return nullptr;
  stream* s = nullptr;
  std::memcpy(&s, cobject_data(object_at<cobject_object>(v)), sizeof s);
  return s;
}
=======
// The value's record is exactly the VM's Stream record (none before the
// class was set up).
bool is_stream(VM& vm, value v);
// The stream a Stream object holds; null for a closed Stream and for any
// other value.
stream* stream_of(VM& vm, value v);
// A new Stream object owning `s`. When the object cannot be made the stream
// is closed and released before the error goes on. May collect.
value make_stream_object(VM& vm, stream* s);
>>>>>>> main

}  // namespace nlv
