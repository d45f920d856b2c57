// The records of the immediate numbers and of native objects, and the
// making of native objects.
#include <cstring>

#include "core/hash.h"
#include "core/printf.h"
#include "engine/dispatch.h"
#include "engine/member_access.h"
#include "engine/native_class.h"
#include "engine/objects.h"
#include "engine/record.h"
#include "engine/stream.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// The size comes from the object's own record, so the record must be in place before the collector
// can meet the object.
size_t cobject_size(value o) {
  return cobject_footprint(object_at<cobject_object>(o)->record->data_size);
}

void move_field(VM& vm, value* cell) {
  if (value_is_set(*cell)) *cell = gc_move(vm, *cell);
}

// A native object that survived is linked into the new space's list, so only
// the ones left behind are finalised.
void cobject_scan(VM& vm, value obj) {
  auto* o = object_at<cobject_object>(obj);
  // The old link is overwritten, not moved: it threads the list of the space being left.
  o->next_native = vm.current_space->native_list;
  vm.current_space->native_list = obj;
  move_field(vm, &o->cls);
  move_field(vm, &o->members);
}

uint32_t integer_hash(value v) { return int_hash(value_low_word(v)); }

// Hashes the whole bit word of the value, where integer_hash takes only the low word.
uint32_t float_hash(value v) { return tool::hash_words(v.bits); }

bool integer_print(VM&, value v, stream& out, uint8_t) {
  // The longest result, "-2147483648", takes 12 bytes with its terminator.
  char buf[16];
  return out.put_str(format_int(buf, sizeof buf, int_of(v)));
}

// Six digits after the point, as "%f" prints them; the largest doubles need
// over 300 characters before it.
bool float_print(VM&, value v, stream& out, uint8_t) {
  // The longest text is a sign, 309 digits, the point and six decimals: 317 characters and the
  // terminator.
  char buf[352];
  tool::snprintf(buf, sizeof buf, "%f", float_of(v));
  return out.put_str(buf);
}

// n[k]: bit k of the integer for k in 0..31; undefined for any other key.
value integer_get_item(VM&, value n, value key) {
  // The range test comes before the shift, which C++ leaves undefined for counts below 0 or above
  // 31.
  if (!is_int(key) || int_of(key) < 0 || int_of(key) > 31) return undefined_value;
  // For n = 5, key 2 gives true and key 1 gives false. The unsigned cast makes a negative n read
  // as its two's complement bits, so -1 answers true for each key.
  return bool_value((uint32_t(int_of(n)) >> int_of(key)) & 1);
}

// Enumerating n yields 0 .. n-1.
value integer_next(VM& vm, value* position, value n, int) {
  // `nothing` as the position starts the walk. The sum is made in 64 bits so that INT32_MAX + 1
  // cannot wrap to a negative number.
  int64_t candidate = *position == nothing_value ? 0 : int64_t(int_of(*position)) + 1;
  if (!is_int(*position) && *position != nothing_value) return nothing_value;
  // For n = 3 the positions run 0, 1, 2, and then 3 ends the walk; zero or a negative n ends it at
  // once.
  if (candidate >= int_of(n)) return nothing_value;
  *position = int_value(int32_t(candidate));
  vm.set_result_register(1, *position);
  return *position;
}

constexpr dispatch number_record(const char* name, const dispatch* base, hash_hook hash,
                                 print_hook print) {
  dispatch d = record_with_defaults(name, base, size_of_immediate, default_scan);
  d.copy = copy_unchanged;
  d.hash = hash;
  d.print = print;
  return d;
}

}  // namespace

// constinit makes the lambda run at compile time, so the record is complete before any start-up
// code can use it.
constinit const dispatch cobject_dispatch = [] {
  dispatch d = record_with_defaults("CObject", &object_dispatch, cobject_size, cobject_scan);
  d.get_property = native_get_property;
  d.set_property = native_set_property;
  d.new_instance = native_new_instance;
  d.get_item = native_get_item;
  d.set_item = native_set_item;
  d.next = object_next;
  d.define_member = object_define_member;
  d.delete_member = object_delete_property;
  return d;
}();
constinit const dispatch integer_dispatch = [] {
  dispatch d = number_record("Integer", &integer_dispatch, integer_hash, integer_print);
  // The record is shared by all VMs, so the class is reached through the slot of the VM at hand.
  d.get_property = get_property_through_class<&vm_state::integer_class>;
  d.set_property = set_property_through_class<&vm_state::integer_class>;
  d.get_item = integer_get_item;
  d.next = integer_next;
  return d;
}();
constinit const dispatch float_dispatch = [] {
  dispatch d = number_record("Float", &float_dispatch, float_hash, float_print);
  d.get_property = get_property_through_class<&vm_state::float_class>;
  d.set_property = set_property_through_class<&vm_state::float_class>;
  return d;
}();

// The list head is read only after allocating, because a collection there rebuilds the list
// through cobject_scan.
value VM::make_native_object(const dispatch* record) {
  value obj = allocate(cobject_footprint(record->data_size));
  auto* o = object_at<cobject_object>(obj);
  o->record = record;
  o->cls = undefined_value;
  o->members = chain_end_of(*this);
  o->next_native = current_space->native_list;
  current_space->native_list = obj;
  return obj;
}

// Stores the pointer itself in the first data bytes; a record whose data is smaller than a pointer
// gives an object without it.
value VM::make_native_object_with(const dispatch* record, void* word) {
  value obj = make_native_object(record);
  if (record->data_size < int32_t(sizeof word)) return obj;
  std::memcpy(cobject_data(object_at<cobject_object>(obj)), &word, sizeof word);
  return obj;
}

}  // namespace nlv
