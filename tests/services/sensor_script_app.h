// An application made for one test (tests/host/script_app.h) with the
// host's bindings and the test program's modules installed
// (installModules) and a manifest that uses the given module groups.
// Shared by the tests of the service classes (sensors, sound, data, net).
#pragma once

#include <string>

#include "host/host_bindings.h"
#include "tests/host/script_app.h"

namespace services_testing {

// Installs the modules whose groups the test program's applications get;
// each test program that makes a script_app defines it once.
void installModules();

class script_app : public qv_host_test::script_app {
 public:
  explicit script_app(const std::string& uses)
      : qv_host_test::script_app({.uses = uses}, [](const qvtest::scratch_folder&) {
          installHostBindings();
          installModules();
        }) {}
};

}  // namespace services_testing
