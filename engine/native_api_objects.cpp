// The native API's slots about classes, objects, arrays and enumeration.
#include "engine/error.h"
#include "engine/function.h"
#include "engine/heap.h"
#include "engine/member_access.h"
#include "engine/native_api_slots.h"
#include "engine/native_guard.h"
#include "engine/native_class.h"
#include "engine/object.h"
#include "engine/bytes.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nolvek {

namespace {

constexpr nlv::value v_of(value_t v) { return nlv::value{v}; }

// The records of the published header and of the engine agree field by
// field, so a plug-in's tables are the engine's entries.
static_assert(sizeof(nolvek_method_def) == sizeof(nlv::native_method));
static_assert(offsetof(nolvek_method_def, name) == offsetof(nlv::native_method, name));
static_assert(offsetof(nolvek_method_def, handler) == offsetof(nlv::native_method, handler));
static_assert(offsetof(nolvek_method_def, user_data) == offsetof(nlv::native_method, user_data));
static_assert(sizeof(nolvek_prop_def) == sizeof(nlv::native_property));
static_assert(offsetof(nolvek_prop_def, getter) == offsetof(nlv::native_property, getter));
static_assert(offsetof(nolvek_prop_def, setter) == offsetof(nlv::native_property, setter));
static_assert(offsetof(nolvek_prop_def, user_data) == offsetof(nlv::native_property, user_data));
static_assert(sizeof(nlv::value) == sizeof(nolvek_value));

// The hooks a definition brings, kept behind its record. The engine calls
// them through the trampolines below, which give each the published types
// and raise the message a hook recorded (slot 58) once it returns, as a
// native method's is raised.
struct api_hooks {
  nolvek_get_item_fn get_item;
  nolvek_set_item_fn set_item;
  nolvek_finalizer_fn finalizer;
  nolvek_iterator_fn iterator;
  nolvek_move_fn move_notification;
  const void* key;
};

api_hooks& hooks_of(const nlv::dispatch* record) {
  return *reinterpret_cast<api_hooks*>(const_cast<nlv::dispatch*>(record) + 1);
}

nlv::value api_get_item(nlv::VM& vm, nlv::value obj, nlv::value key) {
  nlv::value r{nlv::guarded(vm, [&] { return hooks_of(nlv::record_of(obj)).get_item(&vm, obj.bits, key.bits); })};
  nlv::raise_native_error_if_any(vm);
  return r;
}

void api_set_item(nlv::VM& vm, nlv::value obj, nlv::value key, nlv::value v) {
  nlv::guarded(vm, [&] { hooks_of(nlv::record_of(obj)).set_item(&vm, obj.bits, key.bits, v.bits); });
  nlv::raise_native_error_if_any(vm);
}

nlv::value api_next(nlv::VM& vm, nlv::value* position, nlv::value collection, int mode) {
  nolvek_value at = position->bits;
  nlv::value r{nlv::guarded(vm, [&] { return hooks_of(nlv::record_of(collection)).iterator(&vm, &at, collection.bits, mode); })};
  *position = nlv::value{at};
  nlv::raise_native_error_if_any(vm);
  return r;
}

// A finalizer is told, never asked: what it records is dropped.
void api_finalizer(nlv::VM& vm, nlv::value obj) {
  hooks_of(nlv::record_of(obj)).finalizer(&vm, obj.bits);
  vm.native_error.clear();
}

nlv::value api_gc_move(nlv::VM& vm, nlv::value v) {
  const nlv::dispatch* d = nlv::record_of(v);
  void* word = nlv::native_data_word(v);
  nlv::value moved = nlv::default_copy(vm, v);
  if (moved != v) hooks_of(d).move_notification(word, moved.bits);
  return moved;
}

// The new-instance hook of every record the API defines, by which such a
// record is told from the others (only those carry api_hooks behind them).
nlv::value api_new_instance(nlv::VM& vm, nlv::value cls) { return nlv::native_new_instance(vm, cls); }

nlv::dispatch* define_in_current_namespace(nlv::VM& vm, const nolvek_class_def* def,
                                           const nlv::dispatch* base) {
  return nlv::define_native_class(vm.global_scope(), base, def->name,
                                  reinterpret_cast<const nlv::native_method*>(def->methods),
                                  reinterpret_cast<const nlv::native_property*>(def->properties),
                                  nullptr, sizeof(api_hooks));
}

nlv::value constant_value(nlv::VM& vm, const nolvek_const_def& c) {
  switch (c.type) {
    case nolvek_const_float: return nlv::float_value(c.value.f);
    case nolvek_const_string:
      return c.value.s ? nlv::make_string_from_wcs(vm, c.value.s) : nlv::make_string(vm, u"", 0);
    default: return nlv::int_value(c.value.i);
  }
}

// The class value sits in the record, which the collector treats as a root.
void add_api_constants(nlv::VM& vm, nlv::dispatch* record, const nolvek_const_def* constants) {
  for (const nolvek_const_def* c = constants; c && c->name && *c->name; ++c) {
    nlv::value v = constant_value(vm, *c);
    nlv::value name = nlv::symbol_value_of(c->name);
    nlv::value cls = record->class_value;
    nlv::record_of(cls)->define_member(vm, cls, name, v);
  }
}

bool enumerate(nlv::VM& vm, value_t* coll, value_t* pos, int mode, value_t* out, value_t* key) {
  if (!coll || !pos) return false;
  nlv::value collection = v_of(*coll);
  const nlv::dispatch* d = nlv::value_class_of(collection);
  if (!d || !d->next) {
    if (!nlv::value_is_set(collection) || nlv::is_undefined_or_null(collection)) return false;
    vm.throw_error(nlv::error_not_supported, collection, "enumeration");
  }
  nlv::value position = *pos == 0 ? nlv::nothing_value : v_of(*pos);
  nlv::value r = d->next(vm, &position, collection, mode);
  *pos = position.bits;
  if (r == nlv::nothing_value) return false;
  if (out) *out = r.bits;
  if (key) *key = vm.registers[1].bits;
  return true;
}

bool is_live_array(value_t v) { return nlv::is_array(v_of(v)); }

}  // namespace

value_t define_class(nolvek_vm* vm, const nolvek_class_def* def, value_t ns) {
  if (!def || !def->name) return 0;
  const nlv::dispatch* base = def->base_class ? nlv::type_object_record(*vm, v_of(def->base_class)) : nullptr;
  nlv::dispatch* record;
  if (ns) {
    nlv::namespace_guard guard(*vm, v_of(ns));
    record = define_in_current_namespace(*vm, def, base);
  } else {
    record = define_in_current_namespace(*vm, def, base);
  }
  // A plug-in's entry cannot answer a failure: a class that is not there is the error.
  if (!record) vm->throw_out_of_memory();
  api_hooks& hooks = hooks_of(record);
  hooks = {def->get_item, def->set_item, def->finalizer, def->iterator, def->move_notification, def->key};
  record->new_instance = api_new_instance;
  if (hooks.get_item) record->get_item = api_get_item;
  if (hooks.set_item) record->set_item = api_set_item;
  if (hooks.finalizer) record->finalizer = api_finalizer;
  if (hooks.iterator) record->next = api_next;
  if (hooks.move_notification) record->copy = api_gc_move;
  add_api_constants(*vm, record, def->constants);
  return record->class_value.bits;
}

value_t create_object(nolvek_vm* vm, value_t cls) {
  if (cls == 0) return nlv::make_object(*vm, vm->object_class).bits;
  const nlv::dispatch* d = nlv::type_object_record(*vm, v_of(cls));
  if (d) return d->new_instance(*vm, v_of(cls)).bits;
  // A script class derived from a native class: a static factory called on
  // it answers an instance of it.
  nlv::value derived = nlv::is_class(v_of(cls)) ? nlv::new_derived_instance(*vm, v_of(cls)) : nlv::value{};
  return nlv::value_is_set(derived) ? derived.bits : nlv::null_value.bits;
}

bool set_prop(nolvek_vm* vm, value_t obj, value_t key, value_t v) {
  const nlv::dispatch* d = nlv::value_class_of(v_of(obj));
  return d && d->set_property(*vm, v_of(obj), v_of(key), v_of(v));
}

value_t get_prop(nolvek_vm* vm, value_t obj, value_t key) {
  nlv::value out;
  if (!nlv::get_property(*vm, v_of(obj), v_of(key), &out)) return nlv::undefined_value.bits;
  return out.bits;
}

// The object and the position ride on the VM stack, so that a callback that
// allocates cannot strand them.
bool for_each_prop(nolvek_vm* vm, value_t obj, nolvek_prop_callback callback, void* tag) {
  nlv::value o = v_of(obj);
  if (!callback || !(nlv::is_object_like(o) || nlv::is_native_object(o))) return false;
  vm->check_stack(2);
  vm->push(o);
  vm->push(nlv::nothing_value);
  for (;;) {
    nlv::value v = nlv::object_next(*vm, &vm->stack_cell(0), vm->stack_cell(1), 2);
    if (v == nlv::nothing_value) break;
    if (!callback(vm, vm->registers[1].bits, v.bits, tag)) break;
  }
  vm->drop(2);
  return true;
}

void* get_instance_data(value_t obj) { return nlv::native_data_word(v_of(obj)); }

// A `Type` object's word is the record it stands for: it is never replaced.
void set_instance_data(value_t obj, void* data) {
  nlv::value o = v_of(obj);
  if (!nlv::is_native_object(o)) return;
  if (nlv::is_type_record(nlv::record_of(o))) return;
  nlv::set_native_data_word(o, data);
}

value_t create_array(nolvek_vm* vm, uint32_t n) {
  if (n > uint32_t(INT32_MAX)) vm->throw_out_of_memory();
  return nlv::make_array(*vm, int32_t(n)).bits;
}

bool set_elem(nolvek_vm* vm, value_t arr, uint32_t i, value_t v) {
  if (!is_live_array(arr) || i >= uint32_t(nlv::array_size(*vm, v_of(arr)))) return false;
  nlv::array_set(*vm, v_of(arr), int32_t(i), nlv::nothing_to_undefined(v_of(v)));
  return true;
}

value_t get_elem(nolvek_vm* vm, value_t arr, uint32_t i) {
  if (!is_live_array(arr) || i >= uint32_t(nlv::array_size(*vm, v_of(arr))))
    return nlv::nothing_value.bits;
  return nlv::array_get(*vm, v_of(arr), int32_t(i)).bits;
}

value_t set_array_size(nolvek_vm* vm, value_t arr, uint32_t n) {
  if (!is_live_array(arr)) return nlv::nothing_value.bits;
  if (n > uint32_t(INT32_MAX)) vm->throw_out_of_memory();
  return nlv::array_resize(*vm, v_of(arr), int32_t(n)).bits;
}

uint32_t get_array_size(nolvek_vm* vm, value_t arr) {
  return is_live_array(arr) ? uint32_t(nlv::array_size(*vm, v_of(arr))) : 0;
}

uint32_t get_length(nolvek_vm* vm, value_t v) {
  nlv::value x = v_of(v);
  if (nlv::is_array(x)) return uint32_t(nlv::array_size(*vm, x));
  if (nlv::is_bytes(x)) return uint32_t(nlv::bytes_length(x));
  if (nlv::is_object_like(x) || nlv::is_native_object(x)) return uint32_t(nlv::object_member_count(x));
  return 0;
}

bool get_next(nolvek_vm* vm, value_t* coll, value_t* pos, value_t* elem) {
  return enumerate(*vm, coll, pos, 1, elem, nullptr);
}

bool get_next_key_value(nolvek_vm* vm, value_t* coll, value_t* pos, value_t* key, value_t* val) {
  return enumerate(*vm, coll, pos, 2, val, key);
}

}  // namespace nolvek

namespace nlv {

const void* api_class_key(const dispatch* d) {
  return d && d->new_instance == nolvek::api_new_instance ? nolvek::hooks_of(d).key : nullptr;
}

}  // namespace nlv
