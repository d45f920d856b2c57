// An application made for one test with the host's bindings and the test
// program's modules installed (installModules), a manifest that uses the given module groups, a clock the test moves by hand, and
// helpers that run script text and read what it printed. Shared by the
// tests of the device classes (sensors, GPS, sound).
#pragma once

#include <memory>
#include <string>

#include "host/host_bindings.h"
#include "host/script_errors.h"
#include "tests/host/host_session.h"

namespace services_testing {

// Installs the modules whose groups the test program's applications get;
// each test program that makes a script_app defines it once.
void installModules();

class script_app {
 public:
  explicit script_app(const std::string& uses) {
    installHostBindings();
    installModules();
    folder.write("demo.app", "main: main.qv\nuses: " + uses + "\n");
    folder.write("demo/main.qv", "var ready = true;\n");
    session = std::make_unique<qv_host_test::host_session>(folder, "demo.app", &clock);
    if (session->host->app()) {
      EXPECT_TRUE(session->host->loadApplication());
      vm = session->host->app()->vm();
    }
  }

  // What the code printed; an uncaught error is printed after it.
  std::string run(const std::u16string& code) { return session->run(code); }
  // The first line of each "Error: " the code printed, joined with "|".
  std::string errors(const std::u16string& code) { return session->errors(code); }

  // Moves the clock through passes of the main loop of `step` ms each,
  // for `total` ms, running the host's events after each step.
  void pass_time(int total, int step = quorvin::Host::frame_ms) {
    for (int t = 0; t < total; t += step) {
      clock.time += uint64_t(step);
      session->host->processEvents();
    }
  }

  qv_host_test::temp_folder folder;
  qv_host_test::manual_clock clock;
  std::unique_ptr<qv_host_test::host_session> session;
  nlv::VM* vm = nullptr;
};

}  // namespace services_testing
