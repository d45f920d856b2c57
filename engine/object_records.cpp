// The type records of objects, classes, namespaces and member records: their
// footprints, what the collector moves in them, and the member hooks.
#include "engine/heap_scan.h"
#include "engine/member_access.h"
#include "engine/native_class.h"
#include "engine/object.h"
#include "engine/record.h"
#include "engine/struct.h"
#include "engine/vm.h"

namespace nlv {

namespace {

size_t object_size(value) { return sizeof(object_object); }
size_t class_size(value) { return sizeof(class_object); }

void class_scan(VM& vm, value obj) {
  object_scan(vm, obj);
  class_object* c = class_of(obj);
  c->name = gc_move(vm, c->name);
  c->catch_all = gc_move(vm, c->catch_all);
  c->enclosing = gc_move(vm, c->enclosing);
}

// A class derived from a native class makes the native kind of object, so
// that the native constructor has its instance data to fill.
value object_new(VM& vm, value cls) {
  // The common class chain, Object-kind links ending in no link at all,
  // reaches no native class: no need for the search of one. A class that
  // carries the proof of a plain chain (engine/object.h) is not walked.
  if (chain_plain(vm, cls) || chain_reaches_no_native(vm, cls)) [[likely]]
    return make_object(vm, cls);
  value made = new_derived_instance(vm, cls);
  return value_is_set(made) ? made : make_object(vm, cls);
}

bool object_delete(VM& vm, value obj, value key) { return object_delete_property(vm, obj, key); }

// The member hooks every object-kind record shares.
constexpr dispatch object_family(const char* name, size_hook size, scan_hook scan) {
  dispatch d = record_with_defaults(name, &object_dispatch, size, scan);
  d.get_property = object_get_property;
  d.set_property = object_set_property;
  d.new_instance = object_new;
  d.get_item = object_get_item;
  d.set_item = object_set_item;
  d.next = object_next;
  d.define_member = object_define_member;
  d.delete_member = object_delete;
  return d;
}

// Classes and namespaces keep a catch-all property and refuse deletes.
constexpr dispatch class_family(const char* name) {
  dispatch d = object_family(name, class_size, class_scan);
  d.set_property = class_set_property;
  d.set_item = class_set_item;
  d.define_member = class_define_member;
  d.delete_member = nullptr;
  return d;
}

}  // namespace

void object_scan(VM& vm, value obj) {
  scan_object_fields(obj, [&vm](value v) { return gc_move(vm, v); });
}

constinit const dispatch object_dispatch = object_family("Object", object_size, object_scan);

constinit const dispatch class_dispatch = class_family("Class");

constinit const dispatch namespace_dispatch = [] {
  dispatch d = class_family("Namespace");
  d.new_instance = default_new_instance;
  return d;
}();

constinit const dispatch math_dispatch = [] {
  dispatch d = object_family("Math", object_size, object_scan);
  d.new_instance = default_new_instance;
  return d;
}();

namespace {

// Member records are most of what the collector moves, so their size and
// scan are fixed here instead of read from the record's field count.
size_t member_record_footprint(value) { return member_record_size; }

void member_record_scan(VM& vm, value record) {
  scan_member_record_fields(record, [&vm](value v) { return gc_move(vm, v); });
}

constexpr dispatch member_record(const char* name) {
  dispatch d = record_with_defaults(name, &structure_dispatch, member_record_footprint,
                                    member_record_scan);
  d.data_size = member_record_fields;
  return d;
}

}  // namespace

constinit const dispatch property_tuple_dispatch = member_record("PropertyTuple");

constinit const dispatch constant_property_tuple_dispatch = member_record("PropertyTuple");

}  // namespace nlv
