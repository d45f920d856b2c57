#pragma once
// Character entity references of markup text: "&name;" and "&#number;".
#include <cstdint>

namespace tool {

struct html_entity_entry {
  const char* name;
  uint16_t code;
};

// The entry of an entity name (case-sensitive), or null.
const html_entity_entry* html_entity(const char* name, int n);

// The character of the text between '&' and ';': a name, "#" and a decimal
// number, or "#x" and a hexadecimal one. 0 when it cannot be decoded, '?'
// for text shorter than two bytes.
char16_t html_char_ref(const char* text, int n);

namespace markup {

// Decodes the reference whose name starts at first (just after the '&') and
// ends with a ';' before last. Returns the character and sets out past the
// ';'; returns 0 and leaves out alone when no ';' follows within 16 units.
char16_t parse_entity(const char16_t* first, const char16_t* last, const char16_t*& out);

}  // namespace markup
}  // namespace tool
