// A VM that runs assembled code, with its output and error streams kept in
// memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/resolve.h"
#include "engine/stream.h"
#include "engine/struct.h"
#include "engine/symbol.h"
#include "engine/tuple.h"
#include "engine/vm.h"
#include "tests/engine/asm.h"

namespace qvtest {

// The bytecode of loaded code as it runs (with the loader's fused forms).
inline std::vector<uint8_t> loaded_bytes(nlv::value code) {
  nlv::value b = nlv::tuple_get(code, nlv::code_bytecode);
  return {nlv::bytes_data(b), nlv::bytes_data(b) + nlv::bytes_length(b)};
}

inline std::string narrow(const tool::wstring& w) {
  tool::array<char> bytes;
  tool::wchars rest = w.as_slice();
  while (rest.length > 0) tool::utf8_append(tool::utf16_get(rest), bytes);
  return std::string(bytes.head() ? bytes.head() : "", size_t(bytes.size()));
}

class InterpTest : public ::testing::Test {
 protected:
  InterpTest() : vm(std::make_unique<nlv::VM>(nlv::vm_allow_all, 256 * 1024, 256 * 1024, 16384)) {
    vm->output = &out;
    vm->error = &errors;
  }
  ~InterpTest() override {
    vm->output = nullptr;
    vm->error = nullptr;
  }

  nlv::value sym(const char* name) { return nlv::symbol_value_of(name); }

  // A new variable of the global scope.
  void define_global(const char* name, nlv::value v) {
    nlv::scope_set_variable(vm->global_scope(), sym(name), v, true);
  }
  nlv::value global(const char* name) {
    nlv::value v;
    return nlv::get_variable(*vm, sym(name), &v) ? v : nlv::value{};
  }

  // A Function over the assembled code, capturing no environment.
  nlv::value function_of(const assembler& a, const std::string& name = "") {
    nlv::value code = a.build(*vm, name);
    return nlv::make_function(*vm, code, nlv::undefined_value, vm->global_scope_rec.ns,
                              vm->current_namespace());
  }

  // Runs the body as a function without parameters called from native code.
  nlv::value run(const std::string& body) { return run(assembler("AFRAME 2 0\n" + body)); }
  nlv::value run(const assembler& a) {
    nlv::value fn = function_of(a, "main");
    return vm->call_with_argv(nlv::null_value, fn, 0, nullptr);
  }

  // The code of the error the body raises (-1 when none) and its message.
  int raised(const std::string& body, std::string* message = nullptr) {
    return raised(assembler("AFRAME 2 0\n" + body), message);
  }
  int raised(const assembler& a, std::string* message = nullptr) {
    try {
      run(a);
    } catch (const nlv::error_event& e) {
      if (message) *message = message_of(vm->registers[0]);
      return e.code;
    }
    return -1;
  }

  // What the code answers, printed, or "error CODE MESSAGE" for the error it
  // raises.
  std::string outcome(const assembler& a) {
    try {
      return printed(run(a));
    } catch (const nlv::error_event& e) {
      return "error " + std::to_string(e.code) + " " + message_of(vm->registers[0]);
    }
  }

  // `fused`, whose loaded code holds `head`, answers as `plain` (the same
  // code kept unfused) does, which is `expected`, or an error when that is
  // null.
  void expect_fused_as_plain(const assembler& fused, const assembler& plain, uint8_t head, const char* expected) {
    std::vector<uint8_t> loaded = loaded_bytes(fused.build(*vm));
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), head), loaded.end());
    std::string unfused = outcome(plain);
    EXPECT_EQ(outcome(fused), unfused);
    if (expected) {
      EXPECT_EQ(unfused, expected);
    } else {
      EXPECT_EQ(unfused.rfind("error ", 0), 0u) << unfused;
    }
  }

  static std::string message_of(nlv::value e) {
    if (!nlv::is_error(e)) return "";
    return narrow(nlv::text_of(nlv::structure_field(e, 1)));
  }
  static std::string trace_of(nlv::value e) {
    if (!nlv::is_error(e)) return "";
    return narrow(nlv::text_of(nlv::structure_field(e, 2)));
  }

  std::string printed(nlv::value v) {
    nlv::string_stream s;
    nlv::print_value(*vm, v, s);
    return narrow(s.text());
  }
  std::string output() { return narrow(out.text()); }

  nlv::string_stream out;
  nlv::string_stream errors;
  std::unique_ptr<nlv::VM> vm;
};

}  // namespace qvtest
