#pragma once
// A VM with the graphics and physics groups installed as an application
// would have them, for the physics tests. run() answers what the script
// wrote, followed by "error: " and the message of an uncaught error;
// attempt() runs statements and answers what they wrote, or the message
// of the error they raised.
#include <memory>
#include <ostream>
#include <string>

#include "engine/nolvek.h"
#include "physics/box2d_module.h"
#include "tests/graphics/graphics_vm.h"

namespace qvtest {

class physics_vm : public graphics_vm {
 public:
  physics_vm() : box2d((installBox2dModule(), makeBox2dModule(*vm))) {}
  ~physics_vm() { box2d.reset(); }

  std::string attempt(const std::u16string& code) {
    return run(u"try { " + code + u" } catch (e) { = e.message; }");
  }
  void set_global(const char* name, nolvek_value v) {
    nlv::pinned object(vm, nlv::value{v});
    nolvek::put_prop(vm, vm->global_object().bits, nolvek::make_symbol(name), object.get().bits);
  }

  std::unique_ptr<Box2dModule> box2d;
};

// One case of a table: statements run after the table's set-up, and what
// they must write (or the message they must raise).
struct script_case {
  const char* name;
  const char16_t* code;
  const char* expected;
};
inline void PrintTo(const script_case& c, std::ostream* os) { *os << c.name; }
inline std::string case_name_of(const testing::TestParamInfo<script_case>& info) { return info.param.name; }

}  // namespace qvtest
