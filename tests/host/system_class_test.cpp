// The script class System as scripts see it, in an application's VM.
#include <ostream>

#include "host/base/flags.h"
#include "host/system_binding.h"
#include "tests/host/script_app.h"
#include "tests/scratch_folder.h"

namespace qv_host_test {
namespace {

// One row of the table: a script run in a fresh application, and text that must occur somewhere in
// what it prints. Since the text need not be the whole output, a row about an error can give just
// the part of the message that matters.
struct system_case {
  const char* name;
  const char16_t* code;
  const char* expected;  // contained in the output; "{}" stands for the base folder
};

void PrintTo(const system_case& c, std::ostream* os) { *os << c.name; }

const system_case system_cases[] = {
    {"Constants", u"= System.IS_READONLY + System.IS_DIR + System.IS_HIDDEN + System.IS_SYSTEM; = \" \";"
                  u"= System.IS_EMULATOR; = \" \"; = System.IS_RT_DEBUG; = \" \"; = System.OS_VERSION;",
     "15 true false 2304"},
    {"OsNameSymbolAndString", u"= typeof System.OS_NAME; = \" \"; = System.OSName;", "symbol Linux"},
    {"ScreenAndSeparator", u"= System.width; = \"x\"; = System.height; = \" \"; = System.dirSep;", "240x320 /"},
    {"Identity", u"= System.applicationId; = \" \"; = System.deviceId; = \" \"; = System.IS_TABLET;",
     "demo 0xNOTAVAILABLE false"},
    {"StatisticsStartAtZero", u"= System.avgFPS; = \" \"; = System.maxRender;", "0 0"},
    {"Home", u"= System.home();", "{}"},
    // The first and the last names, as folders with their slash; a folder
    // the system lacks is the empty path with its slash.
    {"PathsOfTheFirstAndTheLastName",
     u"= System.path(#SYSTEM); = \" \"; = System.path(#SYSTEM_BIN); = \" [\"; = System.path(#COMMON_DOCUMENTS); = \"]\";",
     "/usr/ /usr/bin/ [/]"},
    {"PathUnknownName", u"try { System.path(#NOPE); } catch (e) { = e; }", "#NOPE is not a valid name"},
    {"PathNeedsASymbol", u"try { System.path(\"x\"); } catch (e) { = e; }", "expected instance of symbol"},
    {"ScanCountsDotEntries", u"= System.scanFiles(\"app://files/*\");", "5"},
    {"ScanOrderFoldersFirstThenCodeUnits",
     u"var seen = \"\"; System.scanFiles(\"app://files/*\", function(n, f) { seen += n + \":\" + f + \" \";"
     u" return true; }); = seen;",
     ".:2 ..:2 sub:2 B.txt:0 a.txt:0 "},
    {"ScanCallbackWithoutResultStopsAfterOne",
     u"var calls = 0; var n = System.scanFiles(\"app://files/*.txt\", function(n, f) { calls += 1; });"
     u"= calls; = \" \"; = n;",
     "1 2"},
    {"ScanCallbackMustBeAFunction", u"try { System.scanFiles(\"*\", 5); } catch (e) { = e; }",
     "expected instance of function"},
    {"FileQueries",
     u"= System.isFile(\"app://files/a.txt\"); = System.isDir(\"app://files\"); = System.isFile(\"app://files\");"
     u"= \" \"; = System.getFileSize(\"data://files/a.txt\"); = \" \"; = System.getFileSize(\"app://none\");",
     "truetruefalse 3 0"},
    {"CopyOverwritesOnlyWhenAsked",
     u"= System.copyFile(\"app://files/a.txt\", \"app://files/B.txt\"); = System.getFileSize(\"app://files/B.txt\");"
     u"= System.copyFile(\"app://files/a.txt\", \"app://files/B.txt\", true);"
     u"= System.getFileSize(\"app://files/B.txt\");",
     "false1true3"},
    {"CreateAndDeleteFolders",
     u"= System.createDir(\"app://new\"); = System.createDir(\"app://no/such\"); = System.deleteDir(\"app://new\");"
     u"= System.deleteFile(\"app://files/a.txt\"); = System.isFile(\"app://files/a.txt\");",
     "truefalsetruetruefalse"},
    {"MissingPathIsFalse", u"= System.isFile(); = System.getFileSize();", "false0"},
    {"ExecCallWithoutPhone", u"= System.exec({ command: \"call-to\" });", "false"},
    {"ExecCallWithPhone", u"= System.exec({ command: \"call-to\", phone: \"555\" });", "Log-M:\tCall to 555\ntrue"},
    {"ExecMailResolvesItsAttachments",
     u"= System.exec({ command: \"mail-to\", to: \"a@b\", attachments: \"app://files/a.txt\" });",
     "\tAttachments: {}demo/files/a.txt\n"},
    {"ExecSms", u"= System.exec({ command: \"sms-to\", to: \"555\", text: \"hi\" });",
     "SMS To 555\n\tText:\nhi\ntrue"},
    {"ExecOthersAnswerFalse",
     u"= System.exec({ command: \"open-url\", url: \"x\" }); = System.exec({}); = System.exec(#sym);"
     u"= System.exec({ command: \"nope\" });",
     "falsefalsefalsefalse"},
    // Each command reads its own members only (the getters show the reads).
    {"ExecReadsOnlyItsCommandsMembers",
     u"class Ask { function this(c) { this.c = c; } property command(v) { get return this.c; }"
     u" property url(v) { get { = \"url \"; return \"x\"; } } property file(v) { get { = \"file \"; return \"f\"; } } }"
     u"= System.exec(new Ask(\"open-url\")); = \" \"; = System.exec(new Ask(\"backup\"));",
     "url false file false"},
    {"ExecShowImageHasNoWindow", u"= System.exec({ command: \"show-image\", file: \"app://a.png\" });",
     "Log-W:\t0\tshow-image needs a window; there is none\nfalse"},
    {"ExecProgramWithoutAShell",
     u"= System.exec(\"touch\", \"\\\"a;touch b\\\"\", System.home());"
     u"= System.isFile(System.home() + \"a;touch b\"); = System.isFile(System.home() + \"b\");",
     "truetruefalse"},
    {"ExecMissingProgram", u"= System.exec(\"/no/such/program\");", "false"},
    {"TakeImageWithoutCamera",
     u"var got = 1; = System.exec({ command: \"take-image\", file: \"data://shot.png\","
     u" callback: function(f) { got = f; } }); = \" \"; = got;",
     "false null"},
    {"Emulator", u"= System.emulator(\"skin\"); = \" \"; = System.emulator(\"x\");", "default undefined"},
    {"EmulatorNeedsAnArgument", u"try { System.emulator(); } catch (e) { = e; }", "Wrong number of arguments"},
    {"Keyboard",
     u"= System.requestKeyboard(function() {}, #email); = \" \"; = System.hideKeyboard();"
     u"try { System.requestKeyboard(function() {}, #bogus); } catch (e) { = \" \"; = e; }",
     "false false Error: Unsupported keyboard type"},
    // The third argument is the text, checked as one; a fourth is not read.
    {"KeyboardTextIsTheThirdArgument",
     u"try { System.requestKeyboard(function() {}, #email, 5); } catch (e) { = \"refused \"; }"
     u"= System.requestKeyboard(function() {}, #email, \"x\", 5);",
     "refused false"},
    {"KeyboardWithOnlyItsCallback", u"= System.requestKeyboard(function() {});", "false"},
    {"KeyboardCallbackMustBeAFunction", u"try { System.requestKeyboard(5); } catch (e) { = e; }",
     "expected instance of function"},
    {"SleepTakesExactlyOneArgument", u"System.sleep(10); try { System.sleep(1, 2); } catch (e) { = e; }",
     "Too many arguments"},
    {"SleepTakesAnInteger", u"try { System.sleep(\"x\"); } catch (e) { = e; }", "Wrong type"},
    {"ResetApplicationData", u"= System.resetApplicationData();", "false"},
    {"QuorvinClass", u"= typeof Quorvin;", "class"},
};

// GoogleTest makes a new fixture object for each test, so every row has its own scratch folder,
// clock and VM. The application is a base class and is therefore loaded before any test body
// starts. The tests below written with TEST_F use the same fixture but have no row, so they must
// not call GetParam.
class SystemClassTest : public ::testing::TestWithParam<system_case>, protected script_app {
 protected:
  SystemClassTest()
      : script_app({}, [](const qvtest::scratch_folder& folder) {
          // The preparation runs before the session is made, so the class is installed by the time
          // the application's VM exists.
          installSystemClass();
          folder.write("demo/files/a.txt", "aaa");
          folder.write("demo/files/B.txt", "b");
          // create_directory makes only the last folder of a path and fails when its parent is
          // missing, so this has to follow the writes that bring demo/files into being.
          std::filesystem::create_directory(folder.file("demo/files/sub"));
        }) {}
};

TEST_P(SystemClassTest, Member) {
  // When the host made no application the base class stops early and `vm` stays null, so the test
  // ends here instead of running code.
  ASSERT_NE(session->host->app(), nullptr);
  std::string expected = GetParam().expected;
  // Each pass replaces one "{}" by the base folder with its slash: for a folder "/tmp/x/",
  // "{}demo/files/a.txt" becomes "/tmp/x/demo/files/a.txt". The search starts from the beginning
  // every time, so the loop ends only because the folder's own path holds no "{}".
  for (size_t at; (at = expected.find("{}")) != std::string::npos;) expected.replace(at, 2, folder.slash());
  std::string got = run(GetParam().code);
  EXPECT_NE(got.find(expected), std::string::npos) << got;
}

TEST_F(SystemClassTest, SleepWaitsOnTheHostsClock) {
  EXPECT_EQ(run(u"System.sleep(25); System.sleep(0);"), "");
  // The clock of the test records each wait it is asked for. A sleep of 0 is passed on to it too,
  // not skipped, so both calls appear in their order.
  EXPECT_EQ(clock.sleeps, (std::vector<int>{25, 0}));
}

// IS_DEBUG follows the program's verbose flag ("/t debug").
TEST_F(SystemClassTest, IsDebugFollowsTheVerboseFlag) {
  // The flag belongs to the whole process, not to this application, so it is kept here and put
  // back at the end for the tests that follow.
  unsigned char saved = verbose;
  // All three values are read in the same VM. Going back to 0 shows that the property looks at the
  // flag at each reading and does not keep what it saw first.
  for (auto [flag, expected] : {std::pair{0, "false"}, {1, "true"}, {0, "false"}}) {
    verbose = static_cast<unsigned char>(flag);
    EXPECT_EQ(run(u"= System.IS_DEBUG;"), expected) << flag;
  }
  verbose = saved;
}

// In a VM without a feature the members that need it refuse, naming it.
TEST_F(SystemClassTest, MembersRefuseWithoutTheirFeature) {
  struct feature_row {
    uint32_t flag;
    const char16_t* code;
    const char* name;
  };
  // Two members stand for the system information feature and one for file access. The last column
  // is the feature's name as the error message gives it.
  const feature_row rows[] = {
      {nlv::vm_allow_sys_info, u"System.home();", "SYS INFO"},
      {nlv::vm_allow_sys_info, u"System.path(#SYSTEM);", "SYS INFO"},
      {nlv::vm_allow_files, u"System.scanFiles(\"app://files/*\");", "FILE IO"},
  };
  for (const feature_row& r : rows) {
    // Only this row's bit is cleared, so the other features stay on, and a refusal can be put down
    // to the one that is missing.
    vm->flags &= ~r.flag;
    std::string got = run(r.code);
    // The bit is set again before the check, so the next row starts from a VM with the feature
    // allowed whatever this one gave.
    vm->flags |= r.flag;
    // The scripts do not catch the error; it is printed as uncaught, and that is how the feature's
    // name gets into the output.
    EXPECT_NE(got.find(r.name), std::string::npos) << got;
  }
}

// Only the TEST_P test is repeated for each row. The tests written with TEST_F run once, whatever
// the table holds.
INSTANTIATE_TEST_SUITE_P(Table, SystemClassTest, ::testing::ValuesIn(system_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv_host_test
