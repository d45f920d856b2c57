// A host made for one test, with its log kept in memory and its settings
// file in a temporary folder; destroyed at the end of the test.
#pragma once

#include <string>

#include "host/application.h"
#include "host/script_errors.h"
#include "host/shell_host.h"
#include "tests/host/host_fixture.h"
#include "tests/scratch_folder.h"

namespace qv_host_test {

class host_session {
 public:
  // The base folder is the temporary folder unless `base` names another
  // (written as a host is given it); the manifest name is relative to it.
  host_session(const qvtest::scratch_folder& folder, const std::string& manifest, Clock* clock = nullptr,
               const std::string& base = "") {
    quorvin::HostConfig config;
    config.baseFolder = tool::wide_of(base.empty() ? folder.slash() : base);
    config.manifestName = tool::wide_of(manifest);
    config.console = &log;
    config.settingsPath = folder.file("quorvin.ini");
    config.clock = clock;
    host = quorvin::Host::create(config);
  }
  ~host_session() { quorvin::Host::destroy(); }
  std::string text() { return tool::utf8_of(log.text()); }

  // What the code, run in the loaded application, printed, and whether it
  // ran without an uncaught error (whose message is printed after it).
  struct outcome {
    std::string printed;
    bool ok;
  };
  outcome execute(const std::u16string& code) {
    size_t before = text().size();
    nlv::VM& vm = *host->app()->vm();
    bool ok = run_script(vm, code.c_str());
    if (!ok) printScriptError(vm);
    return {text().substr(before), ok};
  }
  std::string run(const std::u16string& code) { return execute(code).printed; }
  // The first line of each "Error: " the code printed, joined with "|".
  std::string errors(const std::u16string& code) {
    std::string out, printed = run(code);
    size_t at = 0;
    while ((at = printed.find("Error: ", at)) != std::string::npos) {
      size_t end = printed.find('\n', at);
      if (!out.empty()) out += "|";
      out += printed.substr(at + 7, end - at - 7);
      at = end;
    }
    return out;
  }

  nlv::string_stream log;
  quorvin::Host* host;
};

}  // namespace qv_host_test
