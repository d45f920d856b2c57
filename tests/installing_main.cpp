// The main of the test programs of the runtime and the folders above it:
// installs the runtime library, as every program does before it makes a
// VM, then runs the tests.
#include <gtest/gtest.h>

#include "runtime/runtime_library.h"

int main(int argc, char** argv) {
  nlv::install_runtime_library();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
