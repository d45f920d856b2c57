// A small VM for the engine's tests, with its error stream kept in memory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/utf8.h"
#include "tests/engine/probe.h"
#include "engine/error.h"
#include "engine/stream.h"
#include "engine/stream_string.h"
#include "engine/struct.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace qvtest {

using namespace nlv;

class engine_test : public ::testing::Test {
 protected:
  engine_test() : vm(std::make_unique<VM>(vm_allow_all, 64 * 1024, 64 * 1024, 4096)) {
    vm->error = &errors;
  }
  ~engine_test() override { vm->error = nullptr; }

  value sym(const char* name) { return symbol_value_of(name); }

  // What printing the value writes.
  std::string printed(value v) { return qvtest::printed(*vm, v); }

  // The code of the error the call raises (-1 when none), and its message.
  int raised(const std::function<void()>& call, std::string* message = nullptr) {
    return qvtest::raised(*vm, call, message);
  }


  string_stream errors;
  std::unique_ptr<VM> vm;
};

}  // namespace qvtest
