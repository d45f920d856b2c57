// The script objects of the Stream class, as the engine meets them (the
// class itself lives in the runtime library): a native object of the VM's
// Stream record whose data slot holds the script stream.
#pragma once

#include <cstring>

#include "engine/dispatch.h"
#include "engine/objects.h"
#include "engine/vm.h"

namespace nlv {

class stream;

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

}  // namespace nlv
