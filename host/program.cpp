/*
 * Runs the program from its options to its exit code. runProgram settles the working folder first,
 * because the library root, the log file and the manifest search build on it. It then either
 * compiles one script and returns, or creates the host, opens a window if wanted, loads the
 * application and runs the main loop. Failures on the way are reported on standard error, and both
 * paths close the chosen sink before returning.
 */
#include "host/program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/codepage.h"
#include "core/folder_scan.h"
#include "host/base/flags.h"
#include "host/base/virtual_path.h"
#include "host/command_line.h"
#include "host/compile_mode.h"
#include "host/console_sink.h"
#include "host/application.h"
#include "host/shell_host.h"
#include "host/host_bindings.h"
#include "platform/directory.h"
#include "platform/stop_signal.h"

namespace {

// Callers append file names to the result without adding a separator of their own.
tool::wstring current_folder() {
  tool::wstring folder = tool::wide_of(currentDirectory());
  normalizePath(folder, true);
  return folder;
}

// Keeps the first name that is not a folder: returning true continues the scan, false ends it.
// found stays empty when nothing matched.
class first_manifest final : public tool::filesystem::scan_callback_w {
 public:
  bool on_entry(const tool::wstring& name, uint32_t flags) override {
    if (flags & 2) return true;  // a folder named like a manifest
    found = name;
    return false;
  }
  tool::wstring found;
};

void report(const std::string& text) { std::fprintf(stderr, "quorvin: %s\n", text.c_str()); }

}  // namespace

// The answer is a bare file name without the folder, also for the fallback, which is returned
// without checking that such a file exists.
tool::wstring findApplicationFile(const tool::wstring& folder) {
  tool::wstring pattern = folder;
  resolveVirtualPath(pattern, true);
  pattern += u"*.app";
  first_manifest scanner;
  tool::filesystem::scan(pattern.c_str(), &scanner);
  return scanner.found.is_empty() ? tool::wstring(u"default.app") : scanner.found;
}

int runProgram(int argc, const char* const* argv) {
  installHostBindings();
  CommandLine options = parseCommandLine(argc, argv);
  for (const std::string& word : options.unknown) report("unknown option or stray word '" + word + "' ignored");

  tool::wstring base = current_folder();
  noWindow = trimmedOption(options.window) == "nowindow";
  std::string folder = trimmedOption(options.folder);
  if (!folder.empty()) {
    std::string reason;
    if (!changeDirectory(folder, reason)) {
      report("cannot enter the working folder '" + folder + "': " + reason);
      return exit_bad_folder;
    }
    // After the change, so a relative folder becomes absolute.
    base = current_folder();
  }
  setLibRoot(base);

  // Built from base, so it has to come after the change of folder.
  nolvek::file_ostream file_sink(base + console_file_name);
  nolvek::console console_sink;
  std::string output = trimmedOption(options.output);
  nlv::stream* sink = &file_sink;
  if (output == "console" || output == "console-win") sink = &console_sink;

  std::string source = trimmedOption(options.compile);
  if (!source.empty()) {
    // The compile result is the exit code as it stands, where success is not 0; hence the
    // comparison with compile_succeeded.
    int result = compileScriptFile(tool::wide_of(source), sink);
    if (result != compile_succeeded) report("compiling '" + source + "' failed");
    sink->close();
    return result;
  }

  std::string trace = trimmedOption(options.trace);
  verbose = trace == "debug";
  noWarnings = trace == "nowarn";

  // Before the window or the sound output starts the audio and video
  // library, which would take the signals otherwise.
  catchStopSignals();
  std::string manifest = trimmedOption(options.manifest);
  quorvin::HostConfig config;
  config.baseFolder = base;
  // An explicit manifest option takes precedence, and the folder is searched only without one.
  config.manifestName = manifest.empty() ? findApplicationFile(base) : tool::wide_of(manifest);
  config.console = sink;
  quorvin::Host* host = quorvin::Host::create(config);
  int status = exit_ran;
  if (host->app() && !noWindow) {
    std::string error;
    // A window that cannot be opened does not end the run: status stays exit_ran and the
    // application is still loaded.
    if (!host->createMainWindow(error)) report("cannot open the window (" + error + "); running without one");
  }
  // A fixed number of main-loop passes, for runs that must end by themselves.
  if (const char* frames = std::getenv("QUORVIN_MAX_FRAMES")) host->limitPasses(std::max(std::atoi(frames), 0));
  // The order of the tests matters: the later branches use app(), which is null when the
  // application could not be created. The main loop is entered only if the start-up script loaded
  // and its top-level code ended without an error.
  if (!host->app()) {
    report("cannot load the application: " + tool::utf8_of(host->failure()));
    status = exit_no_application;
  } else if (!host->loadApplication()) {
    report("the start-up script '" + tool::utf8_of(host->app()->main()) + "' could not be loaded");
    status = exit_script_not_loaded;
  } else if (host->app()->endedByError()) {
    status = exit_script_failed;
  } else {
    // Called with a window as well as without one, despite its name.
    host->runHeadless();
  }
  // The host was given the sink as its console, so it is destroyed before the sink is closed.
  quorvin::Host::destroy();
  sink->close();
  return status;
}
