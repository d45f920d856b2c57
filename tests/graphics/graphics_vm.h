#pragma once
// A VM with a compiler, its output kept in memory, and the graphics group
// installed as an application would have it; for the tests of graphics and
// of the folders built on it. run() answers what the script wrote, an
// uncaught error as its message.
#include <memory>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "engine/error.h"
#include "graphics/graphics_module.h"
#include "host/base/host.h"
#include "tests/host/host_fixture.h"

namespace qvtest {

// A host that keeps its log lines, for tests of what the classes write there.
class log_host : public Host {
 public:
  ::Application* application() override { return nullptr; }
  int logMessage(const char* text) override {
    lines.emplace_back(text);
    return 0;
  }
  std::vector<std::string> lines;
};

class graphics_vm : public qv_host_test::script_vm {
 public:
  graphics_vm() : group((installGraphicsModule(), makeGraphicsModule(*vm))) {}
  ~graphics_vm() { group.reset(); }

  // What the script wrote, followed by "error: " and the message of an
  // uncaught error.
  std::string run(const std::u16string& code) {
    size_t before = text().size();
    bool ok = script_vm::run(code.c_str());
    std::string out = text().substr(before);
    if (!ok) out += "error: " + error_message();
    return out;
  }

  std::unique_ptr<GraphicsModule> group;

 private:
  std::string error_message() {
    nlv::value thrown = vm->registers[0];
    nlv::value message = nlv::undefined_value;
    nlv::get_property(*vm, thrown, vm->symbol("message"), &message);
    nlv::string_stream s(64);
    s.put_value(*vm, message);
    return tool::utf8_of(s.text());
  }
};

}  // namespace qvtest
