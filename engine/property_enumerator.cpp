/*
 * Finds the next member from the record last handed out, following its chain link first and, for a
 * hash table, going on to the next bucket that holds a record.
 */
#include "engine/property_enumerator.h"

#include "engine/object.h"

namespace nlv {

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
    record = member_next(cursor_.get());
    // bucket_ already stands past the bucket in hand, so the search goes on with the following
    // one; a plain chain just ends.
    if (!is_member_record(record) && table) record = next_filled_bucket();
  }
  if (!is_member_record(record)) {
    started_ = false;
    cursor_.set(undefined_value);
    return false;
  }
  cursor_.set(record);
  key = member_key(record);
  v = member_value(record);
  return true;
}

}  // namespace nlv
