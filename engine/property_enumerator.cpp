#include "engine/property_enumerator.h"

#include "engine/dispatch.h"
#include "engine/objects.h"

namespace nlv {

namespace {

// Fields of a member record: key, value, next record, flags.
constexpr int key_field = 0, value_field = 1, next_field = 2;

bool is_member_record(value v) { return value_is_type(v, &property_tuple_dispatch); }

value field(value record, int i) {
  return structure_fields(object_at<structure_object>(record))[i];
}

}  // namespace

property_enumerator::property_enumerator(VM& vm, value obj)
    : members_(&vm, object_at<object_object>(obj)->members), cursor_(&vm, undefined_value) {}

value property_enumerator::next_filled_bucket() {
  auto* table = object_at<tuple_object>(members_.get());
  while (bucket_ < table->count) {
    value chain = tuple_items(table)[bucket_++];
    if (is_member_record(chain)) return chain;
  }
  return undefined_value;
}

bool property_enumerator::next(value& key, value& v) {
  bool table = is_hash_table(members_.get());
  value record;
  if (!started_) {
    started_ = true;
    bucket_ = 0;
    record = table ? next_filled_bucket() : members_.get();
  } else {
    record = field(cursor_.get(), next_field);
    if (!is_member_record(record) && table) record = next_filled_bucket();
  }
  if (!is_member_record(record)) {
    started_ = false;
    cursor_.set(undefined_value);
    return false;
  }
  cursor_.set(record);
  key = field(record, key_field);
  v = field(record, value_field);
  return true;
}

}  // namespace nlv
