// A host made for one test, with its log kept in memory and its settings
// file in a temporary folder; destroyed at the end of the test.
#pragma once

#include "host/application.h"
#include "host/shell_host.h"
#include "tests/host/host_fixture.h"

namespace qv_host_test {

class host_session {
 public:
  // The base folder is the temporary folder; the manifest name is relative to it.
  host_session(const temp_folder& folder, const std::string& manifest, Clock* clock = nullptr) {
    quorvin::HostConfig config;
    config.baseFolder = tool::wide_of(folder.slash());
    config.manifestName = tool::wide_of(manifest);
    config.console = &log;
    config.settingsPath = folder.file("quorvin.ini");
    config.clock = clock;
    host = quorvin::Host::create(config);
  }
  ~host_session() { quorvin::Host::destroy(); }
  std::string text() { return tool::utf8_of(log.text()); }

  nlv::string_stream log;
  quorvin::Host* host;
};

}  // namespace qv_host_test
