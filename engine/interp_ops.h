// The opcodes that the dispatch loop runs out of line: each works on the
// VM's registers (stack pointer, instruction pointer, register 0), which the
// loop writes back before and reloads after the call.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/dispatch.h"
#include "engine/function.h"
#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/resolve.h"
#include "engine/string_obj.h"
#include "engine/value_compare.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv::ops {

// ---- quick paths -----------------------------------------------------------
// The common case of GREF, GSET, GETP, SETP, VREF and VSET, decided without
// allocating, calling out or raising, so the dispatch loop may try them
// without writing its registers back. Each answers false, having changed
// nothing, when the case is not the common one; the out-of-line handler
// below then applies the full rules.

// The symbol literal of a GREF or GSET, or the zero value when the index is
// outside the running code (the handler raises for that).
inline value quick_literal(VM& vm, uint32_t index) {
  auto* code = object_at<tuple_object>(vm.current_code);
  return index < uint32_t(code->count) ? tuple_items(code)[index] : value{};
}

// GREF: the name is a plain member of the current namespace.
inline bool quick_get_variable(VM& vm, uint32_t lit, value* out) {
  return read_plain_variable(vm, quick_literal(vm, lit), out);
}

// GSET: the name is a plain, non-constant member of the current namespace.
inline bool quick_set_variable(VM& vm, uint32_t lit, value v) {
  return write_plain_variable(vm, quick_literal(vm, lit), v);
}

// GETP: an object read by the object rules whose member is a plain one.
inline bool quick_get_property(VM& vm, value obj, value key, value* out) {
  return is_heap_ref(obj) && record_of(obj)->get_property == object_get_property &&
         read_plain_member(vm, obj, key, out);
}

// GETP of a key that the Array or String class answers with its built-in
// length getter (engine/vector.h, engine/string_obj.h): the count, read here.
// `length` is decided from the VM's kept records (engine/length_records.h);
// a class whose `length` was deleted or replaced takes the general rules.
inline bool quick_length(VM& vm, value obj, value key, value* out) {
  if (!is_heap_ref(obj)) return false;
  const dispatch* d = record_of(obj);
  const length_records& c = vm.lengths;
  const value* cell;
  value property;
  int32_t count;
  // (Written in this order, the compiler tests an Array's record first.)
  if (d == &moved_vector_dispatch || d == &array_dispatch) {
    cell = c.array_cell, property = c.array_property, count = live_vector(obj)->size;
  } else if (d == &string_dispatch) {
    cell = c.string_cell, property = c.string_property, count = string_length(obj);
  } else {
    return false;
  }
  if (key != c.key || c.stamp != vm.global_stamp) [[unlikely]] {
    if (!is_builtin_length(vm, key, d == &string_dispatch)) return false;
  } else if (*cell != property) {
    return false;
  }
  *out = int_value(count);
  return true;
}

// GETP's quick paths together. A value read by the object rules is no Array
// or String, so the length path is tried only for the others: once the
// member search has begun, neither the object nor the key is needed again,
// and the compiler keeps neither in memory for a later test.
inline bool quick_get_member(VM& vm, value obj, value key, value* out) {
  if (!is_heap_ref(obj)) return false;
  if (record_of(obj)->get_property == object_get_property) return read_plain_member(vm, obj, key, out);
  return quick_length(vm, obj, key, out);
}

// SETP: an object written by the object or class rules that holds the key
// as a plain, non-constant own member.
inline bool quick_set_property(VM& vm, value obj, value key, value v) {
  return is_heap_ref(obj) && writes_by_object_rules(record_of(obj)) && write_plain_member(vm, obj, key, v);
}

// SETP that may end a member update: through the update's noted record while
// the note holds (engine/member_access.h), else as quick_set_property.
inline bool quick_set_noted(VM& vm, value obj, value key, value v) {
  return write_noted_member(obj, key, v) || quick_set_property(vm, obj, key, v);
}

// The live vector of an Array (also of one that has outgrown its cells
// and moved them, until the collector redirects its holders), or null for
// any other value.
// A heap reference's bits are its object's address, non-zero and below
// 2^48: the test of the item paths takes one away and shifts, which needs
// no 64-bit constant in a register as is_heap_ref's compare does.
inline bool is_heap_address(value v) { return (v.bits - 1) >> 48 == 0; }
inline vector_object* heap_vector(value v) { return reinterpret_cast<vector_object*>(uintptr_t(v.bits)); }

inline vector_object* quick_array(value obj) {
  if (!is_heap_address(obj)) return nullptr;
  vector_object* a = heap_vector(obj);
  if (a->record == &array_dispatch) return a;
  return a->record == &moved_vector_dispatch ? live_vector(obj) : nullptr;
}

// The cell number of an Integer index below `size`, or a number not below
// it for any other key: a value with another tag differs from an Integer's
// by at least 2^32 once the Integer tag is taken off, more than any size,
// and a negative Integer turns into a number above 2^31. One compare thus
// tests the tag, the sign and the bound together.
inline uint64_t item_index(value key) { return key.bits - (uint64_t(int_tag) << 32); }

// Whether the key in memory is an Integer, and its low word. Read where it
// lies, the tag word is compared in memory and the low word loaded alone:
// one instruction fewer than item_index's sum of the value in a register (a
// negative Integer's low word is above every size as well).
inline bool int_key_at(const value* key, uint32_t* low) {
  uint32_t tag;
  std::memcpy(&tag, reinterpret_cast<const char*>(key) + 4, sizeof tag);
  std::memcpy(low, key, sizeof *low);
  return tag == int_tag;
}
static_assert(std::endian::native == std::endian::little, "int_key_at reads a value's words apart");

// The item of a vector at an Integer index inside its size.
inline bool quick_vector_item(vector_object* a, value key, value* out) {
  uint64_t i = item_index(key);
  if (i >= uint32_t(a->size)) return false;
  *out = vector_cells(a)[i];
  return true;
}

// The item of a vector at an Integer index in memory inside its size.
inline bool quick_vector_item_at(vector_object* a, const value* key, value* out) {
  uint32_t i;
  if (!int_key_at(key, &i) || i >= uint32_t(a->size)) return false;
  *out = vector_cells(a)[i];
  return true;
}

// VREF: an Integer index inside an Array, the key in a register or in
// memory (a variable's, a literal's).
inline bool quick_get_item(value obj, value key, value* out) {
  vector_object* a = quick_array(obj);
  return a && quick_vector_item(a, key, out);
}
inline bool quick_get_item_at(value obj, const value* key, value* out) {
  vector_object* a = quick_array(obj);
  return a && quick_vector_item_at(a, key, out);
}

// The live vector of the outgrown Array a cell holds, which the cell holds
// from then on. Out of line, so that the dispatch loop's item reads keep
// their registers for the common case: this runs once a holder and growth.
vector_object* redirect_to_live_vector(value* cell);

// quick_array of the Array a variable holds. A variable that still holds an
// outgrown Array's first identity is given the live vector, as the next
// collection would give it: no object is made without a collection that
// could redirect the variable, so the array may be read through the
// forwarding on every turn of a loop until then.
inline vector_object* quick_array_in(value* cell) {
  value obj = *cell;
  if (!is_heap_address(obj)) return nullptr;
  vector_object* a = heap_vector(obj);
  if (a->record == &array_dispatch) return a;
  return a->record == &moved_vector_dispatch ? redirect_to_live_vector(cell) : nullptr;
}

// The cell of the item a VREF of an Array held in a variable reads
// (quick_array_in), or null: the caller tests the item's tag where it lies
// and loads only the words it uses, as for a variable.
inline const value* quick_item_cell_in(value* cell, value key) {
  vector_object* a = quick_array_in(cell);
  if (!a) return nullptr;
  uint64_t i = item_index(key);
  if (i >= uint32_t(a->size)) return nullptr;
  return &vector_cells(a)[i];
}
// The item itself (a VREF of an Array held in a variable).
inline bool quick_get_item_in(value* cell, value key, value* out) {
  const value* item = quick_item_cell_in(cell, key);
  if (item) *out = *item;
  return item != nullptr;
}

// VSET: an Integer index inside an Array, of a value that is stored as it
// is (the full rules store undefined for nothing); the key is read where it
// lies (int_key_at).
inline bool quick_set_item_at(value obj, const value* key, value v) {
  vector_object* a = quick_array(obj);
  uint32_t i;
  if (!a || !int_key_at(key, &i) || i >= uint32_t(a->size) || v == nothing_value) return false;
  vector_cells(a)[i] = v;
  return true;
}
inline bool quick_set_item(value obj, value key, value v) { return quick_set_item_at(obj, &key, v); }
// The same with the key in a register (the index a fused item write keeps
// in acc), told by one compare (item_index).
inline bool quick_set_item_held(value obj, value key, value v) {
  vector_object* a = quick_array(obj);
  if (!a) return false;
  uint64_t i = item_index(key);
  if (i >= uint32_t(a->size) || v == nothing_value) return false;
  vector_cells(a)[i] = v;
  return true;
}

// EQ and NE: 1 or 0 when decided without calls, -1 for the full rules
// (VM::loose_equal). Besides identity and two Integers, a comparison with
// undefined or null is decided when the other side is undefined, null,
// another symbol that is no boolean, or a heap object that is no String:
// only numbers, booleans and Strings convert before comparing; an Integer
// against either is equal when it is 0. A String against a String or a
// Symbol compares texts (engine/value_compare.h); two other heap objects
// are decided too.
inline bool is_empty_value(value v) { return v == undefined_value || v == null_value; }
inline int quick_equal(value a, value b) {
  if (a == b) return 1;
  if (is_int(a) && is_int(b)) return 0;
  if (is_empty_value(b)) std::swap(a, b);
  if (!is_empty_value(a)) {
    if (is_string(a)) return quick_string_equal(a, b);
    if (is_string(b)) return quick_string_equal(b, a);
    // Two other heap objects are equal only when they are one (tested
    // above), unless both are Arrays, which compare their elements.
    if (is_heap_ref(a) && is_heap_ref(b) && !(is_array(a) && is_array(b))) return 0;
    return -1;
  }
  if (is_empty_value(b)) return 1;
  // An Integer against undefined or null compares with the 0 they convert to.
  if (is_int(b)) return int_of(b) == 0;
  if (is_symbol(b) && !is_bool(b)) return 0;
  if (is_heap_ref(b)) return heap_record(b) == &string_dispatch ? quick_string_symbol_equal(b, a) : 0;
  return -1;
}

// quick_equal with undefined or null on one side (the two compare alike
// with every value): decided for those two, Integers, the other symbols
// that are no booleans and the heap objects that are no Strings. Heap
// objects are told first: they are what such tests meet most (the end of
// a chain of objects is the one null).
inline int quick_equal_empty(value v) {
  if (is_heap_ref(v)) return heap_record(v) == &string_dispatch ? -1 : 0;
  if (is_empty_value(v)) return 1;
  if (is_int(v)) return int_of(v) == 0;
  return is_symbol(v) && !is_bool(v) ? 0 : -1;
}

// ---- out-of-line handlers --------------------------------------------------

value literal(VM& vm, uint32_t index);

void get_variable(VM& vm, uint32_t lit);
void set_variable(VM& vm, uint32_t lit, bool create);
void define_constant(VM& vm, uint32_t lit);
void define_variable(VM& vm, uint32_t lit);
void delete_variable(VM& vm, uint32_t lit);

void get_property(VM& vm);
void set_property(VM& vm);
// SETP once its quick path (quick_set_property) has failed for the operands
// on the stack, which the quick add of a member relies on: the record's hook
// decides.
void set_property_by_hook(VM& vm);
// The new own member that set_property_by_hook would add to a plain Object
// on its quick way, added without it: false, with nothing changed, in every
// other case. Neither calls out, raises nor collects, so the interpreter
// calls it without leaving its frame.
bool add_new_member(VM& vm, value obj, value key, value v);
// SETP of an Integer to `length` of an Array whose class holds the built-in
// property (set_array_property's common way), when the array keeps its
// vector for it (set_length_in_place): true, or false with nothing changed.
// Neither calls out, raises nor collects, so the interpreter calls it
// without leaving its frame.
bool set_length_quickly(VM& vm, value obj, value key, value v);
void get_item(VM& vm);
void set_item(VM& vm);
void set_own_member(VM& vm);
void delete_member(VM& vm);
void has_member(VM& vm);
void instance_of(VM& vm);

void shift_left(VM& vm);
void new_object(VM& vm, int ctor);
void new_vector(VM& vm);
// NEWVECTOR of `count` values on the stack at `sp` (which stay there) when
// the count is right and the space has room without collecting: the Array,
// else the zero value, having changed nothing, for new_vector. Neither
// calls out, raises nor collects.
value new_vector_quickly(VM& vm, const value* sp, value count);
void new_class(VM& vm, int is_class);
void close(VM& vm, int kind);
void enumerate(VM& vm, int mode);
void output(VM& vm);
void get_range(VM& vm);
void string_cut(VM& vm, int opcode);
void this_function(VM& vm);
void include(VM& vm, bool library);
void like(VM& vm);
void debug(VM& vm, int what);
void assert_value(VM& vm);

// Result registers.
void push_result(VM& vm);
void pop_result(VM& vm);
void compare_results(VM& vm, int opcode, int n);
void stack_results(VM& vm);

// The target offset of the SWITCH at `at`.
uint32_t switch_target(VM& vm, const uint8_t* at);

}  // namespace nlv::ops
