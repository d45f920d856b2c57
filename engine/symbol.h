// The process-wide symbol table: every name the engine handles is interned
// once and stands for itself as a small number in every VM of the process
// and in every stored or compiled stream. The first 19 numbers are fixed
// (see symbol_id in engine/value.h).
#pragma once

#include <cstdint>

#include "core/str.h"
#include "core/wstr.h"
#include "engine/value.h"

namespace tool {
class symbol_table;
}

namespace nlv {

// The table, made (and seeded) on first use. Callers that walk it hold
// symbol_lock().
tool::symbol_table& symbol_table();

// The number of a NUL-terminated 8-bit (UTF-8) name, added when new.
uint32_t symbol_intern(const char* name);
value symbol_value_of(const char* name);
// The first `length` chars (0: up to the NUL); the name ends at an embedded NUL.
value symbol_value_of_chars(const char* chars, int length);
// UTF-16 chars (0: up to the NUL), interned as UTF-8.
value symbol_value_of_wchars(const char16_t* chars, int length);
// The text of a String or the name of a Symbol; any other value gives the
// empty name.
value symbol_value_of_string(value v);

// The stored name, or null for 0 and for numbers beyond the table. Names are
// never removed, so the pointer stays valid for the life of the process.
const char* symbol_name(uint32_t id);
tool::string symbol_name_of_id(uint32_t id);
tool::string symbol_name_of(value sym);
const char* symbol_name_chars(value sym);
int symbol_name_length(value sym);

// A String's characters, a Symbol's name decoded from UTF-8, otherwise empty.
tool::wstring text_of(value v);

}  // namespace nlv
