// Member storage: finding, adding, deleting and enumerating the member
// records of an object, in a chain or in a hash table of chains.
#include "engine/object.h"

#include <span>

#include "engine/error.h"
#include "engine/heap_alloc.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/tuple.h"
#include "engine/vm.h"

namespace nlv {

namespace {

inline bool is_member_table(value members) {
  return is_heap_ref(members) && record_of(members) == &hash_table_dispatch;
}

inline value* table_buckets(value table) { return tuple_items(object_at<tuple_object>(table)); }
inline int32_t table_size(value table) { return object_at<tuple_object>(table)->count; }



// The first record of a chain that answers the key.
inline value find_in_chain(value record, value key) {
  for (; is_member_record(record); record = member_next(record))
    if (member_key_matches(member_key(record), key)) return record;
  return value{};
}

// The cell that holds the first record answering the key, or null.
value* find_link(value* cell, value key) {
  for (; is_member_record(*cell); cell = &member_fields(*cell)[member_next_field])
    if (member_key_matches(member_key(*cell), key)) return cell;
  return nullptr;
}

// Moves every record of a chain to the front of its bucket in `buckets`
// (mask + 1 buckets), in chain order. Growing splits bucket i of the old
// table into buckets i and i + old size, as the hash's next bit says.
void rehash_chain(value record, value* buckets, uint32_t mask) {
  while (is_member_record(record)) {
    value next = member_next(record);
    link_in_front(&buckets[member_hash(member_key(record)) & mask], record);
    record = next;
  }
}

// A member table of n buckets, each empty: ending at once in the VM's chain
// end, as every chain does, with its bucket mask noted (engine/object.h).
// May collect.
value make_member_table(VM& vm, int32_t n) {
  value table = make_tuple(vm, &hash_table_dispatch, n);
  object_at<tuple_object>(table)->reserved = n - 1;
  value end = chain_end_of(vm);
  for (value& bucket : std::span(table_buckets(table), size_t(n))) bucket = end;
  return table;
}

// Chain to table: the object and the new record are the two top stack cells.
void convert_to_table(VM& vm) {
  value table = make_member_table(vm, member_table_min_buckets);
  object_object* o = object_of(vm.stack_cell(1));
  value chain = o->members;
  o->members = table;
  o->flags |= object_member_table;
  rehash_chain(chain, table_buckets(table), member_table_min_buckets - 1);
}

// Doubles the table (the object is stack cell 1) unless it is at its limit;
// answers the key's bucket in the table that results.
int32_t grow_table(VM& vm, uint32_t hash) {
  int32_t size = table_size(object_of(vm.stack_cell(1))->members);
  if (size * 2 > member_table_max_buckets) return int32_t(hash & uint32_t(size - 1));
  value table = make_member_table(vm, size * 2);
  object_object* o = object_of(vm.stack_cell(1));
  value* old = table_buckets(o->members);
  for (int32_t i = 0; i < size; ++i) rehash_chain(old[i], table_buckets(table), uint32_t(size * 2 - 1));
  o->members = table;
  return int32_t(hash & uint32_t(size * 2 - 1));
}

// The other key whose members a number key also finds, though it hashes
// apart from it: a stored float answers any number of its value, so an
// integer also finds the float of its value and a float zero the other
// zero. The zero value for every other key (a stored integer answers only
// integers).
value equal_number_twin(value key) {
  if (is_int(key)) return float_value(double(int_of(key)));
  if (is_float(key) && float_of(key) == 0.0) return float_value(-float_of(key));
  return value{};
}

// The first record of the first non-empty bucket from `bucket` on.
value first_record_from(value table, int32_t bucket) {
  value* buckets = table_buckets(table);
  for (int32_t n = table_size(table); bucket < n; ++bucket)
    if (is_member_record(buckets[bucket])) return buckets[bucket];
  return value{};
}

}  // namespace

uint32_t member_hash(value key) {
  if (is_symbol(key)) return symbol_id_of(key);
  if (is_heap_ref(key) || is_object_ref(key)) return is_string(key) ? string_hash(key) : 0;
  const dispatch* d = value_class_of(key);
  return d ? d->hash(key) : 0;
}

bool member_key_matches(value stored, value searched) {
  if (stored == searched) return true;
  if (is_float(stored)) {
    if (is_float(searched)) return float_of(stored) == float_of(searched);
    return is_int(searched) && float_of(stored) == double(int_of(searched));
  }
  return is_heap_ref(stored) && same_value_or_string(stored, searched);
}

value find_member_any_key(value obj, value key, uint32_t* hash, int32_t* bucket) {
  value members = object_of(obj)->members;
  if (!is_member_table(members)) {
    if (bucket) *bucket = -1;
    return find_in_chain(members, key);
  }
  uint32_t h = member_hash(key);
  int32_t b = int32_t(h & uint32_t(table_size(members) - 1));
  if (hash) *hash = h;
  if (bucket) *bucket = b;
  value record = find_in_chain(table_buckets(members)[b], key);
  if (value twin = equal_number_twin(key); !value_is_set(record) && value_is_set(twin))
    record = find_in_chain(table_buckets(members)[member_hash(twin) & uint32_t(table_size(members) - 1)], key);
  return record;
}

value make_property_tuple(VM& vm, value key, value v, int32_t flags) {
  value record = try_allocate_unfilled(vm, member_record_size);
  if (value_is_set(record)) [[likely]]
    return fill_member_record(record, key, v, flags);
  vm.check_stack(2);
  vm.push(key);
  vm.push(v);
  record = allocate_unfilled(vm, member_record_size);
  v = vm.pop();
  key = vm.pop();
  return fill_member_record(record, key, v, flags);
}

void add_member_record(VM& vm, value obj, value key, value v, uint32_t hash, int32_t bucket,
                       int32_t flags) {
  // (Told by the key's bits, which a collection leaves as they are for
  // every key the bit depends on, and by the value's record, which a
  // collection keeps.)
  uint32_t odd = odd_member_bit(key, flags) | (is_accessor_member(v) ? object_odd_members : 0);
  // The key filter (member_key_may_be_own) depends on this note.
  if (record_of(obj) == &object_dispatch) note_member_key(key);
  if (bucket < 0 && object_of(obj)->member_count < member_chain_limit) {
    vm.check_stack(1);
    vm.push(obj);
    value record = make_property_tuple(vm, key, v, flags);
    object_object* o = object_of(vm.pop());
    link_in_front(&o->members, record);
    ++o->member_count;
    o->flags |= odd;
    if (o->flags & object_keys_marked) mark_link_key(vm, member_key(record));
    return;
  }
  vm.check_stack(2);
  vm.push(obj);
  vm.push(make_property_tuple(vm, key, v, flags));
  object_object* o = object_of(vm.stack_cell(1));
  if (bucket < 0) {
    convert_to_table(vm);
    o = object_of(vm.stack_cell(1));
    // A search in chain state reports no hash.
    hash = member_hash(member_key(vm.stack_cell(0)));
    bucket = int32_t(hash & uint32_t(member_table_min_buckets - 1));
    link_in_front(&table_buckets(o->members)[bucket], vm.stack_cell(0));
  } else {
    if (o->member_count >= member_table_load * table_size(o->members)) {
      bucket = grow_table(vm, hash);
      o = object_of(vm.stack_cell(1));
    }
    link_in_front(&table_buckets(o->members)[bucket], vm.stack_cell(0));
  }
  ++o->member_count;
  o->flags |= odd;
  if (o->flags & object_keys_marked) mark_link_key(vm, member_key(vm.stack_cell(0)));
  vm.drop(2);
}

void mark_link_keys(VM& vm, value obj) {
  object_object* o = object_of(obj);
  o->flags |= object_keys_marked;
  if (!is_member_table(o->members)) {
    for (value record = o->members; is_member_record(record); record = member_next(record))
      mark_link_key(vm, member_key(record));
    return;
  }
  value* buckets = table_buckets(o->members);
  for (int32_t i = 0, n = table_size(o->members); i < n; ++i)
    for (value record = buckets[i]; is_member_record(record); record = member_next(record))
      mark_link_key(vm, member_key(record));
}

namespace {

void stamp_chain_proof(VM& vm, value link) {
  if (!is_object_kind_ref(link) || vm.chain_stamp >= VM::chain_stamp_limit) return;
  object_object* o = object_of(link);
  o->flags = (o->flags & ((1u << chain_stamp_shift) - 1)) | (vm.chain_stamp << chain_stamp_shift);
}

}  // namespace

bool prove_chain_leaves_write(VM& vm, value obj, value key) {
  if (!chain_leaves_write_to_object<false>(vm, obj, key)) return false;
  stamp_chain_proof(vm, object_class(obj));
  return true;
}

bool add_member_after_proof(VM& vm, value obj, value key, value v) {
  return prove_chain_leaves_write(vm, obj, key) &&
         link_member_without_collecting(vm, object_of(obj), key, v, 0);
}

bool chain_reaches_no_native(VM& vm, value cls) {
  value link = cls;
  bool plain = true;
  for (int depth = 0; depth < 8 && is_object_kind_ref(link); ++depth) {
    object_object* o = object_of(link);
    if (!(o->flags & object_keys_marked)) mark_link_keys(vm, link);
    if (is_class(link) && class_of(link)->catch_all != undefined_value) plain = false;
    link = o->cls;
  }
  if (is_heap_ref(link) || is_object_ref(link)) return false;
  if (plain) stamp_chain_proof(vm, cls);
  return true;
}

bool object_delete_property(VM& vm, value obj, value key) {
  object_object* o = object_of(obj);
  value* link;
  if (!is_member_table(o->members)) {
    link = find_link(&o->members, key);
  } else {
    value* buckets = table_buckets(o->members);
    int32_t size = table_size(o->members);
    int32_t own = int32_t(member_hash(key) & uint32_t(size - 1));
    link = find_link(&buckets[own], key);
    if (value twin = equal_number_twin(key); !link && value_is_set(twin))
      link = find_link(&buckets[member_hash(twin) & uint32_t(size - 1)], key);
  }
  if (!link) return false;
  if (member_is_constant(*link)) vm.throw_error(error_read_only, key);
  *link = member_next(*link);
  --o->member_count;
  // Caches that hold member records (engine/global_cache.h) stop matching,
  // and so does a member update's note.
  ++vm.global_stamp;
  forget_member_update();
  return true;
}

value object_next(VM& vm, value* position, value obj, int mode) {
  value members = object_of(obj)->members;
  bool table = is_member_table(members);
  value record;
  if (*position == nothing_value) {
    record = table ? first_record_from(members, 0) : members;
  } else if (is_member_record(*position)) {
    record = member_next(*position);
    if (!is_member_record(record) && table) {
      uint32_t mask = uint32_t(table_size(members) - 1);
      int32_t after = int32_t(member_hash(member_key(*position)) & mask) + 1;
      record = first_record_from(members, after);
    }
  }
  if (!is_member_record(record)) {
    *position = undefined_value;
    if (mode == 2) vm.set_result_register(1, nothing_value);
    return nothing_value;
  }
  *position = record;
  if (mode != 2) return member_key(record);
  vm.set_result_register(1, member_key(record));
  return member_value(record);
}

// ---- making objects ---------------------------------------------------------

namespace {

value allocate_class(VM& vm, const dispatch* record, value base, value name) {
  vm.check_stack(2);
  vm.push(base);
  vm.push(name);
  auto* c = object_at<class_object>(vm.allocate(sizeof(class_object)));
  c->record = record;
  c->name = vm.pop();
  c->cls = vm.pop();
  c->flags = class_linked_bit(c->cls);
  c->members = chain_end_of(vm);
  c->catch_all = undefined_value;
  c->enclosing = value_is_set(vm.current_ns) ? vm.current_ns : undefined_value;
  return heap_value(c);
}

// Copies the chain at stack cell 0 into the copy (stack cell 1), into its
// chain (bucket -1) or into one bucket of its table.
void copy_chain(VM& vm, int32_t bucket) {
  while (is_member_record(vm.stack_cell(0))) {
    value from = vm.stack_cell(0);
    // The copy is a plain Object: the key filter (member_key_may_be_own)
    // depends on this note.
    note_member_key(member_key(from));
    value record =
        make_property_tuple(vm, member_key(from), member_value(from), member_flags(from));
    object_object* copy = object_of(vm.stack_cell(1));
    value* cell = bucket < 0 ? &copy->members : &table_buckets(copy->members)[bucket];
    link_in_front(cell, record);
    vm.stack_cell(0) = member_next(vm.stack_cell(0));
  }
}

}  // namespace

value make_object(VM& vm, value cls) {
  value made = try_allocate_unfilled(vm, sizeof(object_object));
  if (!value_is_set(made)) [[unlikely]] {
    vm.check_stack(1);
    vm.push(cls);
    made = vm.allocate(sizeof(object_object));
    cls = vm.pop();
  }
  return fill_new_object(vm, made, cls);
}

value make_class(VM& vm, value base, value name) {
  return allocate_class(vm, &class_dispatch, base, name);
}

value make_namespace(VM& vm, value base, value name) {
  return allocate_class(vm, &namespace_dispatch, base, name);
}

value new_class_or_namespace(VM& vm, value base, value name, bool is_class) {
  if (base == undefined_value) base = vm.global_scope_rec.ns;
  return is_class ? make_class(vm, base, name) : make_namespace(vm, base, name);
}

value clone_object(VM& vm, value obj) {
  vm.check_stack(3);
  vm.push(obj);
  vm.push(make_object(vm, object_class(obj)));
  vm.push(undefined_value);
  value members = object_of(vm.stack_cell(2))->members;
  if (!is_member_table(members)) {
    vm.stack_cell(0) = members;
    copy_chain(vm, -1);
  } else {
    int32_t size = table_size(members);
    value table = make_member_table(vm, size);
    object_of(vm.stack_cell(1))->members = table;
    object_of(vm.stack_cell(1))->flags |= object_member_table;
    for (int32_t i = 0; i < size; ++i) {
      vm.stack_cell(0) = table_buckets(object_of(vm.stack_cell(2))->members)[i];
      copy_chain(vm, i);
    }
  }
  object_of(vm.stack_cell(1))->member_count = object_of(vm.stack_cell(2))->member_count;
  object_of(vm.stack_cell(1))->flags |= object_of(vm.stack_cell(2))->flags & object_odd_members;
  value copy = vm.stack_cell(1);
  vm.drop(3);
  return copy;
}

tool::wstring class_name_of(value obj) {
  if (!is_object_like(obj)) return tool::wstring();
  value cls = object_class(obj);
  if (!is_class(cls) || !is_symbol(class_of(cls)->name)) return tool::wstring();
  return text_of(class_of(cls)->name);
}

}  // namespace nlv
