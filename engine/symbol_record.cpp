// The Symbol type record: symbols are immediate values, hashed by their
// number and printed by their name.
#include <cstring>

#include "core/utf8.h"
#include "engine/dispatch.h"
#include "engine/record.h"
#include "engine/stream.h"
#include "engine/symbol.h"

namespace nlv {

namespace {

bool symbol_print(VM&, value v, stream& out, uint8_t) {
  const char* name = symbol_name_chars(v);
  tool::wstring text = tool::utf8_to_wstring(name, int(std::strlen(name)));
  return out.put_chars(text.begin(), text.end());
}

uint32_t symbol_hash(value v) { return symbol_id_of(v); }

}  // namespace

constinit const dispatch symbol_dispatch = [] {
  dispatch d = record_with_defaults("Symbol", &symbol_dispatch, size_of_immediate, default_scan);
  d.get_property = get_property_through_class<&vm_state::symbol_class>;
  d.set_property = set_property_through_class<&vm_state::symbol_class>;
  d.print = symbol_print;
  d.copy = copy_unchanged;
  d.hash = symbol_hash;
  return d;
}();

}  // namespace nlv
