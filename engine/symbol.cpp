// The process-wide symbol table and its lock, and the conversions between
// names and symbol values.
#include "engine/symbol.h"

#include <cstring>

#include "core/lock.h"
#include "core/symbol_table.h"
#include "core/utf8.h"
#include "engine/heap.h"
#include "engine/objects.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// The numbers of these names are fixed: symbol_id counts them in this order.
constexpr const char* seeded_names[] = {
    "nothing", "undefined", "null",    "true",   "false",  "prototype", "toString",
    "valueOf", "this",      "boolean", "integer", "float", "string",    "date",
    "array",   "object",    "class",   "symbol", "function",
};
static_assert(sizeof(seeded_names) / sizeof(seeded_names[0]) == sym_function);

// Both live until the process ends and are never destroyed, so that a VM or
// a pinned holder torn down by a late static destructor still finds them.
tool::mutex& table_lock() {
  static tool::mutex* lock = new tool::mutex;
  return *lock;
}

// A table missing a seeded name would number every later one wrongly: when
// memory runs out it is dropped, and the next use makes it again.
tool::symbol_table* make_table() {
  auto* table = new tool::symbol_table;
  for (const char* name : seeded_names)
    if (table->intern(name) <= 0) {
      delete table;
      throw not_enough_memory_error{std::strlen(name)};
    }
  return table;
}

}  // namespace

tool::symbol_table& symbol_table() {
  tool::auto_lock guard(table_lock());
  static tool::symbol_table* table = make_table();
  return *table;
}

uint32_t symbol_intern(const char* name) {
  tool::auto_lock guard(table_lock());
  int number = symbol_table().intern(name ? name : "");
  if (number <= 0) throw not_enough_memory_error{std::strlen(name ? name : "")};
  return uint32_t(number);
}

value symbol_value_of(const char* name) { return symbol_value(symbol_intern(name)); }

value VM::symbol(const char* name) { return symbol_value_of(name); }

value symbol_value_of_chars(const char* chars, int length) {
  if (length <= 0) return symbol_value_of(chars);
  // The copy ends at an embedded NUL, so the name does too.
  tool::string name(chars, length);
  return symbol_value_of(name.c_str());
}

value symbol_value_of_wchars(const char16_t* chars, int length) {
  if (!chars) return symbol_value_of("");
  if (length <= 0)
    while (chars[length]) ++length;
  return symbol_value_of(tool::utf8_string(chars, length).c_str());
}

value symbol_value_of_string(value v) {
  if (is_symbol(v)) return v;
  if (!is_string(v)) return symbol_value_of("");
  string_object* s = object_at<string_object>(v);
  return symbol_value_of(tool::utf8_string(string_units(s), s->length).c_str());
}

const char* symbol_name(uint32_t id) {
  if (id == 0) return nullptr;
  tool::auto_lock guard(table_lock());
  return symbol_table().name_of(int(id));
}

tool::string symbol_name_of_id(uint32_t id) { return tool::string(symbol_name(id)); }

tool::string symbol_name_of(value sym) { return symbol_name_of_id(symbol_id_of(sym)); }

const char* symbol_name_chars(value sym) {
  const char* name = symbol_name(symbol_id_of(sym));
  return name ? name : "";
}

int symbol_name_length(value sym) { return int(std::strlen(symbol_name_chars(sym))); }

tool::wstring text_of(value v) {
  if (is_string(v)) {
    string_object* s = object_at<string_object>(v);
    return tool::wstring(string_units(s), s->length);
  }
  if (is_symbol(v)) {
    const char* name = symbol_name_chars(v);
    return tool::utf8_to_wstring(name, int(std::strlen(name)));
  }
  return tool::wstring();
}

}  // namespace nlv
