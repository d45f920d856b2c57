#pragma once
// A small VM for the tests of streams and of what reads them, with its error
// stream kept in memory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/utf8.h"
#include "engine/error.h"
#include "engine/objects.h"
#include "engine/stream.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "tests/engine/probe.h"

namespace qvtest {

using namespace nlv;

class vm_fixture : public ::testing::Test {
 protected:
  vm_fixture() : vm(std::make_unique<VM>(vm_allow_all, 64 * 1024, 64 * 1024, 4096)) {
    vm->error = &errors;
  }
  ~vm_fixture() override { vm->error = nullptr; }

  value sym(const char* name) { return symbol_value_of(name); }

  // The code of the error the call raises (-1 when none), and its message.
  int raised(const std::function<void()>& call, std::string* message = nullptr) {
    try {
      call();
    } catch (const error_event& e) {
      if (message) *message = message_of(vm->registers[0]);
      return e.code;
    }
    return -1;
  }

  // The message field of an Error object, or "" for anything else.
  static std::string message_of(value e) {
    if (!is_error(e)) return "";
    return narrow(text_of(structure_fields(object_at<structure_object>(e))[1]));
  }

  string_stream errors;
  std::unique_ptr<VM> vm;
};

}  // namespace qvtest
