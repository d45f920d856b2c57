// What the engine's test fixtures ask of a VM: text in UTF-8, what a value
// prints, and which error a call raises.
#pragma once

#include <functional>
#include <string>

#include "core/utf8.h"
#include "engine/error.h"
#include "engine/stream.h"
#include "engine/stream_string.h"
#include "engine/struct.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace qvtest {

using namespace nlv;

// UTF-8 of the text, surrogate pairs joined.
inline std::string narrow(const tool::wstring& w) {
  tool::array<char> bytes;
  tool::wchars rest = w.as_slice();
  while (rest.length > 0) tool::utf8_append(tool::utf16_get(rest), bytes);
  return std::string(bytes.head() ? bytes.head() : "", size_t(bytes.size()));
}

// The message field of an Error object, or "" for anything else.
inline std::string error_message_of(value e) {
  if (!is_error(e)) return "";
  return narrow(text_of(structure_field(e, 1)));
}

// What printing the value writes.
inline std::string printed(VM& vm, value v) {
  string_stream out;
  print_value(vm, v, out);
  return narrow(out.text());
}

// The code of the error the call raises (-1 when none), and its message.
inline int raised(VM& vm, const std::function<void()>& call, std::string* message) {
  try {
    call();
  } catch (const error_event& e) {
    if (message) *message = error_message_of(vm.registers[0]);
    return e.code;
  }
  return -1;
}

}  // namespace qvtest
