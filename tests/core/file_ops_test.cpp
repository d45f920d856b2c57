/*
 * Runs the filesystem wrappers against real files in a temporary folder that each test gets for
 * itself. The fixture builds every path twice, narrow for the C and C++ libraries and UTF-16 for
 * the wrappers, so results can be checked without relying on the code under test. Scans report
 * through a collector that records names and flags and can stop the listing early. The last test
 * makes allocations fail one by one and has to disarm that hook before it checks anything.
 */
#include "core/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/alloc_fail.h"
#include "core/folder_item.h"
#include "core/folder_scan.h"

namespace qvtest {

namespace {

using namespace tool;
namespace fs = tool::filesystem;

// Turns each char into one UTF-16 unit without decoding, which is right for ASCII only. Non-ASCII
// names must be appended as UTF-16 literals.
std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A fresh folder per test, removed with everything in it afterwards.
class FileOps : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array. A fatal
    // failure here keeps the test body from running.
    char tmpl[] = "/tmp/qv_file_ops_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  // The single quotes keep the path one shell word; the fixed template puts no quote into it.
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

  std::string path(const std::string& name) const { return root_ + "/" + name; }
  std::u16string wpath(const std::string& name) const { return wide(path(name)); }
  void write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // next call looks.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    // A missing file reads as an empty string, the same as an empty one.
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string root_;
};

TEST_F(FileOps, FoldersAndFiles) {
  EXPECT_TRUE(fs::mkdir(wpath("d").c_str()));
  // Creating a folder that already exists counts as failure.
  EXPECT_FALSE(fs::mkdir(wpath("d").c_str()));
  EXPECT_TRUE(fs::is_dir(wpath("d").c_str()));
  EXPECT_TRUE(fs::is_dir(wpath("d/").c_str()));
  EXPECT_FALSE(fs::is_file(wpath("d").c_str()));
  EXPECT_TRUE(fs::is_dir(u"/"));
  write("f.txt", "hello");
  EXPECT_TRUE(fs::is_file(wpath("f.txt").c_str()));
  EXPECT_FALSE(fs::is_dir(wpath("f.txt").c_str()));
  EXPECT_FALSE(fs::is_dir(wpath("f.txt/").c_str()));
  EXPECT_FALSE(fs::is_file(wpath("missing").c_str()));
  EXPECT_EQ(fs::file_size(wpath("f.txt").c_str()), 5);
  // Missing files and folders give 0, so a size of 0 does not prove that an empty file exists.
  EXPECT_EQ(fs::file_size(wpath("missing").c_str()), 0);
  EXPECT_EQ(fs::file_size(wpath("d").c_str()), 0);
  // Each removal accepts only its own kind, and the refused call must leave the target for the
  // matching one below.
  EXPECT_FALSE(fs::rmdir(wpath("f.txt").c_str()));
  EXPECT_FALSE(fs::delete_file(wpath("d").c_str()));
  EXPECT_TRUE(fs::delete_file(wpath("f.txt").c_str()));
  EXPECT_FALSE(fs::delete_file(wpath("f.txt").c_str()));
  EXPECT_TRUE(fs::rmdir(wpath("d").c_str()));
  EXPECT_FALSE(fs::is_dir(wpath("d").c_str()));
  EXPECT_FALSE(fs::is_file(nullptr));
  EXPECT_FALSE(fs::is_dir(u""));
}

TEST_F(FileOps, NonAsciiPathsAreUtf8OnDisk) {
  // wpath("") ends in a slash, so the name can follow directly. U+1F600 is two UTF-16 units but
  // must become one four-byte sequence.
  std::u16string name = wpath("") + u"caf\u00E9 \u4E2D\U0001F600";
  EXPECT_TRUE(fs::mkdir(name.c_str()));
  struct stat st;
  // Asking stat with the raw bytes catches an encoding error that mkdir and is_dir might share.
  EXPECT_EQ(::stat(path("caf\xC3\xA9 \xE4\xB8\xAD\xF0\x9F\x98\x80").c_str(), &st), 0);
  EXPECT_TRUE(fs::is_dir(name.c_str()));
}

TEST_F(FileOps, CopyFile) {
  // The distinct tail after 200000 equal bytes shows whether the end of the file was copied too.
  write("a", std::string(200000, 'x') + "end");
  write("b", "old");
  EXPECT_FALSE(fs::copy_file(wpath("a").c_str(), wpath("b").c_str(), false));
  EXPECT_EQ(read("b"), "old");
  EXPECT_TRUE(fs::copy_file(wpath("a").c_str(), wpath("b").c_str(), true));
  EXPECT_EQ(read("b"), read("a"));
  EXPECT_TRUE(fs::copy_file(wpath("a").c_str(), wpath("c").c_str(), false));
  EXPECT_EQ(read("c"), read("a"));
  // Even with overwriting allowed, a missing source must not leave an empty target behind.
  EXPECT_FALSE(fs::copy_file(wpath("missing").c_str(), wpath("d").c_str(), true));
  EXPECT_FALSE(fs::is_file(wpath("d").c_str()));
  // A longer target is cut to the source's length.
  write("long", std::string(300000, 'y'));
  write("short", "tiny");
  EXPECT_TRUE(fs::copy_file(wpath("short").c_str(), wpath("long").c_str(), true));
  EXPECT_EQ(read("long"), "tiny");
}

// A copy onto the same file, under its own name or another, fails and
// leaves the file as it was.
TEST_F(FileOps, CopyOntoItselfKeepsTheFile) {
  write("a", "precious");
  // Both links reach the same file under other names, so comparing path texts would not detect
  // them, and truncating the target first would destroy the source.
  ASSERT_EQ(::link(path("a").c_str(), path("hard").c_str()), 0);
  ASSERT_EQ(::symlink(path("a").c_str(), path("soft").c_str()), 0);
  for (const char* target : {"a", "hard", "soft"}) {
    EXPECT_FALSE(fs::copy_file(wpath("a").c_str(), wpath(target).c_str(), true)) << target;
    EXPECT_EQ(read("a"), "precious") << target;
  }
}

TEST_F(FileOps, FileSizeClampsAtTheLargestInt) {
  std::string big = path("big");
  FILE* f = std::fopen(big.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The low 32 bits of this size are 5, so a plain cast to int would give 5 instead of the clamped
  // maximum.
  ASSERT_EQ(::ftruncate(fileno(f), (off_t(1) << 32) + 5), 0);  // sparse
  std::fclose(f);
  EXPECT_EQ(fs::file_size(wpath("big").c_str()), 0x7FFFFFFF);
}

struct collector : fs::scan_callback_w {
  std::vector<std::u16string> names;
  std::vector<uint32_t> flags;
  // -1 never equals the number of names, so by default the scan runs to its end.
  int stop_after = -1;
  bool on_entry(const wstring& name, uint32_t f) override {
    names.emplace_back(name.c_str(), size_t(name.length()));
    flags.push_back(f);
    // Returning false ends the scan, and the entry just passed still counts: with stop_after 1 the
    // scan returns 1.
    return int(names.size()) != stop_after;
  }
};

TEST_F(FileOps, ScanMatchesLikeWindowsAndSorts) {
  write("b.txt", "");
  write("A.TXT", "");
  write("c.dat", "");
  write(".hidden", "");
  write("noext", "");
  ASSERT_TRUE(fs::mkdir(wpath("sub").c_str()));
  ::chmod(path("c.dat").c_str(), 0444);

  collector all;
  // "*.*" also takes names without a dot, such as noext and sub. The six entries made above plus
  // "." and ".." give 8.
  EXPECT_EQ(fs::scan(wpath("*.*").c_str(), &all), 8);
  std::vector<std::u16string> expect = {u".", u"..", u".hidden", u"A.TXT", u"b.txt", u"c.dat", u"noext", u"sub"};
  EXPECT_EQ(all.names, expect);
  // Flags are compared whole, so "." must be a directory and not also hidden, despite its leading
  // dot.
  EXPECT_EQ(all.flags[0], fs::directory);
  EXPECT_EQ(all.flags[2], fs::hidden);
  EXPECT_EQ(all.flags[5], fs::read_only);
  EXPECT_EQ(all.flags[7], fs::directory);

  collector txt;
  EXPECT_EQ(fs::scan(wpath("*.txt").c_str(), &txt), 2);
  EXPECT_EQ(txt.names, (std::vector<std::u16string>{u"A.TXT", u"b.txt"}));

  collector one;
  EXPECT_EQ(fs::scan(wpath("?.TxT").c_str(), &one), 2);

  collector first;
  first.stop_after = 1;
  EXPECT_EQ(fs::scan(wpath("*").c_str(), &first), 1);

  // One collector serves all the failing scans, so the final check covers every one that received
  // it.
  collector none;
  EXPECT_EQ(fs::scan(wpath("*.zip").c_str(), &none), 0);
  EXPECT_EQ(fs::scan(wpath("nofolder/*").c_str(), &none), 0);
  EXPECT_EQ(fs::scan(u"", &none), 0);
  EXPECT_EQ(fs::scan(nullptr, &none), 0);
  EXPECT_EQ(fs::scan(wpath("*").c_str(), nullptr), 0);
  EXPECT_TRUE(none.names.empty());

  fs::scan_callback_w base;
  // Without a wildcard the pattern names the folder entry itself, not its contents.
  EXPECT_EQ(fs::scan(wpath("sub").c_str(), &base), 1);
}

// A listing that runs out of memory part way is an error, never a shorter
// folder: with each counted allocation failing in turn, a scan either
// raises std::bad_alloc before passing any entry or passes them all.
TEST_F(FileOps, ScanThatRunsOutOfMemoryPassesNoPartOfTheFolder) {
  for (int i = 0; i < 40; ++i) write("f" + std::to_string(i), "");
  int failures = 0;
  // Round n fails the nth counted allocation. The first round in which nothing failed means that n
  // has passed the last one, so each has had its turn.
  for (long long n = 1;; ++n) {
    collector got;
    // Stays -1 when scan throws, because the assignment is then skipped.
    int count = -1;
    tool::arm_allocation_failure_at(n);
    try {
      count = fs::scan(wpath("*").c_str(), &got);
    } catch (const std::bad_alloc&) {
    }
    bool failed = tool::allocation_failed();
    // Disarmed before the expectations, so that their own allocations cannot be hit.
    tool::disarm_allocation_failure();
    if (count < 0) {
      EXPECT_TRUE(failed);
      EXPECT_TRUE(got.names.empty()) << "allocation " << n;
    } else {
      // A scan that returns normally must be complete, even if an allocation failed on the way: 40
      // files plus "." and "..".
      EXPECT_EQ(count, 42) << "allocation " << n;
      EXPECT_EQ(got.names.size(), 42u) << "allocation " << n;
    }
    if (!failed) break;
    ++failures;
    // Bounds the loop in case a failure is reported in every round.
    ASSERT_LT(n, 10000);
  }
  // Without this the test would pass even if no allocation were ever counted.
  EXPECT_GT(failures, 0);
}

}  // namespace

}  // namespace qvtest
