#pragma once
// A VM with the graphics and physics groups installed as an application
// would have them, for the physics tests. run() answers what the script
// wrote, followed by "error: " and the message of an uncaught error.
#include <memory>

#include "physics/box2d_module.h"
#include "tests/graphics/graphics_vm.h"

namespace qvtest {

class physics_vm : public graphics_vm {
 public:
  physics_vm() : box2d(makeBox2dModule(*vm)) {}
  ~physics_vm() { box2d.reset(); }

  std::unique_ptr<Box2dModule> box2d;
};

}  // namespace qvtest
