// The program from its command line: run mode, its failures, and compile mode.
#include <unistd.h>

#include <ostream>

#include "engine/builtin_classes.h"
#include "engine/roots.h"
#include "host/base/virtual_path.h"
#include "host/compile_mode.h"
#include "host/compiled_files.h"
#include "host/program.h"
#include "tests/host/host_fixture.h"
#include "tests/host/script_app.h"
#include "tests/heap_in_use.h"
#include "tests/host/host_groups.h"
#include "tests/scratch_folder.h"

namespace qv_host_test {
namespace {

// The fixture runs the whole program inside the test process, so what a run changes for the
// process would stay for the next test. The constructor therefore records the working folder and
// the library root, and the destructor puts both back. A test judges a run by three things: the
// returned status, the captured standard error in `err`, and the files left in `folder`, above all
// console.txt.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() : saved_cwd_(std::filesystem::current_path()), saved_lib_(libraryRoot()) {
    installHostClassGroups();
  }
  // This body runs before the members are destroyed, so the process has already left the scratch
  // folder when `folder` goes away.
  ~ProgramTest() override {
    std::filesystem::current_path(saved_cwd_);
    setLibRoot(saved_lib_);
  }
  // Runs with the log in console.txt of the working folder.
  int run(std::vector<std::string> words) {
    // The first word takes the place of the program's own name. The other pointers borrow from
    // `words`, which must not change until runProgram returns.
    std::vector<const char*> argv{"quorvin"};
    for (auto& w : words) argv.push_back(w.c_str());
    testing::internal::CaptureStderr();
    int status = runProgram(int(argv.size()), argv.data());
    // Reading the captured text also ends the capture, so each run needs its own pair of calls.
    // The text replaces that of the run before: after two runs `err` tells only about the second.
    err = testing::internal::GetCapturedStderr();
    return status;
  }

  qvtest::scratch_folder folder;
  std::string err;

 private:
  std::filesystem::path saved_cwd_;
  tool::wstring saved_lib_;
};

TEST_F(ProgramTest, RunsTheFirstManifestOfARelativeFolderAndLogsToConsoleTxt) {
  // Both b.app and c.app name main.qv, but only b has such a script, so the output "from b" shows
  // which manifest was taken.
  folder.write("b.app", "main: main.qv\n");
  folder.write("b/main.qv", "= \"from b\\n\";\n");
  folder.write("c.app", "main: main.qv\n");
  // The name sorts before b.app, so a search that did not look at the entry's type would stop
  // here.
  std::filesystem::create_directory(folder.file("a.app"));  // a folder is skipped
  std::filesystem::current_path("/tmp");
  // Five characters are the length of "/tmp/": a scratch folder "/tmp/xyz" becomes "xyz", which is
  // found again from the folder entered just above. This holds only while scratch folders are made
  // under /tmp.
  std::string relative = folder.path().substr(5);
  EXPECT_EQ(run({"/d", relative, "/w", "nowindow"}), exit_ran);
  EXPECT_EQ(folder.read("console.txt"), "from b\n");
  EXPECT_EQ(tool::utf8_of(libraryRoot()), folder.slash());  // made absolute
}

TEST_F(ProgramTest, FolderThatCannotBeEnteredFails) {
  EXPECT_EQ(run({"/d", folder.file("missing"), "/w", "nowindow"}), exit_bad_folder);
  EXPECT_NE(err.find("cannot enter the working folder"), std::string::npos);
}

TEST_F(ProgramTest, MissingManifestFailsOnStandardErrorAndInTheLog) {
  EXPECT_EQ(run({"/d", folder.path(), "/w", "nowindow"}), exit_no_application);
  // Without "/f" and without a manifest in the folder, the name tried is default.app. The
  // comparison is exact, so the log holds this message alone, with no line end.
  EXPECT_EQ(folder.read("console.txt"), "Error opening '" + folder.slash() + "default.app'!");
  EXPECT_NE(err.find("Error opening"), std::string::npos);
}

TEST_F(ProgramTest, StartUpScriptThatDoesNotCompileFails) {
  write_script_app(folder, {.script = "var = ;\n"});
  EXPECT_EQ(run({"/d", folder.path(), "/f", "demo.app", "/w", "nowindow"}), exit_script_not_loaded);
  EXPECT_NE(folder.read("console.txt").find("Error loading file"), std::string::npos);
  EXPECT_NE(err.find("could not be loaded"), std::string::npos);
}

// A start-up script, the exit code of its run, text its log must hold and
// text it must not.
struct ending_case {
  const char* name;
  const char* main;
  int status;
  const char* logged;
  // A row that gives no text of its own is checked against the word its script would print after a
  // throw, as the first row does. Leaving it empty would not switch the check off: an empty text
  // is found at position 0, and the row would fail.
  const char* not_logged = "after";
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// the struct.
void PrintTo(const ending_case& c, std::ostream* os) { *os << c.name; }

// An error that leaves the start-up script gives exit_script_failed, even when onError has handled
// it. An error inside a timer's handler is only reported: the timer with two repeats prints "tick
// 1" and "tick 2", and the run ends with exit_ran. A division by zero between constants is found
// while compiling, so that script never starts and the code is exit_script_not_loaded. The names
// become parts of test names, so they must be unique and hold only letters, digits or underscores.
const ending_case ending_cases[] = {
    {"UncaughtErrorEndsTheRun", "= \"before \"; throw \"broken\"; = \"after\";", exit_script_failed,
     "before broken\n"},
    {"RunningTimerDoesNotOutliveTheError",
     "var t = new Timer(10, 3); t.onTick = function() { = \"tick\"; }; t.start(); null.x();", exit_script_failed,
     "Error:  (null) has no method - x\n", "tick"},
    {"OnErrorReceivesItAndTheCodeStays",
     "function onError(e) { = \"handled \" + e.message; }\nthrow new Error(\"late\");", exit_script_failed,
     "handled late"},
    {"AnOnErrorThatThrowsHasItsOwnErrorReported",
     "function onError(e) { throw \"handler broke\"; }\nthrow \"first\";", exit_script_failed, "handler broke\n"},
    {"ErrorsInHandlersAreReportedAndTheRunGoesOn",
     "var n = 0; var t = new Timer(10, 2);\nt.onTick = function() { n += 1; throw \"tick \" + n; };\nt.start();",
     exit_ran, "tick 1\ntick 2\n"},
    {"FoldedDivisionByZeroNamesFileAndLine", "var a = 1;\nvar b = 1 / 0;\n", exit_script_not_loaded,
     "/demo/main.qv\t2\n"},
};

// ProgramTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ProgramEnding : public ProgramTest, public ::testing::WithParamInterface<ending_case> {};

TEST_P(ProgramEnding, GivesItsExitCodeAndReports) {
  write_script_app(folder, {.uses = "ui", .script = GetParam().main});
  EXPECT_EQ(run({"/d", folder.path(), "/f", "demo.app", "/w", "nowindow"}), GetParam().status);
  std::string log = folder.read("console.txt");
  EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
  EXPECT_EQ(log.find(GetParam().not_logged), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramEnding, ::testing::ValuesIn(ending_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, CompiledStartUpFileEndedByAnErrorGivesItsExitCode) {
  write_script_app(folder, {.script = "= \"ran \"; throw \"broken\";\n"});
  EXPECT_EQ(run({"/d", folder.path(), "/c", "demo/main.qv"}), compile_succeeded);
  // With the source gone, the second run can only load the compiled file, although the manifest
  // still names main.qv.
  std::filesystem::remove(folder.file("demo/main.qv"));
  EXPECT_EQ(run({"/d", folder.path(), "/f", "demo.app", "/w", "nowindow"}), exit_script_failed);
  EXPECT_EQ(folder.read("console.txt"), "ran broken\n");
}

// Either way the text is UTF-8.
TEST_F(ProgramTest, ConsoleTxtIsEmptiedEvenWhenTheConsoleIsChosen) {
  write_script_app(folder, {.script = "= \"out \xC3\xA9\\n\";\n"});
  // The output option, and where the app's output goes.
  const std::pair<const char*, bool> rows[] = {
      {" console ", true}, {"console-win", true}, {"file", false}, {"consoles", false}};
  // Blanks around the word are accepted, while "consoles" counts as a file, so a mere match of the
  // beginning is not enough.
  for (auto [output, to_console] : rows) {
    // The old text is written anew for each row, because the row before has changed the file. In
    // the console rows it must vanish though nothing else is written there.
    folder.write("console.txt", "old text");
    // Standard output is captured in the file rows too, where it must stay empty: the text goes to
    // one place, not to both.
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"/d", folder.path(), "/o", output, "/w", "nowindow"}), exit_ran);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, to_console ? "out \xC3\xA9\n" : "") << output;
    EXPECT_EQ(folder.read("console.txt"), to_console ? "" : "out \xC3\xA9\n") << output;
  }
}

// "/t nowarn" turns off the warning of a file opened for writing outside
// data://; no option, or another trace, keeps it.
TEST_F(ProgramTest, TraceNowarnAloneTurnsOffDestinationWarnings) {
  folder.write("w.app", "main: main.qv\n");
  folder.write("w/main.qv", "Stream.openFile(\"" + folder.file("out.txt") + "\", \"w\").close();\n");
  struct trace_case {
    std::vector<std::string> trace;
    bool warns;
  };
  // The last row repeats the first on purpose. It follows a run with "nowarn" in the same process
  // and shows that the option does not carry over to later runs.
  for (const trace_case& c : {trace_case{{}, true}, trace_case{{"/t", "nowarn"}, false},
                              trace_case{{"/t", "debug"}, true}, trace_case{{}, true}}) {
    std::vector<std::string> words{"/d", folder.path(), "/w", "nowindow"};
    words.insert(words.end(), c.trace.begin(), c.trace.end());
    EXPECT_EQ(run(words), exit_ran);
    bool warned = folder.read("console.txt").find("Destination should starts with 'data://'") != std::string::npos;
    EXPECT_EQ(warned, c.warns) << (c.trace.empty() ? "no trace" : c.trace[1]);
  }
}

// A word the program does not know is reported but does not stop it: the script still runs and the
// status is exit_ran.
TEST_F(ProgramTest, UnknownOptionsAreReported) {
  write_script_app(folder, {.script = "var x = 1;\n"});
  EXPECT_EQ(run({"/d", folder.path(), "/q", "/w", "nowindow"}), exit_ran);
  EXPECT_NE(err.find("unknown option or stray word '/q'"), std::string::npos);
}

struct output_case {
  const char* name;
  const char* source;
  // Empty when no output name can be given, because it would equal the source's name.
  const char* output;
};

// Cases print as their names, never as raw bytes.
void PrintTo(const output_case& c, std::ostream* os) { *os << c.name; }

// The extension is looked for in the last part of the path only, and a dot that begins that part
// does not start one. So "app/v1.2/main" gets ".qvc" added, while "a.b.qv" has only its last piece
// replaced and becomes "a.b.qvc".
const output_case output_cases[] = {
    {"OwnExtension", "main.qv", "main.qvc"},
    {"DotInAFolderIsNotAnExtension", "app/v1.2/main", "app/v1.2/main.qvc"},
    {"NoExtension", "main", "main.qvc"},
    {"HiddenFileHasNoExtension", "dir/.profile", "dir/.profile.qvc"},
    {"CompiledNameWouldBeTheSource", "main.qvc", ""},
    {"OnlyTheLastDotCounts", "a.b.qv", "a.b.qvc"},
};

// The name is worked out from text alone, so these cases need neither files nor a run of the
// program.
class CompiledOutputName : public ::testing::TestWithParam<output_case> {};

TEST_P(CompiledOutputName, FollowsTheSourceName) {
  EXPECT_EQ(tool::utf8_of(compiledOutputName(tool::wide_of(GetParam().source))), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Table, CompiledOutputName, ::testing::ValuesIn(output_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, CompileModeReportsSyntaxErrorsAndKeepsTheOlderOutput) {
  folder.write("bad.qv", "var = ;\n");
  folder.write("bad.qvc", "older output");
  EXPECT_EQ(run({"/d", folder.path(), "/c", "bad.qv"}), compile_failed);
  std::string log = folder.read("console.txt");
  EXPECT_NE(log.find("\nCompilation failed!\n"), std::string::npos);
  // The log must be longer than the closing line, which means the syntax error itself was written
  // as well.
  EXPECT_GT(log.size(), std::string("\nCompilation failed!\n").size());
  EXPECT_EQ(folder.read("bad.qvc"), "older output");
  // The three are bad.qv, bad.qvc and console.txt; a leftover file would make four.
  EXPECT_EQ(folder.names().size(), 3u);  // no temporary file left
}

TEST_F(ProgramTest, CompiledStartUpFileRunsLikeItsSource) {
  // The accented letter is one code unit in the script but two bytes in UTF-8. The length 1 in the
  // output shows that the string came through the compiled file as text, not as bytes.
  write_script_app(folder, {.script = "var x = [1, \"\u00e9\"]; = x[0] + 1; = \" \"; = x[1].length; = \"\\n\";\n"});
  folder.write("demo/main.qvc", "older output");
  EXPECT_EQ(run({"/d", folder.path(), "/c", "demo/main.qv"}), compile_succeeded);
  // The script prints when it runs, so an empty log shows that compile mode does not run it and
  // reports nothing on success.
  EXPECT_EQ(folder.read("console.txt"), "");
  EXPECT_EQ(folder.read("demo/main.qvc").substr(0, 4), std::string("qvf\x01", 4));
  std::filesystem::remove(folder.file("demo/main.qv"));
  EXPECT_EQ(run({"/d", folder.path(), "/f", "demo.app", "/w", "nowindow"}), exit_ran);
  EXPECT_EQ(folder.read("console.txt"), "2 1\n");
}

TEST_F(ProgramTest, DamagedCompiledStartUpFileIsReported) {
  folder.write("demo.app", "main: main.qv\n");
  // The escape ends before "garbage" because g is not a hexadecimal digit; a letter from a to f
  // there would be read as part of it. The first four bytes are those of a real compiled file, so
  // only what follows is wrong.
  folder.write("demo/main.qvc", "qvf\x01garbage");
  EXPECT_EQ(run({"/d", folder.path(), "/f", "demo.app", "/w", "nowindow"}), exit_script_not_loaded);
  EXPECT_NE(folder.read("console.txt").find("Error loading file"), std::string::npos);
}

// Without the compiler the runtime library gives every VM, compile mode
// makes one of its own and frees it again (the sanitizer build sees a leak).
TEST_F(ProgramTest, CompileModeBringsItsOwnCompilerWhenTheVmHasNone) {
  folder.write("a.qv", "var x = 1;\n");
  nlv::vm_setup_routine saved = nlv::vm_setup_entry(nlv::setup_compiler);
  // The entry is shared by the whole process, so it is emptied for this one run and put back
  // before the checks. Otherwise the VMs of later tests would come without a compiler.
  nlv::vm_setup_entry(nlv::setup_compiler) = nullptr;
  int status = run({"/d", folder.path(), "/c", "a.qv"});
  nlv::vm_setup_entry(nlv::setup_compiler) = saved;
  EXPECT_EQ(status, compile_succeeded);
  EXPECT_EQ(folder.read("a.qvc").substr(0, 4), std::string("qvf\x01", 4));
}

// Each compilation's VM (a heap of two megabytes) goes with it: a tool that
// compiles file after file in one process does not pile them up.
TEST_F(ProgramTest, CompileModeKeepsNoVmPerRun) {
  folder.write("a.qv", "var x = 1;\n");
  auto compile = [&] { EXPECT_EQ(run({"/d", folder.path(), "/c", "a.qv"}), compile_succeeded); };
  compile();  // what the first run keeps for good
  int64_t before = qvtest::heap_in_use();
  for (int i = 0; i < 4; ++i) compile();
  // The limit is 1 MiB for four further runs. A single VM of two megabytes left behind would
  // already pass it, while small changes in the heap do not.
  EXPECT_LT(qvtest::heap_in_use(), before + (1 << 20));
}

TEST_F(ProgramTest, CompileModeOfAnEmptySourceWritesAnEmptyFile) {
  folder.write("empty.qv", "// nothing\n");
  EXPECT_EQ(run({"/d", folder.path(), "/c", "empty.qv"}), compile_succeeded);
  // A source of comments only is a success, and its output holds not even the four leading bytes
  // of other compiled files.
  EXPECT_EQ(folder.read("empty.qvc"), "");
}

TEST_F(ProgramTest, CompileModeOfAMissingSourceNamesIt) {
  EXPECT_EQ(run({"/d", folder.path(), "/c", "gone.qv"}), compile_failed);
  // The source is named as it was given on the command line, not as a full path.
  EXPECT_EQ(folder.read("console.txt"), "Cannot open 'gone.qv'\n\nCompilation failed!\n");
  EXPECT_FALSE(std::filesystem::exists(folder.file("gone.qvc")));
  EXPECT_NE(err.find("compiling 'gone.qv' failed"), std::string::npos);
}

// The bytes replace what the string held, so a buffer can be used again.
TEST(CompiledFileBytes, ReplaceWhatTheStringHeld) {
  script_vm s;
  // The second argument is the length of the text in code units and must be changed together with
  // it. The compiler is given the stream's address, so the stream has to live until the module is
  // compiled.
  nlv::string_stream source(u"var x = [1, 2];", 15);
  s.vm->compiler_ptr->attach_input(&source);
  nlv::pinned module(s.vm, nlv::compile_module(s.vm->global_scope(), false, 0));
  // One string starts empty and the other does not: bytes added at the end would leave "older
  // bytes" in front, and the two results would differ.
  std::string fresh, reused = "older bytes";
  ASSERT_TRUE(compiledFileBytes(*s.vm, module.get(), fresh));
  ASSERT_TRUE(compiledFileBytes(*s.vm, module.get(), reused));
  EXPECT_EQ(fresh.substr(0, 4), std::string("qvf\x01", 4));
  EXPECT_EQ(reused, fresh);
}

TEST_F(ProgramTest, CompileModeNeverOverwritesItsSource) {
  // Here the compiled name would be the source's own name, the case for which compiledOutputName
  // answers with an empty name.
  folder.write("x.qvc", "source text");
  EXPECT_EQ(run({"/d", folder.path(), "/c", "x.qvc"}), compile_failed);
  EXPECT_EQ(folder.read("x.qvc"), "source text");
  EXPECT_NE(folder.read("console.txt").find("would overwrite its source"), std::string::npos);
}

}  // namespace
}  // namespace qv_host_test
