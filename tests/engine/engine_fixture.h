// A small VM for the engine's tests, with its error stream kept in memory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/utf8.h"
#include "engine/error.h"
#include "engine/stream.h"
#include "engine/stream_string.h"
#include "engine/struct.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace nlv::test {

// UTF-8 of the text, surrogate pairs joined.
inline std::string narrow(const tool::wstring& w) {
  tool::array<char> bytes;
  tool::wchars rest = w.as_slice();
  while (rest.length > 0) tool::utf8_append(tool::utf16_get(rest), bytes);
  return std::string(bytes.head() ? bytes.head() : "", size_t(bytes.size()));
}

class engine_test : public ::testing::Test {
 protected:
  engine_test() : vm(std::make_unique<VM>(vm_allow_all, 64 * 1024, 64 * 1024, 4096)) {
    vm->error = &errors;
  }
  ~engine_test() override { vm->error = nullptr; }

  value sym(const char* name) { return symbol_value_of(name); }

  // What printing the value writes.
  std::string printed(value v) {
    string_stream out;
    print_value(*vm, v, out);
    return narrow(out.text());
  }

  // The code of the error the call raises (-1 when none), and its message.
  int raised(const std::function<void()>& call, std::string* message = nullptr) {
    try {
      call();
    } catch (const error_event& e) {
      if (message) *message = error_message_of(vm->registers[0]);
      return e.code;
    }
    return -1;
  }

  // The message field of an Error object, or "" for anything else.
  static std::string error_message_of(value e) {
    if (!is_error(e)) return "";
    return narrow(text_of(structure_field(e, 1)));
  }

  string_stream errors;
  std::unique_ptr<VM> vm;
};

}  // namespace nlv::test
