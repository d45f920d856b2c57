// Reading, writing and defining members of objects, classes and namespaces.
#include "engine/member_access.h"

#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/object.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Answers null for a value that is no heap reference, so the tests below can be given any value.
inline const dispatch* heap_record_of(value v) { return is_heap_ref(v) ? record_of(v) : nullptr; }
inline bool is_native_prop(value v) { return heap_record_of(v) == &native_property_dispatch; }
inline bool is_script_property(value v) {
  const dispatch* d = heap_record_of(v);
  return d && d->base == &property_dispatch;
}

// The catch-all a class link offers, remembered only while none is.
inline void remember_catch_all(value link, value* catch_all) {
  // The first catch-all met on the way up stays, so the class nearest the object wins.
  if (*catch_all == undefined_value && is_class(link)) *catch_all = class_of(link)->catch_all;
}

// After the chain walk of a write: the catch-all takes the write unless it
// answers nothing; otherwise the value becomes an own member. The object,
// key and value are the three top stack cells.
void finish_write(VM& vm, value catch_all) {
  if (is_script_property(catch_all)) {
    value r = call_catch_all(vm, catch_all, vm.stack_cell(2), vm.stack_cell(1), vm.stack_cell(0));
    if (r != nothing_value) return;
  }
  // The catch-all may have collected or added the key itself. Object and key are therefore read
  // again from the rooted cells, and the search is repeated, so that the add cannot make a second
  // record of the key.
  value obj = vm.stack_cell(2), key = vm.stack_cell(1);
  uint32_t hash = 0;
  int32_t bucket = -1;
  value record = find_property(vm, obj, key, &hash, &bucket);
  if (value_is_set(record))
    write_member(vm, record, obj, key, vm.stack_cell(0));
  else
    object_add_member(vm, obj, key, vm.stack_cell(0), hash, bucket, 0);
}

}  // namespace

value read_accessor_member(VM& vm, value m, value receiver, value key) {
  if (is_native_prop(m)) {
    value out;
    if (!call_native_getter(vm, m, receiver, &out)) vm.throw_error(error_write_only, key);
    return out;
  }
  // A script Property serves both directions with one argument: `nothing` marks a read, while
  // write_member_slow passes the new value.
  value arg = nothing_value;
  return call_script(vm, receiver, m, member_holder(receiver, key), 1, &arg);
}

void write_member_slow(VM& vm, value record, value receiver, value key, value v) {
  // Accessors are tested before the constant flag. A Property added by object_define_member
  // carries member_constant, yet a write still calls it instead of raising error_read_only.
  value m = member_value(record);
  if (is_native_prop(m)) {
    if (!call_native_setter(vm, m, receiver, v)) vm.throw_error(error_read_only, key);
  } else if (is_script_property(m)) {
    call_script(vm, receiver, m, member_holder(receiver, key), 1, &v);
  } else if (member_is_constant(record)) {
    vm.throw_error(error_read_only, key);
  } else {
    // The raw store needs a record of the receiver's own. set_missing_member and
    // set_property_via_class keep to this: they pass a class's record just for an accessor or a
    // constant.
    store_member_value(receiver, record, v);
  }
}

value call_catch_all(VM& vm, value catch_all, value receiver, value key, value v) {
  const value args[2] = {key, v};
  return call_script(vm, receiver, catch_all, receiver, 2, args);
}

void set_prototype(VM& vm, value obj, value cls) {
  // Undefined is allowed and leaves the object without a class. The test comes before any store,
  // so a refused value changes nothing.
  if (cls != undefined_value && !is_object(cls))
    vm.throw_error(error_wrong_type_expected, cls, "instance of Object class");
  object_object* o = object_of(obj);
  o->cls = cls;
  // Other records of the object layout keep flags of their own (a
  // Function's entry marks): only Object-kind ones carry the bit.
  if (is_object_kind_ref(obj))
    o->flags = (o->flags & ~object_class_linked) | class_linked_bit(cls);
  // Each change of a class link or a catch-all in these functions is followed by this call; new
  // code that changes either must make it too.
  note_chain_change(vm);
}

bool is_chain_link(value v) {
  return is_object_like(v) || (is_native_object(v) && is_type_record(record_of(v)));
}

value next_chain_link(value link) {
  if (is_object_like(link)) return object_class(link);
  // For a Type object the native data word points to the dispatch record of its native class, and
  // the walk goes on at the class value of that record's native base.
  const auto* d = static_cast<const dispatch*>(native_data_word(link));
  return d && d->native_base ? d->native_base->class_value : value{};
}

value link_after(value link) {
  if (is_chain_link(link)) return next_chain_link(link);
  return is_native_object(link) ? object_class(link) : value{};
}

value member_holder(value lookup, value key) {
  if (!is_symbol(key)) return lookup;
  value link = lookup;
  // The depth limit ends the walk even if the links form a ring.
  for (int depth = 0; depth < max_link_depth && (is_chain_link(link) || is_native_object(link));
       ++depth, link = link_after(link)) {
    if (value_is_set(find_symbol_member(link, key))) return link;
  }
  return lookup;
}

// The full read and write rules, kept apart from the hooks so that the
// common cases the hooks decide inline pay for none of this.
[[gnu::noinline]] bool get_property_by_rules(VM& vm, value obj, value key, value* out) {
  // Decided before any search, so a member stored under this name is not consulted; the answer
  // counts as found even when the object has no class.
  if (key == symbol_value(sym_prototype)) {
    *out = object_class(obj);
    return true;
  }
  value record = find_property(vm, obj, key);
  if (value_is_set(record)) {
    *out = read_member(vm, record, obj, key);
    return true;
  }
  // A real member anywhere up the chain beats a catch-all nearer the object. With obj -> A
  // (catch-all) -> B (holds x), reading x answers B's member, while reading y, which no link
  // holds, calls A's catch-all.
  value catch_all = undefined_value;
  value link = object_class(obj);
  for (int depth = 0; depth < max_link_depth && is_chain_link(link); ++depth) {
    record = find_property(vm, link, key);
    // The member is read with the object as receiver, not the link, so an inherited getter or
    // Property runs with the object as this.
    if (value_is_set(record)) {
      *out = read_member(vm, record, obj, key);
      return true;
    }
    remember_catch_all(link, &catch_all);
    link = next_chain_link(link);
  }
  if (!is_script_property(catch_all)) return false;
  value r = call_catch_all(vm, catch_all, obj, key, nothing_value);
  // `nothing` from the catch-all means the member does not exist; undefined would count as a found
  // value.
  if (r == nothing_value) return false;
  *out = r;
  return true;
}

bool set_missing_member(VM& vm, value obj, value key, value v, uint32_t hash, int32_t bucket);

[[gnu::noinline]] bool set_property_by_rules(VM& vm, value obj, value key, value v) {
  if (key == symbol_value(sym_prototype)) {
    set_prototype(vm, obj, v);
    return true;
  }
  // The failed search leaves the key's hash and bucket here, and set_missing_member adds with them
  // instead of searching again. They hold only while no other code has changed the object's
  // members.
  uint32_t hash = 0;
  int32_t bucket = -1;
  value record = find_property(vm, obj, key, &hash, &bucket);
  if (value_is_set(record)) {
    write_member(vm, record, obj, key, v);
    return true;
  }
  return set_missing_member(vm, obj, key, v, hash, bucket);
}

// The write of a key the object does not hold, whose search reported that
// hash and bucket: a class link's accessor or constant of that name takes
// it, else a catch-all, else it becomes an own member.
bool set_missing_member(VM& vm, value obj, value key, value v, uint32_t hash, int32_t bucket) {
  value record;
  value catch_all = undefined_value;
  value link = object_class(obj);
  for (int depth = 0; depth < max_link_depth && is_chain_link(link); ++depth) {
    record = find_property(vm, link, key);
    if (value_is_set(record)) {
      value m = member_value(record);
      if (is_accessor_member(m) || member_is_constant(record)) {
        write_member(vm, record, obj, key, v);
        return true;
      }
      // A plain class member does not take the write; it ends the walk before this link's own
      // catch-all is remembered. With obj -> B (x and a catch-all), writing x makes an own member
      // that hides B's. With obj -> A (catch-all) -> B (x), A's catch-all is asked first.
      break;
    }
    remember_catch_all(link, &catch_all);
    link = next_chain_link(link);
  }
  // Without a catch-all nothing ran since the search, so its answer still
  // holds and the new member goes straight in.
  if (!is_script_property(catch_all)) {
    object_add_member(vm, obj, key, v, hash, bucket, 0);
    return true;
  }
  // The catch-all may collect, so all three values are rooted first. The push order is what
  // finish_write relies on: object in cell 2, key in cell 1, value in cell 0.
  vm.check_stack(3);
  vm.push(obj);
  vm.push(key);
  vm.push(v);
  finish_write(vm, catch_all);
  vm.drop(3);
  return true;
}

namespace {

// read_plain_member_from for an Object-kind link.
value read_plain_member_from_link(value link, value key) {
  // Running out of steps does not mean the member is missing: the zero value makes
  // read_plain_member answer false, and object_get_property then applies the full rules, which
  // search on up to max_link_depth.
  for (int depth = 0; depth < 8; ++depth) {
    const object_object* o = heap_object_at<object_object>(link);
    if ((o->flags & object_searched_with_care) && !is_plain_member_key(key)) return value{};
    value record = find_symbol_member(o, key);
    value m;
    // An accessor ends the quick search at once. Going on to a higher link would answer a member
    // that this one hides.
    if (value_is_set(record)) return load_plain(record, &m) ? m : value{};
    if (!class_link_is_object_kind(o)) return value{};
    link = o->cls;
  }
  return value{};
}

}  // namespace

value read_plain_member_from(value link, value key) {
  return is_object_kind_ref(link) ? read_plain_member_from_link(link, key) : value{};
}

value read_plain_member_above(const object_object* o, value key) {
  return class_link_is_object_kind(o) ? read_plain_member_from_link(o->cls, key) : value{};
}

bool write_plain_member_with_care(value obj, value key, value v) {
  // For a key the object lacks, store_plain gets the zero value and refuses it, so nothing is
  // added here.
  return is_plain_member_key(key) && store_plain(find_symbol_member(obj, key), v);
}

bool object_get_property(VM& vm, value* objp, value key, value* out) {
  if (read_plain_member(vm, *objp, key, out)) return true;
  return get_property_by_rules(vm, *objp, key, out);
}

bool object_set_property(VM& vm, value obj, value key, value v) {
  if (is_plain_member_key(key)) {
    // One search serves both the store and, when it finds nothing, the add.
    value record = find_symbol_member(obj, key);
    if (store_plain(record, v)) return true;
    // A refused store has two causes. A missing key is added below; a record that was found but is
    // constant or an accessor, or a value that is an accessor, falls through to the full rules.
    if (!value_is_set(record)) {
      int32_t bucket = symbol_member_bucket(obj, key);
      // Adding directly is right only when no class link has a claim on the key. Otherwise
      // set_missing_member walks the chain, and may still add the member using this bucket.
      if (chain_leaves_write_to_object(vm, obj, key)) [[likely]] {
        object_add_member(vm, obj, key, v, symbol_id_of(key), bucket, 0);
        return true;
      }
      return set_missing_member(vm, obj, key, v, member_hash(key), bucket);
    }
  }
  return set_property_by_rules(vm, obj, key, v);
}

bool class_set_property(VM& vm, value obj, value key, value v) {
  // It takes both the undefined key and a Property value; an undefined key with any other value is
  // written as an ordinary member.
  if (key == undefined_value && is_property(v)) {
    class_of(obj)->catch_all = v;
    note_chain_change(vm);
    return true;
  }
  return object_set_property(vm, obj, key, v);
}

value object_get_item(VM& vm, value obj, value key) {
  if (key == symbol_value(sym_prototype)) return object_class(obj);
  value record = find_property(vm, obj, key);
  // A missing key answers undefined, the same as a member that holds undefined.
  return value_is_set(record) ? member_value(record) : undefined_value;
}

void object_set_item(VM& vm, value obj, value key, value v) { object_set_property(vm, obj, key, v); }

void class_set_item(VM& vm, value obj, value key, value v) { class_set_property(vm, obj, key, v); }

bool object_define_member(VM& vm, value obj, value key, value v) {
  uint32_t hash = 0;
  int32_t bucket = -1;
  // Own members alone are searched, so a class may define a name that its base class also defines.
  if (value_is_set(find_property(vm, obj, key, &hash, &bucket))) vm.throw_already_defined(key);
  object_add_member(vm, obj, key, v, hash, bucket, member_constant);
  return true;
}

bool class_define_member(VM& vm, value obj, value key, value v) {
  // A second definition replaces the earlier catch-all without the already-defined error that
  // named members raise.
  if (key == undefined_value && is_property(v)) {
    class_of(obj)->catch_all = v;
    note_chain_change(vm);
    return true;
  }
  return object_define_member(vm, obj, key, v);
}

bool object_set_own_member(VM& vm, value obj, value key, value v) {
  if (key == symbol_value(sym_prototype)) {
    set_prototype(vm, obj, v);
    return true;
  }
  value record = find_property(vm, obj, key);
  // An own record is overwritten without calling a Property stored in it. A missing key goes
  // through the hook instead, where object_set_item, for one, lets a class's accessor or constant
  // claim it.
  if (value_is_set(record))
    store_member_value(obj, record, v);
  else
    record_of(obj)->set_item(vm, obj, key, v);
  return true;
}

bool get_property(VM& vm, value obj, value key, value* out) {
  const dispatch* d = value_class_of(obj);
  if (!d) return false;
  // The hook receives the address of this function's own copy, so a caller does not see the
  // object's new place here if a collection moves it.
  return d->get_property(vm, &obj, key, out);
}

// The class may be a Class or a Type object (a native object).
bool get_property_via_class(VM& vm, value receiver, value cls, value key, value* out) {
  if (!is_object_like(cls) && !is_native_object(cls)) return false;
  value record = find_property(vm, cls, key);
  if (!value_is_set(record)) return false;
  *out = read_member(vm, record, receiver, key);
  return true;
}

bool set_property_via_class(VM& vm, value receiver, value cls, value key, value v) {
  if (!is_object_like(cls) && !is_native_object(cls)) return false;
  value record = find_property(vm, cls, key);
  if (!value_is_set(record)) return false;
  value m = member_value(record);
  // The receiver gets no own member here, so a plain or constant class member answers false and
  // the class stays unchanged.
  if (!is_accessor_member(m)) return false;
  write_member(vm, record, receiver, key, v);
  return true;
}

}  // namespace nlv
