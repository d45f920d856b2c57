// When the program ends: an application whose Window.run returned ends
// after its top-level code, whatever timers still run, in a window and
// without one; QUORVIN_MAX_FRAMES=N allows N passes in all. The program runs
// from its command line, its log in console.txt of the working folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "host/base/virtual_path.h"
#include "host/program.h"
#include "tests/host/script_app.h"
#include "tests/views/view_modules.h"
#include "tests/scratch_folder.h"

namespace qv_views_test {
namespace {

// An application whose timer prints "tick" every pass's length: a line after
// "ended" means the program went on after Window.run had returned.
constexpr char ticking_app[] =
    "var window = new Quorvin.Window(\"main\");\n"
    "var timer = new Timer(40);\n"
    "timer.onTick = function(t) { = \"tick\\n\"; };\n"
    "timer.start();\n"
    "var passes = 0;\n"
    "window.onProcess = function(view) { passes += 1; return passes < LAST ? 1 : 0; };\n"
    "window.init();\n"
    "window.run();\n"
    "= \"ended after \" + passes + \"\\n\";\n";

struct end_case {
  const char* name;
  const char* window;    // the /w option's value ("" for a window)
  const char* last;      // the pass whose onProcess answers 0
  const char* max_frames;
  const char* ended;     // the last line of the log
};

// Cases print as their names, never as raw bytes.
void PrintTo(const end_case& c, std::ostream* os) { *os << c.name; }

class ProgramEndTest : public ::testing::Test {
 protected:
  ProgramEndTest() : saved_cwd_(std::filesystem::current_path()), saved_lib_(libraryRoot()) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    installViewModules();
  }
  ~ProgramEndTest() override {
    unsetenv("QUORVIN_MAX_FRAMES");
    std::filesystem::current_path(saved_cwd_);
    setLibRoot(saved_lib_);
  }

  qvtest::scratch_folder folder;

 private:
  std::filesystem::path saved_cwd_;
  tool::wstring saved_lib_;
};

class WindowRunEndTest : public ProgramEndTest, public ::testing::WithParamInterface<end_case> {};

TEST_P(WindowRunEndTest, EndsAfterTheTopLevelCodeOnceWindowRunReturned) {
  const end_case& c = GetParam();
  std::string source = ticking_app;
  source.replace(source.find("LAST"), 4, c.last);
  qv_host_test::write_script_app(folder, {.uses = "ui", .script = source});
  // Where the program would go on, the limit ends it, with ticks after "ended".
  setenv("QUORVIN_MAX_FRAMES", c.max_frames, 1);
  std::vector<const char*> argv{"quorvin", "/d", folder.path().c_str()};
  if (*c.window) argv.insert(argv.end(), {"/w", c.window});
  testing::internal::CaptureStderr();
  int status = runProgram(int(argv.size()), argv.data());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, exit_ran) << err;
  std::string log = folder.read("console.txt");
  size_t ended = log.rfind("ended after ");
  ASSERT_NE(ended, std::string::npos) << log;
  EXPECT_EQ(log.substr(ended), c.ended);
}

// An application that never ran a window waits for its timers.
TEST_F(ProgramEndTest, ConsoleAppRunsItsTimersToTheirEnd) {
  qv_host_test::write_script_app(folder, {.uses = "ui",
                                           .script =
                                               "var timer = new Timer(40, 3);\n"
                                               "timer.onTick = function(t) { = \"tick\\n\"; };\n"
                                               "timer.start();\n"
                                               "= \"started\\n\";\n"});
  std::vector<const char*> argv{"quorvin", "/d", folder.path().c_str(), "/w", "nowindow"};
  EXPECT_EQ(runProgram(int(argv.size()), argv.data()), exit_ran);
  EXPECT_EQ(folder.read("console.txt"), "started\ntick\ntick\ntick\n");
}

// The limit counts the passes of every loop: a second Window.run after the
// limit makes none (counted per loop, it would make as many again).
TEST_F(ProgramEndTest, FrameLimitCoversEveryLoopOfTheRun) {
  qv_host_test::write_script_app(folder, {.uses = "ui",
                                           .script =
                                               "var window = new Quorvin.Window(\"main\");\n"
                                               "var passes = 0;\n"
                                               "window.onProcess = function(view) { passes += 1; return passes < 50 ? 1 : 0; };\n"
                                               "window.init();\n"
                                               "window.run();\n"
                                               "window.run();\n"
                                               "= \"ended after \" + passes + \"\\n\";\n"});
  setenv("QUORVIN_MAX_FRAMES", "5", 1);
  std::vector<const char*> argv{"quorvin", "/d", folder.path().c_str(), "/w", "nowindow"};
  EXPECT_EQ(runProgram(int(argv.size()), argv.data()), exit_ran);
  EXPECT_EQ(folder.read("console.txt"), "ended after 5\n");
}

const end_case end_cases[] = {
    {"HeadlessAppEnds", "nowindow", "3", "200", "ended after 3\n"},
    {"WindowAppEnds", "", "3", "200", "ended after 3\n"},
    {"HeadlessFrameLimitCountsEveryPass", "nowindow", "1000", "7", "ended after 7\n"},
    {"WindowFrameLimitCountsEveryPass", "", "1000", "7", "ended after 7\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, WindowRunEndTest, ::testing::ValuesIn(end_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv_views_test
