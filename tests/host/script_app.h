// A script application made for one test. Its manifest ("demo.app": the
// main script demo/main.qv, the module groups it uses, any further lines)
// and its main script are written into a scratch folder; a host session
// over that folder, with a clock that moves only when the test or the
// loop's sleeps move it, loads the application. Whatever must exist before
// the host starts (the modules of the groups the manifest names, further
// files, a settings file) is done by the `prepare` step.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tests/host/host_session.h"
#include "tests/scratch_folder.h"

namespace qv_host_test {

struct app_manifest {
  // The groups, as the manifest lists them ("ui, net"); none when empty.
  std::string uses;
  // Further manifest lines, each ending in "\n".
  std::string more;
  // The main script's text.
  std::string script = "var ready = true;\n";
};

// Writes the application into the folder: "demo.app" and "demo/main.qv".
inline void write_script_app(const qvtest::scratch_folder& folder, const app_manifest& app) {
  std::string manifest = "main: main.qv\n";
  if (!app.uses.empty()) manifest += "uses: " + app.uses + "\n";
  folder.write("demo.app", manifest + app.more);
  folder.write("demo/main.qv", app.script);
}

class script_app {
 public:
  using preparation = std::function<void(const qvtest::scratch_folder&)>;

  explicit script_app(const app_manifest& app = {}, const preparation& prepare = nullptr) {
    if (prepare) prepare(folder);
    write_script_app(folder, app);
    session = std::make_unique<host_session>(folder, "demo.app", &clock);
    if (!session->host->app()) return;
    EXPECT_TRUE(session->host->loadApplication());
    vm = session->host->app()->vm();
  }

  // What the code printed; an uncaught error is printed after it.
  std::string run(const std::u16string& code) { return session->run(code); }
  // The first line of each "Error: " the code printed, joined with "|".
  std::string errors(const std::u16string& code) { return session->errors(code); }

  // Moves the clock through passes of the main loop of `step` ms each, for
  // `total` ms, running the host's events after each step.
  void pass_time(int total, int step = quorvin::Host::frame_ms) {
    for (int t = 0; t < total; t += step) {
      clock.time += uint64_t(step);
      session->host->processEvents();
    }
  }

  qvtest::scratch_folder folder;
  manual_clock clock;
  std::unique_ptr<host_session> session;
  // The application's VM; null when the host made no application.
  nlv::VM* vm = nullptr;
};

}  // namespace qv_host_test
