// Manifest lines, and applications made from manifests in a folder.
#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

#include "engine/builtin_classes.h"
#include "host/manifest.h"
#include "tests/host/host_groups.h"
#include "tests/host/host_session.h"
#include "tests/allocation_sweep.h"
#include "tests/heap_in_use.h"
#include "tests/scratch_folder.h"

namespace qv_host_test {
namespace {

struct manifest_case {
  const char* name;
  const char* text;
  const char* main;  // null: no main line took effect
  const char* author;
  int orientation;
  const char* uses;
};

// Cases print as their names, never as raw bytes.
void PrintTo(const manifest_case& c, std::ostream* os) { *os << c.name; }

const manifest_case manifest_cases[] = {
    {"Empty", "", nullptr, "", 0, ""},
    {"AllKeys", "main: main.qv\nauthor: Ann\norientation: portrait\nuses: ui, net\n", "main.qv", "Ann", 0,
     "ui, net"},
    {"KeysIgnoreCase", "MAIN: x.qv\n", "x.qv", "", 0, ""},
    {"BlanksTrimmed", "  main :   a b.qv  \r\n", "a b.qv", "", 0, ""},
    {"CommentAndJunkIgnored", "# main: no.qv\n:value\nno colon\nother: 1\n", nullptr, "", 0, ""},
    {"LaterLineOverrides", "main: a.qv\nmain: b.qv\n", "b.qv", "", 0, ""},
    {"ValueKeepsColons", "author: a:b:c\n", nullptr, "a:b:c", 0, ""},
    {"LandscapeRight", "orientation: landscape-right\n", nullptr, "", 270, ""},
    {"LandscapeLeft", "orientation: landscape-left\n", nullptr, "", 90, ""},
    {"CapitalLandscapeIsNotRecognised", "orientation: Landscape\n", nullptr, "", 0, ""},
    {"UnknownOrientationKeepsEarlier", "orientation: landscape\norientation: sideways\n", nullptr, "", 90, ""},
    {"UsesLowerCased", "uses: UI Box2D\n", nullptr, "", 0, "ui box2d"},
    {"NoFinalLineEnd", "main: last.qv", "last.qv", "", 0, ""},
    {"Utf8Author", "author: J\xC3\xBCrgen \xE2\x82\xAC\n", nullptr, "J\xC3\xBCrgen \xE2\x82\xAC", 0, ""},
    // The first and the last character of each sequence length; past the
    // last comes a character outside Unicode, before the first an overlong
    // form, and both are taken byte by byte.
    {"Utf8FirstOfEachLength", "author: \xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80\n", nullptr,
     "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", 0, ""},
    {"Utf8LastOfEachLength", "author: \xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF\n", nullptr,
     "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", 0, ""},
    {"Utf8BeyondTheLimitsKeptAsBytes", "author: \xF4\x90\x80\x80|\xE0\x9F\xBF\n", nullptr,
     "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80|\xC3\xA0\xC2\x9F\xC2\xBF", 0, ""},
    // The surrogates' first and last are no characters and are taken byte by
    // byte; their neighbours on both sides are characters.
    {"Utf8SurrogatesKeptAsBytes", "author: \xED\x9F\xBF|\xED\xA0\x80|\xED\xBF\xBF|\xEE\x80\x80\n", nullptr,
     "\xED\x9F\xBF|\xC3\xAD\xC2\xA0\xC2\x80|\xC3\xAD\xC2\xBF\xC2\xBF|\xEE\x80\x80", 0, ""},
    {"MalformedBytesKept", "author: a\xFF" "b\n", nullptr, "a\xC3\xBF" "b", 0, ""},
};

class ManifestTextTest : public ::testing::TestWithParam<manifest_case> {};

TEST_P(ManifestTextTest, AppliesItsLines) {
  const manifest_case& c = GetParam();
  Manifest m;
  applyManifestText(m, c.text);
  EXPECT_EQ(m.hasMain, c.main != nullptr);
  if (c.main) {
    EXPECT_EQ(tool::utf8_of(m.main), c.main);
  }
  EXPECT_EQ(tool::utf8_of(m.author), c.author);
  EXPECT_EQ(m.orientation, c.orientation);
  EXPECT_EQ(tool::utf8_of(m.uses), c.uses);
}

INSTANTIATE_TEST_SUITE_P(Table, ManifestTextTest, ::testing::ValuesIn(manifest_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ManifestText, OverlongLineGoesOnAsTheNextLine) {
  std::string text = "author: " + std::string(2046 - 8, 'x') + "main: tail.qv\n";
  Manifest m;
  applyManifestText(m, text);
  EXPECT_EQ(tool::utf8_of(m.main), "tail.qv");
  EXPECT_EQ(m.author.length(), 2046 - 8);
}

TEST(ManifestFlags, UsesEnablesTheNamedGroupsOnly) {
  EXPECT_TRUE(usesGroup(u"ui, network", u"ui"));
  EXPECT_TRUE(usesGroup(u"ui, network", u"net"));
  EXPECT_FALSE(usesGroup(u"ui, network", u"box2d"));
  EXPECT_TRUE(usesGroup(u"box2d", u"box2d"));
  EXPECT_FALSE(usesGroup(u"box2d", u"ui"));
}

// ---- applications ----

struct ApplicationTest : ::testing::Test {
  qvtest::scratch_folder folder;
};

TEST_F(ApplicationTest, SourceStartUpFileRunsFromTheApplicationFolder) {
  installHostClassGroups();
  folder.write("demo.app", "main: main.qv\nuses: ui\norientation: landscape\n");
  folder.write("demo/main.qv", "= \"hello from demo\\n\";\n");
  host_session s(folder, "demo.app");
  ASSERT_NE(s.host->app(), nullptr);
  EXPECT_EQ(tool::utf8_of(s.host->app()->main()), folder.slash() + "demo/main.qv");
  EXPECT_EQ(tool::utf8_of(s.host->app()->id()), "demo");
  EXPECT_EQ(std::string(s.host->applicationId().c_str()), "demo");
  EXPECT_NE(TimerGroup::of(s.host->app()->vm()), nullptr);
  EXPECT_EQ(NetGroup::of(s.host->app()->vm()), nullptr);
  EXPECT_EQ(s.host->screenWidth(), 320);  // landscape turns the 240 by 320 screen
  EXPECT_TRUE(s.host->loadApplication());
  EXPECT_EQ(s.text(), "hello from demo\n");
}

// Either landscape turns the screen; portrait, or no orientation line,
// leaves it as the skin gives it.
TEST_F(ApplicationTest, OnlyALandscapeManifestTurnsTheScreen) {
  const std::pair<const char*, bool> rows[] = {
      {"", false}, {"orientation: portrait\n", false}, {"orientation: landscape\n", true},
      {"orientation: landscape-right\n", true},
  };
  for (auto [line, turned] : rows) {
    folder.write("demo.app", std::string("main: main.qv\n") + line);
    folder.write("demo/main.qv", "var x = 1;\n");
    host_session s(folder, "demo.app");
    ASSERT_NE(s.host->app(), nullptr);
    EXPECT_EQ(s.host->screenWidth(), turned ? 320 : 240) << line;
    EXPECT_EQ(s.host->screenHeight(), turned ? 240 : 320) << line;
  }
}

// While one lives, new VMs get no compiler from their set-up.
struct without_compiler_step {
  nlv::vm_setup_routine saved = std::exchange(nlv::vm_setup_entry(nlv::setup_compiler), nullptr);
  ~without_compiler_step() { nlv::vm_setup_entry(nlv::setup_compiler) = saved; }
};

// A program may install no compiler step for its VMs: the application then
// brings a compiler of its own, big enough for a start-up file.
TEST_F(ApplicationTest, SourceStartUpFileLoadsWithoutTheCompilerStep) {
  without_compiler_step without;
  folder.write("demo.app", "main: main.qv\n");
  folder.write("demo/main.qv", "function twice(n) { return n * 2; }\n= \"loaded \" + twice(21) + \"\\n\";\n");
  host_session s(folder, "demo.app");
  ASSERT_NE(s.host->app(), nullptr);
  EXPECT_TRUE(s.host->loadApplication());
  EXPECT_EQ(s.text(), "loaded 42\n");
}

// Memory running out while the application is made, at each counted
// allocation in turn: the host either has a working application or none,
// with the reason kept; running out while making the VM (its own compiler
// included, when the program installs no compiler step) says so.
TEST_F(ApplicationTest, MemoryRunningOutWhileMakingTheApplicationIsReported) {
  folder.write("demo.app", "main: main.qv\n");
  folder.write("demo/main.qv", "var x = 1;\n");
  for (bool own_compiler : {false, true}) {
    SCOPED_TRACE(own_compiler ? "the application's own compiler" : "the program's compiler step");
    std::optional<without_compiler_step> without;
    if (own_compiler) without.emplace();
    std::set<std::string> failures;
    int runs = qvtest::each_failing_allocation(
        [&] {
          host_session s(folder, "demo.app");
          tool::uncounted_allocations checking;
          if (s.host->app()) {
            EXPECT_NE(s.host->app()->vm(), nullptr);
            EXPECT_TRUE(s.host->loadApplication());
          } else {
            failures.insert(tool::utf8_of(s.host->failure()));
          }
        },
        [](bool, bool, int) {});
    EXPECT_GT(runs, 0);
    EXPECT_EQ(failures, std::set<std::string>{"Error creating VM! (not enough memory?)\n"});
  }
}

// The compiler an application brings along (a megabyte of code buffer) goes
// with it: applications made and ended one after another do not pile up.
TEST_F(ApplicationTest, TheApplicationsOwnCompilerGoesWithIt) {
  without_compiler_step without;
  folder.write("demo.app", "main: main.qv\n");
  folder.write("demo/main.qv", "var x = 1;\n");
  auto run_once = [&] {
    host_session s(folder, "demo.app");
    EXPECT_TRUE(s.host->loadApplication());
  };
  run_once();  // what the first run keeps for good
  int64_t before = qvtest::heap_in_use();
  for (int i = 0; i < 8; ++i) run_once();
  EXPECT_LT(qvtest::heap_in_use(), before + (1 << 20));
}

size_t open_files() {
  return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// The start-up file is closed once read, whether it compiled or not, while
// the application lives on.
TEST_F(ApplicationTest, TheStartUpFileIsClosedAfterTheLoad) {
  for (const char* source : {"var x = 1;\n", "var = ;\n"}) {
    folder.write("demo.app", "main: main.qv\n");
    folder.write("demo/main.qv", source);
    host_session s(folder, "demo.app");
    size_t before = open_files();
    s.host->loadApplication();
    EXPECT_EQ(open_files(), before) << source;
  }
}

// Ending the application ends its VM, which finalizes what the script still
// holds: a file it left open gets what it wrote and is closed.
TEST_F(ApplicationTest, AFileTheScriptLeftOpenIsWrittenOutAndClosedWhenTheApplicationEnds) {
  folder.write("demo.app", "main: main.qv\n");
  folder.write("demo/main.qv",
               "var kept = Stream.openFile(\"" + folder.file("kept.txt") + "\", \"w\");\nkept.print(\"saved\");\n");
  size_t before = open_files();
  {
    host_session s(folder, "demo.app");
    ASSERT_TRUE(s.host->loadApplication());
  }
  EXPECT_EQ(folder.read("kept.txt"), "saved");
  EXPECT_EQ(open_files(), before);
}

TEST_F(ApplicationTest, OnlyTheCompiledFormFallsBackToItsName) {
  folder.write("demo.app", "main: main.qv\n");
  folder.write("demo/main.qvc", "not really compiled");
  host_session s(folder, "demo.app");
  ASSERT_NE(s.host->app(), nullptr);
  EXPECT_EQ(tool::utf8_of(s.host->app()->main()), folder.slash() + "demo/main.qvc");
}

TEST_F(ApplicationTest, ScriptErrorGoesToOnErrorAndStillCountsAsLoaded) {
  folder.write("demo.app", "main: main.qv\n");
  folder.write("demo/main.qv", "function onError(e) { = \"handled\\n\"; }\nvar x = missing;\n");
  host_session s(folder, "demo.app");
  EXPECT_TRUE(s.host->loadApplication());
  EXPECT_EQ(s.text(), "handled\n");
}

TEST_F(ApplicationTest, SyntaxErrorIsNotLoaded) {
  folder.write("demo.app", "main: main.qv\n");
  folder.write("demo/main.qv", "var = ;\n");
  host_session s(folder, "demo.app");
  EXPECT_FALSE(s.host->loadApplication());
  std::string path = folder.slash() + "demo/main.qv";
  EXPECT_EQ(s.text(), "Error: Bad syntax : Expecting '<identifier>' or '(', found '='\n\t" + path +
                          "\t1\nError loading file '" + path + "'!");
}

// The source extension is known whatever its case.
TEST_F(ApplicationTest, TheSourceExtensionInAnyCaseIsCompiledFromSource) {
  for (std::string name : {"MAIN.QV", "main.Qv"}) {
    folder.write("demo.app", "main: " + name + "\n");
    folder.write("demo/" + name, "= \"loaded " + name + "\\n\";\n");
    host_session s(folder, "demo.app");
    EXPECT_TRUE(s.host->loadApplication()) << name;
    EXPECT_EQ(s.text(), "loaded " + name + "\n");
  }
}

// A compiled start-up file whose bytes do not pass the check names the
// engine's error before the load's own line (the version word read is
// "garb").
TEST_F(ApplicationTest, DamagedCompiledStartUpFileShowsTheEngineError) {
  folder.write("demo.app", "main: main.qvc\n");
  folder.write("demo/main.qvc", std::string("qvf\x01garbage", 11));
  host_session s(folder, "demo.app");
  ASSERT_NE(s.host->app(), nullptr);
  EXPECT_FALSE(s.host->loadApplication());
  EXPECT_EQ(s.text(), "Error: Wrong obj file version number - 1734439522\nError loading file '" + folder.slash() +
                          "demo/main.qvc'!");
}

// A start-up file removed between the manifest's reading and the load, in
// both forms, is named twice: as missing and as not loaded.
TEST_F(ApplicationTest, StartUpFileGoneBeforeTheLoadIsReported) {
  for (const char* name : {"main.qv", "main.qvc"}) {
    folder.write("demo.app", std::string("main: ") + name + "\n");
    folder.write(std::string("demo/") + name, "var x = 1;\n");
    host_session s(folder, "demo.app");
    ASSERT_NE(s.host->app(), nullptr);
    std::filesystem::remove(folder.file(std::string("demo/") + name));
    EXPECT_FALSE(s.host->loadApplication());
    std::string path = folder.slash() + "demo/" + name;
    EXPECT_EQ(s.text(), "'" + path + "' not found!\nError loading file '" + path + "'!") << name;
  }
}

// A module whose install raises a script error: the error is printed and
// the application still starts, without that module's group.
struct BrokenGroup : ModuleGroupOf<BrokenGroup> {
  using ModuleGroupOf::ModuleGroupOf;
};

TEST_F(ApplicationTest, ModuleInstallThatRaisesPrintsItsErrorAndTheApplicationRuns) {
  installGroup<BrokenGroup>(u"broken_install", [](nlv::VM& vm, nlv::value) -> std::unique_ptr<ModuleGroup> {
    vm.throw_error(nlv::error_text, "the module cannot start");
  });
  folder.write("demo.app", "main: main.qv\nuses: broken_install\n");
  folder.write("demo/main.qv", "= \"running\\n\";\n");
  host_session s(folder, "demo.app");
  ASSERT_NE(s.host->app(), nullptr);
  EXPECT_EQ(BrokenGroup::of(s.host->app()->vm()), nullptr);
  EXPECT_EQ(s.text(), "Error: the module cannot start\n");
  EXPECT_TRUE(s.host->loadApplication());
  EXPECT_EQ(s.text(), "Error: the module cannot start\nrunning\n");
}

struct failing_manifest {
  const char* name;
  const char* manifest_file;  // written when not null
  const char* manifest_text;
  const char* open_as;
  const char* message;  // with {} standing for the base folder
};

// Cases print as their names, never as raw bytes.
void PrintTo(const failing_manifest& c, std::ostream* os) { *os << c.name; }

const failing_manifest failing_manifests[] = {
    {"WrongExtension", "demo.txt", "main: a.qv\n", "demo.txt", "Unsupported file extension '.txt'!"},
    {"MissingManifest", nullptr, nullptr, "gone.app", "Error opening '{}gone.app'!"},
    {"EmptyId", ".app", "main: a.qv\n", ".app", "Missing application id for '{}.app'!"},
    {"NoStartUpFile", "demo.app", "main: a.qv\n", "demo.app", "Startup file '{}demo/' in '{}demo.app' not found!"},
    {"NoMainLine", "demo.app", "author: x\n", "demo.app", "Startup file '{}demo/' in '{}demo.app' not found!"},
    {"ManifestIsAFolder", nullptr, nullptr, "dir.app", "Error opening '{}dir.app'!"},
};

class FailingManifestTest : public ::testing::TestWithParam<failing_manifest> {};

std::string fill(std::string text, const std::string& base) {
  for (size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, base);
  return text;
}

TEST_P(FailingManifestTest, ReportsOnceAndLeavesNoApplication) {
  const failing_manifest& c = GetParam();
  qvtest::scratch_folder folder;
  if (c.manifest_file) folder.write(c.manifest_file, c.manifest_text);
  std::filesystem::create_directory(folder.file("dir.app"));
  host_session s(folder, c.open_as);
  EXPECT_EQ(s.host->app(), nullptr);
  EXPECT_EQ(s.text(), fill(c.message, folder.slash()));
  EXPECT_EQ(tool::utf8_of(s.host->failure()), fill(c.message, folder.slash()));
  EXPECT_TRUE(s.host->loadApplication());  // nothing to run
}

INSTANTIATE_TEST_SUITE_P(Table, FailingManifestTest, ::testing::ValuesIn(failing_manifests),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv_host_test
