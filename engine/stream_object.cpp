// Script Stream objects over the VM's Stream record.
#include "engine/stream_object.h"

#include "engine/error.h"
#include "engine/native_class.h"
#include "engine/stream.h"
#include "engine/vm.h"

namespace nlv {

bool is_stream(VM& vm, value v) {
  const dispatch* record = vm.record(vm_record::stream);
  return record && is_heap_ref(v) && record_of(v) == record;
}

stream* stream_of(VM& vm, value v) {
  // This test guards the cast below, since another class's data word need not be a stream.
  if (!is_stream(vm, v)) return nullptr;
  return static_cast<stream*>(native_data_word(v));
}

value make_stream_object(VM& vm, stream* s) {
  try {
    const dispatch* record = vm.record(vm_record::stream);
    // Thrown inside the try so that a missing record also releases the stream: the caller gives up
    // s on entry, whatever happens.
    if (!record) vm.throw_error(error_not_available, "Stream");
    return vm.make_native_object_with(record, s);
  } catch (...) {
    if (s) s->close_and_release();
    throw;
  }
}

}  // namespace nlv
