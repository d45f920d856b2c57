// Native class records, `Type` objects and the member rules of native
// objects.
#include "engine/native_class.h"

#include "engine/error.h"
#include "engine/heap.h"
#include "engine/function.h"
#include "engine/member_access.h"
#include "engine/registration.h"
#include "engine/resolve.h"
#include "engine/stream.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// A chain of native bases that loops (a damaged definition) ends here
// instead of hanging a lookup.
constexpr int max_native_depth = 256;

// The member record of the key among the class values of the object's record
// and its native bases, or the zero value.
value find_in_class_values(VM& vm, value obj, value key) {
  // Nearest record first: a name in one record's class value hides the same name in its native
  // bases. A record whose class value is neither kind of object is skipped, and the walk goes on
  // to its base.
  const dispatch* d = record_of(obj);
  for (int depth = 0; d && depth < max_native_depth; ++depth, d = d->native_base) {
    value cls = d->class_value;
    if (!is_native_object(cls) && !is_object(cls)) continue;
    value record = find_property(vm, cls, key);
    if (value_is_set(record)) return record;
  }
  return value{};
}

// A failed put ends the chain and makes the answer false. A null data word prints as an empty
// name, `[type ]`.
bool type_print(VM&, value v, stream& out, uint8_t) {
  const dispatch* d = static_cast<const dispatch*>(native_data_word(v));
  return out.put_str("[type ") && out.put_str(d ? d->name : "") && out.put(']');
}

// `new` on a `Type` object asks the record it stands for, with the `Type`
// object as the class value.
value type_new_instance(VM& vm, value cls) {
  // A value that is not a `Type` object gives null here, so the test below refuses it along with
  // Type itself.
  const dispatch* d = type_object_record(vm, cls);
  // The `Type` object of Type itself stands for no type to make: asking its
  // record would ask this hook again, for ever.
  if (!d || d->new_instance == type_new_instance) vm.throw_error(error_cannot_instantiate);
  return d->new_instance(vm, cls);
}

// An instance of a script class derived from a native class: its own
// members and those of its class chain come first, as for any object.
inline bool is_derived_instance(value obj) { return is_object_like(object_class(obj)); }

}  // namespace

// Tells the record by its hook's address, which is the same function whichever VM made the record.
bool is_type_record(const dispatch* d) { return d && d->new_instance == type_new_instance; }

// The kind is tested before the word is read: in another native object that word is the object's
// own pointer, not a record.
const dispatch* type_object_record(VM& vm, value v) {
  if (!is_type_object(vm, v)) return nullptr;
  return static_cast<const dispatch*>(native_data_word(v));
}

bool record_derives_from(const dispatch* d, const dispatch* target) {
  // Each step compares the record and its base kind, but does not follow the base kind's own
  // chain. A null record answers false.
  for (int depth = 0; d && depth < max_native_depth; ++depth, d = d->native_base)
    if (d == target || d->base == target) return true;
  return false;
}

bool native_get_property(VM& vm, value* obj, value key, value* out) {
  if (is_derived_instance(*obj)) return get_property_by_rules(vm, *obj, key, out);
  // Tested ahead of the lookups, so an own member named `prototype` cannot hide the class value.
  if (key == symbol_value(sym_prototype)) {
    *out = record_of(*obj)->class_value;
    if (!value_is_set(*out)) *out = undefined_value;
    return true;
  }
  value record = find_property(vm, *obj, key);
  // A record found here is still read with *obj as receiver, so a class's accessor runs for the
  // instance. On a miss in both places out is left unwritten.
  if (!value_is_set(record)) record = find_in_class_values(vm, *obj, key);
  if (!value_is_set(record)) return false;
  *out = read_member(vm, record, *obj, key);
  return true;
}

bool native_set_property(VM& vm, value obj, value key, value v) {
  // Stands before the derived-instance branch, so the refusal holds for those instances too.
  if (key == symbol_value(sym_prototype)) vm.throw_error(error_read_only, key);
  if (is_derived_instance(obj)) return set_property_by_rules(vm, obj, key, v);
  uint32_t hash = 0;
  int32_t bucket = -1;
  // Also notes the key's hash and bucket in obj for object_add_member below. The lookups in class
  // values must not be given these two variables, or the new member would be added with another
  // object's position.
  value record = find_property(vm, obj, key, &hash, &bucket);
  if (value_is_set(record)) {
    write_member(vm, record, obj, key, v);
    return true;
  }
  const dispatch* d = record_of(obj);
  for (int depth = 0; d && depth < max_native_depth; ++depth, d = d->native_base) {
    value cls = d->class_value;
    if (!is_native_object(cls) && !is_object(cls)) continue;
    value found = find_property(vm, cls, key);
    // Only accessors take the write. If the class value holds a plain `x` of 1, `obj.x = 2` adds
    // an own `x` of 2 and the class keeps its 1 for other instances.
    if (value_is_set(found) && is_accessor_member(member_value(found))) {
      write_member(vm, found, obj, key, v);
      return true;
    }
  }
  object_add_member(vm, obj, key, v, hash, bucket, 0);
  return true;
}

value native_get_item(VM& vm, value obj, value key) {
  value record = find_property(vm, obj, key);
  // A method or constant of the class is not found here, though native_get_property finds it; the
  // answer is then undefined.
  return value_is_set(record) ? member_value(record) : undefined_value;
}

void native_set_item(VM& vm, value obj, value key, value v) {
  if (key == symbol_value(sym_prototype)) vm.throw_error(error_read_only, key);
  uint32_t hash = 0;
  int32_t bucket = -1;
  value record = find_property(vm, obj, key, &hash, &bucket);
  // Replaces the stored value itself: unlike write_member in native_set_property, this does not
  // run a setter.
  if (value_is_set(record))
    store_member_value(obj, record, v);
  else
    object_add_member(vm, obj, key, v, hash, bucket, 0);
}

value native_new_instance(VM& vm, value cls) {
  const dispatch* d = static_cast<const dispatch*>(native_data_word(cls));
  // The word read above may be any native pointer until cls is known to be a `Type` object, so d
  // is not followed before this test.
  if (!d || !is_type_object(vm, cls)) vm.throw_error(error_cannot_instantiate);
  return vm.make_native_object(d);
}

value new_derived_instance(VM& vm, value cls) {
  // For `class Board : View`, link goes from Board to View's `Type` object, where the climb ends.
  // The depth limit stops a chain that loops.
  value link = cls;
  for (int depth = 0; depth < max_link_depth && is_object_like(link); ++depth) link = object_class(link);
  const dispatch* d = type_object_record(vm, link);
  // The zero value, not an error, tells the caller that this chain gives no native instance. Type
  // is excluded because its instances stand for records.
  if (!d || d->size != cobject_dispatch.size || is_type_record(d)) return value{};
  vm.check_stack(1);
  // The hook may collect and move the script class, so cls waits on the stack and is read back
  // afterwards. The hook is given link, since native_new_instance accepts only a `Type` object.
  vm.push(cls);
  value made = d->new_instance(vm, link);
  cls = vm.pop();
  if (!is_native_object(made) || is_type_object(vm, made)) return value{};
  // From here on is_derived_instance holds for the object, which sends its member reads and writes
  // to the general rules.
  object_of(made)->cls = cls;
  return made;
}

value native_object_gc_move(VM& vm, value v) {
  // Record and word are taken from the old object before the copy. An unchanged address means
  // nothing moved, so the class is not told.
  const dispatch* d = record_of(v);
  void* word = native_data_word(v);
  value moved = default_copy(vm, v);
  if (moved != v && d->gc_move) d->gc_move(word, moved);
  return moved;
}

dispatch* make_native_class(VM& vm, const dispatch* base, const char* name,
                            const native_method* methods, const native_property* properties,
                            const constant_entry* constants, int32_t data_size,
                            size_t extra) {
  dispatch* record;
  try {
    record = vm.make_runtime_record(name, extra);
  } catch (const not_enough_memory_error&) {
    return nullptr;
  }
  record->native_base = base;
  record->data_size = data_size;
  record->define_member = cobject_dispatch.define_member;
  // The class value goes into the record before members are added, and the helpers get the field's
  // address rather than a local copy that a collection could leave stale.
  record->class_value = vm.make_native_object_with(vm.record(vm_record::type), record);
  add_native_methods(vm, &record->class_value, methods);
  add_native_properties(vm, &record->class_value, properties);
  add_constants(vm, &record->class_value, constants);
  return record;
}

dispatch* define_native_class_sized(scope& s, const dispatch* base, const char* name,
                                    const native_method* methods,
                                    const native_property* properties,
                                    const constant_entry* constants, int32_t data_size,
                                    size_t extra) {
  VM& vm = *s.vm;
  dispatch* record =
      make_native_class(vm, base, name, methods, properties, constants, data_size, extra);
  if (record) define_variable(vm, symbol_value_of(name), record->class_value);
  return record;
}

dispatch* define_native_class(scope& s, const dispatch* base, const char* name,
                              const native_method* methods, const native_property* properties,
                              const constant_entry* constants, size_t extra) {
  // One pointer is the smallest data size native_data_word accepts; below it reads give null and
  // writes are ignored.
  dispatch* record = define_native_class_sized(s, base, name, methods, properties, constants,
                                               sizeof(void*), extra);
  if (record) record->new_instance = native_new_instance;
  return record;
}

value define_type_object(scope& s, const char* name, const dispatch* record) {
  VM& vm = *s.vm;
  value type = vm.make_native_object_with(vm.record(vm_record::type), const_cast<dispatch*>(record));
  // Defining the member may collect, so the new object is kept on the stack and the popped value
  // is the one to answer.
  vm.check_stack(1);
  vm.push(type);
  value ns = s.ns;
  const dispatch* d = value_class_of(ns);
  if (!d || !d->define_member) vm.throw_wrong_type(ns);
  d->define_member(vm, ns, symbol_value_of(name), type);
  return vm.pop();
}

void register_type_record(VM& vm) {
  dispatch* record = vm.make_runtime_record("Type");
  record->data_size = sizeof(void*);
  record->new_instance = type_new_instance;
  record->print = type_print;
  // Must precede define_type_object, which takes the Type record from this slot to make its
  // object.
  vm.record(vm_record::type) = record;
  value type = define_type_object(vm.root_scope(), "Type", record);
  // Type is its own class, so this link can be set only once the object exists.
  object_of(type)->cls = type;
  record->class_value = type;
}

void register_internal_types(VM& vm) {
  const struct {
    const char* name;
    const dispatch* record;
  } types[] = {
      {"CObject", &cobject_dispatch},
      {"CMethod", &native_function_dispatch},
      {"CProperty", &property_tuple_dispatch},
      {"CompiledCode", &compiled_code_dispatch},
      {"Environment", &environment_dispatch},
      {"StackEnvironment", &stack_environment_dispatch},
      {"MovedEnvironment", &moved_environment_dispatch},
  };
  // Needs register_type_record to have run, as each object made here is an instance of the VM's
  // Type record.
  for (const auto& t : types) define_type_object(vm.root_scope(), t.name, t.record);
}

}  // namespace nlv
