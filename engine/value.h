// The script value: one 64-bit word that either carries a datum (integer,
// float, symbol) or refers to an object on the collected heap.
//
// The upper 32 bits (the tag word) decide the kind:
//   0x00000000-0x0000FFFF  heap reference; the whole 48-bit address is kept
//                          (user addresses stay below 2^47, so bits 32-47 of
//                          the address still read as a heap-reference tag)
//   0x10000000-0x1FFFFFFF  object reference; address in bits 0-47, sub-index
//                          in bits 48-51
//   0x20000000-0x2FFFFFFF  symbol; low word = 1-based symbol id
//   exactly 0x40000000     integer; low word = int32
//   bit 63 set             float: the double's bits shifted right by one
// The all-zero word means "no value at all" (an empty holder or slot).
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace nlv {

struct dispatch;
class VM;

struct value {
  uint64_t bits = 0;
  friend constexpr bool operator==(value a, value b) { return a.bits == b.bits; }
};

constexpr uint32_t symbol_tag = 0x20000000u;
constexpr uint32_t int_tag = 0x40000000u;
constexpr uint64_t address_mask = 0x0000FFFFFFFFFFFFull;
constexpr unsigned object_ref_shift = 48;

// Symbols 1-19 are seeded in this order by the symbol table, so their ids are
// fixed in every process and in every stored stream.
enum symbol_id : uint32_t {
  sym_nothing = 1,
  sym_undefined,
  sym_null,
  sym_true,
  sym_false,
  sym_prototype,
  sym_toString,
  sym_valueOf,
  sym_this,
  sym_boolean,
  sym_integer,
  sym_float,
  sym_string,
  sym_date,
  sym_array,
  sym_object,
  sym_class,
  sym_symbol,
  sym_function,
};

// ---- makers (pure, never allocate) -------------------------------------

constexpr value make_value(uint32_t tag, uint32_t low) {
  return value{(uint64_t(tag) << 32) | low};
}
constexpr value int_value(int32_t i) { return make_value(int_tag, uint32_t(i)); }
constexpr value int_value_of(int32_t i) { return int_value(i); }
constexpr value float_value_from_bits(uint64_t bits) {
  return value{(bits >> 1) | (uint64_t(1) << 63)};
}
constexpr value float_value(double d) {
  return float_value_from_bits(std::bit_cast<uint64_t>(d));
}
constexpr value symbol_value(uint32_t id) { return make_value(symbol_tag, id); }
constexpr value symbol_of_index(uint32_t id) { return symbol_value(id); }

inline constexpr value nothing_value = symbol_value(sym_nothing);
inline constexpr value undefined_value = symbol_value(sym_undefined);
inline constexpr value null_value = symbol_value(sym_null);
inline constexpr value true_value = symbol_value(sym_true);
inline constexpr value false_value = symbol_value(sym_false);

// True when the flag's low byte is non-zero.
constexpr value bool_value(int flag) {
  return (flag & 0xFF) ? true_value : false_value;
}
inline value heap_value(const void* address) {
  return value{uint64_t(reinterpret_cast<uintptr_t>(address))};
}
inline value object_ref_value(const void* address, unsigned sub_index) {
  return value{uint64_t(reinterpret_cast<uintptr_t>(address)) |
               (uint64_t(0x1000 | (sub_index & 15)) << object_ref_shift)};
}
// Written as two returns, not `?:` over the two objects: that form let the
// compiler pick between their addresses and load through the pick, which
// cost the interpreter's variable stores three instructions each.
constexpr value nothing_to_undefined(value v) {
  if (v == nothing_value) return undefined_value;
  return v;
}
// A word written by itself: neighbouring words written together are
// otherwise paired into one vector store, which takes the values through
// vector registers, and often through memory, first.
inline void store_apart(uint64_t& word, uint64_t bits) { *static_cast<volatile uint64_t*>(&word) = bits; }
inline void store_apart(value& cell, value v) { store_apart(cell.bits, v.bits); }
// The symbol of a NUL-terminated name, interned in the process-wide table.
value symbol_of_name(const char* name);

// ---- readers -------------------------------------------------------------

constexpr uint32_t value_tag(value v) { return uint32_t(v.bits >> 32); }
constexpr uint32_t value_low_word(value v) { return uint32_t(v.bits); }
constexpr int32_t int_of(value v) { return int32_t(uint32_t(v.bits)); }
constexpr uint64_t float_bits_of(value v) { return v.bits << 1; }
constexpr double float_of(value v) { return std::bit_cast<double>(float_bits_of(v)); }
constexpr uint32_t symbol_id_of(value v) { return uint32_t(v.bits); }
constexpr unsigned object_ref_index(value v) {
  return unsigned(v.bits >> object_ref_shift) & 15;
}
// The object address of a heap or object reference (without the sub-index).
template <class T = void>
inline T* ptr_of(value v) {
  return reinterpret_cast<T*>(uintptr_t(v.bits & address_mask));
}

// ---- tests (never allocate, never raise) -----------------------------------

constexpr bool value_is_set(value v) { return v.bits != 0; }
constexpr bool is_int(value v) { return value_tag(v) == int_tag; }
constexpr bool is_float(value v) { return (v.bits >> 63) != 0; }
constexpr bool is_number(value v) { return is_int(v) || is_float(v); }
// Both Floats, in one test of their sign bits together: the quick float
// paths of the interpreter try this before anything else.
constexpr bool both_float(value a, value b) { return int64_t(a.bits & b.bits) < 0; }
constexpr bool is_symbol(value v) { return (value_tag(v) >> 28) == 2; }
// Tag word below 0x10000 and not all zero, in one compare.
constexpr bool is_heap_ref(value v) { return v.bits - 1 < (uint64_t(1) << 48) - 1; }
constexpr bool is_object_ref(value v) { return (value_tag(v) >> 28) == 1; }
constexpr bool is_bool(value v) { return v == true_value || v == false_value; }
constexpr bool is_not_false(value v) { return v != false_value; }
// Undefined, nothing and null: the values that stand for "no datum".
constexpr bool is_undefined_or_null(value v) {
  return v == undefined_value || v == nothing_value || v == null_value;
}

// The value's type record: the object's record for a heap reference, the
// Symbol, Integer or Float record for immediates, the reference table entry
// for an object reference; null for anything else (also the all-zero value).
// The record of a heap reference: the object's first word.
inline const dispatch* heap_record(value v) { return *ptr_of<const dispatch* const>(v); }

// A copy that the compiler must make in a register where it stands, and
// cannot see through: what is read from it there is not folded with, nor
// kept in a register from, what it was made of. The interpreter's loop uses
// it where its register choice would otherwise keep a spare copy or a value
// read far earlier (a member search's key, a loop step's value, a header
// read again on a rare way).
inline value in_register(value v) {
  asm("" : "+r"(v.bits));
  return v;
}
// (Also for pointers and integers: a call's count, which the compiler would
// otherwise copy aside and widen again where two ways join.)
template <class T>
  requires std::is_pointer_v<T> || std::is_integral_v<T>
inline T in_register(T x) {
  asm("" : "+r"(x));
  return x;
}
// value_class_of for every value that is not a heap reference.
const dispatch* value_class_of_other(value v);
inline const dispatch* value_class_of(value v) {
  return is_heap_ref(v) ? heap_record(v) : value_class_of_other(v);
}
inline bool value_is_type(value v, const dispatch* record) {
  return value_class_of(v) == record;
}
// Defined with the record (engine/dispatch.h).
inline bool value_is_kind(value v, const dispatch* record);
const char* value_type_name(value v);
uint32_t value_hash(value v);
bool value_set_property(VM& vm, value obj, value key, value v);

// Identity, or two Strings with the same characters (floats by encoding).
bool same_value_or_string(value a, value b);

// The Integer type's hash, in unsigned 32-bit arithmetic.
uint32_t int_hash(uint32_t x);

// "%d" of the integer into buf; answers buf.
char* format_int(char* buf, unsigned size, int32_t i);
// "%f" with trailing zeros removed down to one digit after the point, or
// ".0" appended when the text has no point. The buffer needs 330 bytes for
// the largest doubles; a shorter one truncates.
char* format_float(char* buf, unsigned size, double d);

}  // namespace nlv
