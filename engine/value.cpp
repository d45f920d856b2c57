// Value-level lookups: the type record of a value and the tests built on it.
#include "engine/value.h"

#include <charconv>
#include <cstring>

#include "engine/dispatch.h"
#include "engine/symbol.h"

namespace nlv {

// Finds the dispatch record of a value and routes hashing and property writes through its hooks. A
// value without a record gets hash 0 or a failed write instead of a call through null. Separate
// helpers mix integer hashes and format numbers into the caller's buffer.
const dispatch* value_class_of_other(value v) {
  if (is_symbol(v)) return &symbol_dispatch;
  if (is_int(v)) return &integer_dispatch;
  if (is_float(v)) return &float_dispatch;
  if (is_object_ref(v)) {
    // The address mask drops the sub-index, so this reads the containing object's record; the
    // sub-index, 0 to 15, then selects the table entry.
    const dispatch* const* table = heap_record(v)->reference_table;
    return table ? table[object_ref_index(v)] : nullptr;
  }
  return nullptr;
}

const char* value_type_name(value v) {
  const dispatch* d = value_class_of(v);
  return d ? d->name : "";
}

uint32_t value_hash(value v) {
  const dispatch* d = value_class_of(v);
  return d ? d->hash(v) : 0;
}

bool value_set_property(VM& vm, value obj, value key, value v) {
  const dispatch* d = value_class_of(obj);
  return d && d->set_property(vm, obj, key, v);
}

value symbol_of_name(const char* name) { return symbol_value_of(name); }

uint32_t int_hash(uint32_t x) {
  x += ~(x << 16);
  x ^= x >> 5;
  x += x << 3;
  x ^= x >> 13;
  x += ~(x << 9);
  x ^= x >> 17;
  return x;
}

char* format_int(char* buf, unsigned size, int32_t i) {
  if (size == 0) return buf;
  // One byte is held back for the terminator; digits that do not fit leave an empty text.
  auto [end, ec] = std::to_chars(buf, buf + size - 1, i);
  *(ec == std::errc() ? end : buf) = 0;
  return buf;
}

char* format_float(char* buf, unsigned size, double d) {
  if (size == 0) return buf;
  auto [end, ec] = std::to_chars(buf, buf + size - 1, d, std::chars_format::fixed, 6);
  if (ec != std::errc()) end = buf;
  *end = 0;
  char* point = std::strchr(buf, '.');
  // 2.500000 becomes 2.5, while 3.000000 stops at 3.0.
  if (point) {
    while (end - 1 > point + 1 && end[-1] == '0') *--end = 0;
  } else if (end + 2 < buf + size) {
    // Infinity prints without a point, so inf becomes inf.0; the third byte copied is the
    // terminator.
    std::memcpy(end, ".0", 3);
  }
  return buf;
}

}  // namespace nlv
