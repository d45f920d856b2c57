// Helpers of the host's tests: a VM that runs script text, a clock the test moves by hand, and a sink that keeps the log.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "core/codepage.h"
#include "core/wstr.h"
#include "engine/error.h"
#include "engine/member_access.h"
#include "engine/stream_string.h"
#include "engine/vm.h"
#include "host/clock.h"

namespace qv_host_test {

// Time moves only when the test (or a sleep) moves it; sleeps are recorded.
class manual_clock final : public Clock {
 public:
  uint64_t now() override { return time; }
  void sleep(int milliseconds) override {
    sleeps.push_back(milliseconds);
    time += uint64_t(milliseconds);
  }
  uint64_t time = 1000000;
  std::vector<int> sleeps;
};

// Runs script text in the VM's global scope; false after a script error,
// whose value stays in register 0.
inline bool run_script(nlv::VM& vm, const char16_t* text) {
  nlv::string_stream source(text, tool::wstring(text).length());
  try {
    vm.compiler_ptr->attach_input(&source);
    nlv::value module = nlv::compile_module(vm.global_scope(), false, 0);
    if (nlv::value_is_set(module)) vm.call_with_argv(nlv::null_value, module, 0, nullptr);
  } catch (const nlv::error_event&) {
    return false;
  }
  return true;
}

// A global variable of the script.
inline nlv::value global(nlv::VM& vm, const char* name) {
  nlv::value out = nlv::undefined_value;
  nlv::get_property(vm, vm.global_object(), vm.symbol(name), &out);
  return out;
}

// A VM with a compiler and its output kept in memory.
class script_vm {
 public:
  script_vm() : vm(new nlv::VM(nlv::vm_allow_all, 256 * 1024, 256 * 1024, 8192)) {
    vm->add_ref();
    if (!vm->compiler_ptr) vm->compiler_ptr = own_ = nlv::create_compiler(vm, 1 << 20, 16384);
    vm->output = &output;
    vm->error = &output;
  }
  ~script_vm() {
    vm->output = vm->error = nullptr;
    if (own_) {
      vm->compiler_ptr = nullptr;
      nlv::free_compiler(own_);
    }
    vm->release();
  }
  bool run(const char16_t* text) { return run_script(*vm, text); }
  nlv::value get(const char* name) { return global(*vm, name); }
  int get_int(const char* name) {
    nlv::value v = get(name);
    return nlv::is_int(v) ? nlv::int_of(v) : -999999;
  }
  std::string text() { return tool::utf8_of(output.text()); }

  nlv::string_stream output;
  nlv::VM* vm;

 private:
  nlv::compiler* own_ = nullptr;
};

}  // namespace qv_host_test
