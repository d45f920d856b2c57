// The member records of the Array and String classes' `length`, kept per VM
// so that the dispatch loop answers a.length and s.length without searching
// the class (ops::quick_length). They hold while the VM's global_stamp is the
// one they were found under: a collection moves records and a deletion
// unlinks one, and both bump the stamp. Adding a member never puts a second
// record of the same key into a class, and the record's value is compared
// with the built-in property at every use, so a script that assigns or
// redefines `length` is seen at once.
#pragma once

#include <cstdint>

#include "engine/value.h"

namespace nlv {

// The cell a class without the built-in `length` is read at: it holds no
// value, which no property equals.
inline constexpr value no_length_cell{};

struct length_records {
  uint64_t stamp = ~uint64_t(0);  // none found yet
  value key;                     // the symbol `length`
  // The value cell of each class's record while the record holds the
  // built-in property, and that property (the cell's value then); when the
  // class holds anything else, no_length_cell and undefined. Every use
  // compares the two, so a record the class still holds but whose value
  // changed reads as not built in.
  const value* array_cell = &no_length_cell;
  value array_property = undefined_value;
  const value* string_cell = &no_length_cell;
  value string_property = undefined_value;
};

// Whether `key` read from an Array (or a String, with `string`) answers the
// built-in length: quick_length's way when the records are out of date or the
// key is not `length` (another name may hold the same property). Finds the
// records again first when the stamp has moved on. Never allocates or raises.
bool is_builtin_length(VM& vm, value key, bool string);

}  // namespace nlv
