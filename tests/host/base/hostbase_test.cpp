/*
 * Tests the host's base services: resolving, normalizing and splitting paths, the tick count, the
 * program's own folder, special folders, running a program and locale names. Paths go in as UTF-16
 * and results are mostly compared as UTF-8. Several services read state that belongs to the whole
 * process, namely the two path roots, the living Host and environment variables, so a test sets
 * that state up before it calls them. A new test that changes such state must not let it leak into
 * the tests that run after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/codepage.h"
#include "host/base/execute.h"
#include "host/base/flags.h"
#include "host/base/host.h"
#include "host/base/locale_names.h"
#include "host/base/module_path.h"
#include "host/base/special_folders.h"
#include "host/base/split_path.h"
#include "host/base/tick_count.h"
#include "host/base/virtual_path.h"
#include "tests/scratch_folder.h"

namespace qvtest {

namespace {

// A host that keeps its log lines.
struct log_host : Host {
  Application* application() override { return nullptr; }
  // Text is appended with nothing added, so the line feeds a test finds in the log came from the
  // caller.
  int logMessage(const char* text) override {
    log += text;
    return 0;
  }
  std::string log;
};

// Sets environment variables for one test and puts the old values back.
struct environment_guard {
  std::vector<std::pair<std::string, std::string>> saved;
  std::vector<std::string> unset_after;
  void set(const char* name, const char* v) {
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may not survive the next setenv or unsetenv.
    if (const char* old = std::getenv(name))
      saved.emplace_back(name, old);
    else
      unset_after.push_back(name);
    // A null value removes the variable, which is not the same as setting it to an empty one.
    if (v)
      setenv(name, v, 1);
    else
      unsetenv(name);
  }
  ~environment_guard() {
    for (auto& [name, v] : saved) setenv(name.c_str(), v.c_str(), 1);
    for (auto& name : unset_after) unsetenv(name.c_str());
  }
};

struct VirtualPaths : ::testing::Test {
  void SetUp() override {
    setLibRoot(u"/work/");
    setAppRoot(u"/work/demo/");
  }
  // The roots outlive the fixture object, so they are emptied here for whatever test runs next.
  void TearDown() override {
    setLibRoot(tool::wstring());
    setAppRoot(tool::wstring());
  }
  static std::string resolved(const char16_t* path, bool trailing = false) {
    tool::wstring p(path);
    resolveVirtualPath(p, trailing);
    return tool::utf8_of(p);
  }
};

TEST_F(VirtualPaths, SchemesResolveToTheirRoots) {
  struct row {
    const char16_t* path;
    bool trailing;
    const char* expected;
  };
  const row rows[] = {
      {u"app://img/a.png", false, "/work/demo/img/a.png"},
      {u"data://img/a.png", false, "/work/demo/img/a.png"},
      {u"lib://x/y.qv", false, "/work/x/y.qv"},
      {u"mod://m.qv", false, "/work/modules/m.qv"},
      {u"app://img\\b.png", false, "/work/demo/img/b.png"},
      {u"/tmp/a", false, "/tmp/a"},
      {u"/tmp/a", true, "/tmp/a/"},
      {u"/tmp/a/", true, "/tmp/a/"},
      {u"img\\a.png", false, "img/a.png"},
      {u"APP://x\\y", false, "APP://x/y"},
      {u"", true, ""},
  };
  for (const row& r : rows) EXPECT_EQ(resolved(r.path, r.trailing), r.expected) << r.expected;
}

TEST_F(VirtualPaths, AnUnsetApplicationRootLeavesTheRest) {
  // With an empty root only the scheme is taken off, leaving a relative path.
  setAppRoot(tool::wstring());
  EXPECT_EQ(resolved(u"app://x"), "x");
  EXPECT_EQ(resolved(u"data://x"), "x");
}

TEST_F(VirtualPaths, CodePathsResolveLikeLibAndWarnThroughTheHost) {
  // An assertion that stops the test, because the next check relies on there being no host to warn
  // through.
  ASSERT_EQ(Host::instance(), nullptr);
  EXPECT_EQ(resolved(u"code://x.qv"), "/work/x.qv");  // no host: no warning
  log_host host;
  ASSERT_EQ(Host::instance(), &host);
  noWarnings = 1;  // this warning is written all the same
  EXPECT_EQ(resolved(u"code://x.qv"), "/work/x.qv");
  noWarnings = 0;
  // Comparing the whole log also proves that the second call wrote a single warning and the first
  // left none behind.
  EXPECT_EQ(host.log,
            "Log-W:\t0\tObsolete 'code://' usage! Please use 'lib://' instead. Usage: "
            "'code://x.qv'\n");
}

TEST(HostStandIn, TheHostIsKnownOnlyWhileItLives) {
  EXPECT_EQ(Host::instance(), nullptr);
  {
    // The inner block ends the host's life before the last check; constructing and destroying it
    // is all that changes the instance.
    log_host host;
    EXPECT_EQ(Host::instance(), &host);
  }
  EXPECT_EQ(Host::instance(), nullptr);
}

TEST(NormalizePath, AnEmptyPathWithATrailingSeparatorIsTheRoot) {
  tool::wstring p;
  normalizePath(p, true);
  EXPECT_EQ(tool::utf8_of(p), "/");
  tool::wstring q(u"a\\b\\");
  // False means that no separator is added; the one already at the end is kept, though turned.
  normalizePath(q, false);
  EXPECT_EQ(tool::utf8_of(q), "a/b/");
}

TEST(TickCount, NeverGoesBack) {
  uint64_t a = tickCount();
  uint64_t b = tickCount();
  // Equal values are allowed, since both calls can fall within the same tick.
  EXPECT_LE(a, b);
  EXPECT_GT(a, 0u);
}

TEST(SplitPath, SplitsFolderNameAndExtension) {
  struct row {
    const char16_t* path;
    const char* folder;
    const char* name;
    const char* extension;
  };
  // The folder keeps its last separator as written and the extension keeps its dot. Only the last
  // dot of the name counts, so "c.tar.gz" gives "c.tar" and ".gz", while the dot in "/a.d/c"
  // belongs to the folder.
  const row rows[] = {
      {u"/a/b/c.tar.gz", "/a/b/", "c.tar", ".gz"},
      {u"c.qv", "", "c", ".qv"},
      {u"/a.d/c", "/a.d/", "c", ""},
      {u"dir\\x.png", "dir\\", "x", ".png"},
      {u"/a/", "/a/", "", ""},
      {u"", "", "", ""},
  };
  for (const row& r : rows) {
    PathParts p = splitPath(tool::wstring(r.path));
    EXPECT_TRUE(p.drive.is_empty());
    EXPECT_EQ(tool::utf8_of(p.folder), r.folder);
    EXPECT_EQ(tool::utf8_of(p.name), r.name);
    EXPECT_EQ(tool::utf8_of(p.extension), r.extension);
  }
}

TEST(ModulePath, NamesFilesBesideTheProgram) {
  char exe[4096];
  // readlink writes no terminator, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::string folder(exe, size_t(n));
  folder.resize(folder.rfind('/') + 1);
  tool::wstring out;
  moduleRelativePath(out, u"plugin.so", nullptr);
  EXPECT_EQ(tool::utf8_of(out), folder + "plugin.so");
  // The same string is passed again: a null name must replace the earlier result with the folder
  // alone.
  moduleRelativePath(out, nullptr, nullptr);
  EXPECT_EQ(tool::utf8_of(out), folder);
  EXPECT_EQ(tool::utf8_of(moduleFolder(nullptr)), folder);
}

TEST(SpecialFolders, FollowTheHomeAndXdgFolders) {
  scratch_folder scratch;
  const std::string& home = scratch.path();
  environment_guard env;
  // HOME gets a trailing slash on purpose; the results below must come out without it or a doubled
  // one.
  env.set("HOME", (home + "/").c_str());
  env.set("XDG_DATA_HOME", nullptr);
  env.set("XDG_CONFIG_HOME", nullptr);
  env.set("XDG_DATA_DIRS", nullptr);
  EXPECT_EQ(tool::utf8_of(specialFolderPath(folderUserHome)), home);
  EXPECT_EQ(tool::utf8_of(specialFolderPath(folderUserAppData)), home + "/.local/share");
  EXPECT_EQ(tool::utf8_of(specialFolderPath(folderCommonAppData)), "/usr/local/share");
  EXPECT_EQ(tool::utf8_of(specialFolderPath(folderUserDocuments)), home);
  EXPECT_EQ(tool::utf8_of(specialFolderPath(folderCommonDocuments)), "");
  EXPECT_EQ(tool::utf8_of(specialFolderPath(99)), "");

  env.set("XDG_DATA_HOME", "/srv/data/");
  // The relative entry is passed over, so the first absolute one, "/opt/share", is the answer.
  env.set("XDG_DATA_DIRS", "relative:/opt/share:/usr/share");
  // With XDG_CONFIG_HOME unset the file is looked for in ".config" under HOME, and its "$HOME" is
  // expanded.
  scratch.write(".config/user-dirs.dirs",
                "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(tool::utf8_of(specialFolderPath(folderUserAppData)), "/srv/data");
  EXPECT_EQ(tool::utf8_of(specialFolderPath(folderCommonAppData)), "/opt/share");
  EXPECT_EQ(tool::utf8_of(specialFolderPath(folderUserDocuments)), home + "/Docs");
}

TEST(ExecuteAndWait, RunsWithoutAShellInTheGivenFolder) {
  scratch_folder scratch;
  const std::string& folder = scratch.path();
  // Quotes keep the blank inside one name; ";" is no command separator.
  EXPECT_TRUE(executeAndWait(u"touch", u"\"a b.txt\" c.txt;touch d.txt", tool::wide_of(folder)));
  EXPECT_TRUE(scratch.exists("a b.txt"));
  EXPECT_TRUE(scratch.exists("c.txt;touch"));
  EXPECT_TRUE(scratch.exists("d.txt"));
  EXPECT_FALSE(scratch.exists("c.txt"));
  // A program that cannot be started and a folder that does not exist are both reported as false.
  EXPECT_FALSE(executeAndWait(u"/no/such/program", u"", tool::wide_of(folder)));
  EXPECT_FALSE(executeAndWait(u"touch", u"x", u"/no/such/folder"));
}

TEST(LocaleNames, ComeFromTheEnvironment) {
  environment_guard env;
  // LC_ALL takes precedence over the other locale variables, so the machine's own settings do not
  // matter. The character set and the modifier are dropped: "de_AT.UTF-8@euro" leaves "de" and
  // "AT".
  env.set("LC_ALL", "de_AT.UTF-8@euro");
  tool::string language, country;
  EXPECT_TRUE(localeNames(language, country, true));
  EXPECT_STREQ(language.c_str(), "de");
  EXPECT_STREQ(country.c_str(), "AT");
  // "C" names neither language nor country, so English and US stand in, overwriting the strings
  // from the first call.
  env.set("LC_ALL", "C");
  EXPECT_TRUE(localeNames(language, country, true));
  EXPECT_STREQ(language.c_str(), "en");
  EXPECT_STREQ(country.c_str(), "US");
}

}  // namespace

}  // namespace qvtest
