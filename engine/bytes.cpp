// Bytes objects and the collector-facing hooks of their record.
#include "engine/bytes.h"

#include <cstring>

#include "core/hash.h"
#include "engine/error.h"
#include "engine/heap.h"
#include "engine/record.h"
#include "engine/stream.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Keeps the length, the header and 8 more bytes together within INT32_MAX.
constexpr int32_t max_length = INT32_MAX - int32_t(sizeof(bytes_object)) - 8;

// Both length tests run before the footprint is computed. The payload is left for the caller to
// fill.
bytes_object* allocate_bytes(VM& vm, int32_t length) {
  if (length < 0) vm.throw_error(error_index_out_of_bounds, int_value(length));
  if (length > max_length) vm.throw_out_of_memory();
  auto* b = object_at<bytes_object>(vm.allocate(bytes_footprint(length)));
  b->record = &bytes_dispatch;
  b->length = length;
  b->reserved = 0;
  // Both spare values need a proper value before the next collection, since bytes_scan passes them
  // to gc_move untested.
  b->extra[0] = undefined_value;
  b->extra[1] = undefined_value;
  return b;
}

}  // namespace

// The source is read after an allocation that may collect, so it must not point into an object the
// collector can move.
value make_bytes(VM& vm, const void* source, int32_t length) {
  bytes_object* b = allocate_bytes(vm, length);
  if (source && length > 0) std::memcpy(bytes_payload(b), source, size_t(length));
  return heap_value(b);
}

value make_bytes_filled(VM& vm, uint8_t fill, int32_t length) {
  bytes_object* b = allocate_bytes(vm, length);
  if (length > 0) std::memset(bytes_payload(b), fill, size_t(length));
  return heap_value(b);
}

size_t bytes_size(value b) { return bytes_footprint(bytes_length(b)); }

// Only the spare values can refer to other objects; the payload is plain bytes and is not scanned.
void bytes_scan(VM& vm, value b) {
  bytes_object* o = object_at<bytes_object>(b);
  o->extra[0] = gc_move(vm, o->extra[0]);
  o->extra[1] = gc_move(vm, o->extra[1]);
}

// The hash follows the content, so storing a different byte can change it.
uint32_t bytes_hash(value b) {
  return tool::elf_hash(tool::chars(reinterpret_cast<const char*>(bytes_data(b)), bytes_length(b)));
}

bool bytes_print(VM&, value, stream& out, uint8_t) { return out.put_str("Bytes"); }

// With three bytes, keys -1 and 3 raise an error, while a key that is no Integer answers
// undefined.
value bytes_get_item(VM& vm, value b, value key) {
  if (!is_int(key)) return undefined_value;
  int32_t k = int_of(key);
  if (k < 0 || k >= bytes_length(b)) vm.throw_error(error_index_out_of_bounds, key);
  return int_value(bytes_get(b, k));
}

// A key that is no Integer is ignored before the value's type is even tested.
void bytes_set_item(VM& vm, value b, value key, value v) {
  if (!is_int(key)) return;
  if (!is_int(v)) vm.throw_wrong_type(v);
  int32_t k = int_of(key);
  if (k < 0 || k >= bytes_length(b)) vm.throw_error(error_index_out_of_bounds, key);
  // The cast keeps the low 8 bits: 300 is stored as 44 and -1 as 255.
  bytes_set(b, k, uint8_t(int_of(v)));
}

constinit const dispatch bytes_dispatch = [] {
  dispatch d = record_with_defaults("Bytes", &bytes_dispatch, bytes_size, bytes_scan);
  d.get_property = get_property_through_class<&vm_state::bytes_class>;
  d.set_property = set_property_through_class<&vm_state::bytes_class>;
  d.new_instance = [](VM& vm, value) { return make_bytes(vm, nullptr, 0); };
  d.hash = bytes_hash;
  d.print = bytes_print;
  d.get_item = bytes_get_item;
  d.set_item = bytes_set_item;
  return d;
}();

}  // namespace nlv
