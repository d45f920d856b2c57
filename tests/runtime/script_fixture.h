#pragma once
// Runs script text through the real compiler and VM with the script's
// output kept in memory, and gives tests a temporary folder and a host
// whose log they can read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "core/codepage.h"
#include "engine/error.h"
#include "engine/member_access.h"
#include "engine/stream_string.h"
#include "engine/string_obj.h"
#include "engine/struct.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "host/base/host.h"
#include "tests/scratch_folder.h"

namespace qv_runtime_test {

using temp_folder = qvtest::scratch_folder;

// The process's host while a test runs: keeps every log line.
class log_host final : public Host {
 public:
  Application* application() override { return nullptr; }
  int logMessage(const char* text) override {
    lines.emplace_back(text);
    return 0;
  }
  std::vector<std::string> lines;
};

class script_fixture : public ::testing::Test {
 protected:
  explicit script_fixture(uint32_t permissions = nlv::vm_allow_all) {
    vm = new nlv::VM(permissions, 256 * 1024, 256 * 1024, 8192);
    vm->add_ref();
    if (!vm->compiler_ptr) vm->compiler_ptr = own_compiler = nlv::create_compiler(vm, 1 << 20, 16384);
    vm->output = &output;
    vm->error = &output;
  }
  ~script_fixture() override {
    vm->input = vm->output = vm->error = nullptr;
    if (own_compiler) {
      vm->compiler_ptr = nullptr;
      nlv::free_compiler(own_compiler);
    }
    vm->release();
  }

  // What the script wrote during this run; an uncaught error adds "error CODE: MESSAGE".
  std::string run(const std::string& text) {
    tool::wstring source = tool::wstring::from_utf8(text.data(), int(text.size()));
    nlv::string_stream in(source.c_str(), source.length());
    int mark = output.text().length();
    auto written = [&] {
      tool::wstring all = output.text();
      return tool::utf8_of(tool::wstring(all.c_str() + mark, all.length() - mark));
    };
    try {
      vm->compiler_ptr->attach_input(&in);
      nlv::value module = nlv::compile_module(vm->global_scope(), false, 0);
      if (nlv::value_is_set(module)) vm->call_with_argv(nlv::null_value, module, 0, nullptr);
    } catch (const nlv::error_event& e) {
      return written() + "error " + std::to_string(e.code) + ": " + thrown();
    }
    return written();
  }

  // The message of the error the last run threw, or the thrown value's text.
  std::string thrown() {
    nlv::value e = vm->registers[0];
    if (nlv::is_error(e)) return tool::utf8_of(nlv::text_of(nlv::structure_field(e, 1)));
    nlv::string_stream s;
    s.put_value(*vm, e);
    return tool::utf8_of(s.text());
  }

  // A global variable of the scripts run so far.
  nlv::value global(const char* name) {
    nlv::value out = nlv::undefined_value;
    nlv::get_property(*vm, vm->global_object(), nlv::symbol_value_of(name), &out);
    return out;
  }

  nlv::VM* vm;
  nlv::string_stream output;

 private:
  nlv::compiler* own_compiler = nullptr;
};

}  // namespace qv_runtime_test
