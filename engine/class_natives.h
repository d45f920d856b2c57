// The native methods of the String and Array classes that sends found
// lately (engine/call.cpp, send_setup), kept per VM by their name's number.
// An entry holds while the VM's global_stamp is the one it was found under:
// a collection moves records and a deletion unlinks one, and both bump it,
// and a class never holds two records of one key. Its record must still
// hold the native it held then, since a script may give the member another
// value; every use compares the two.
#pragma once

#include <cstdint>

#include "engine/value.h"

namespace nlv {

struct dispatch;

struct class_native_entry {
  value name{};                     // the method's name, a symbol
  const dispatch* kind = nullptr;   // the type record of the value sent to
  uint64_t stamp = 0;               // global_stamp when found
  const value* cell = nullptr;      // the value field of the class's record
  value method{};                   // the native the record held
};

struct class_native_cache {
  static constexpr uint32_t slots = 32;
  class_native_entry entries[slots];
  class_native_entry& slot(value name) { return entries[symbol_id_of(name) % slots]; }
};

}  // namespace nlv
