// Virtual paths resolved against the library and application roots.
#include <ostream>

#include "host/base/virtual_path.h"
#include "tests/host/host_session.h"
#include "tests/scratch_folder.h"

namespace qv_host_test {
namespace {

// Each row is one call of resolveVirtualPath: path and the trailing flag go in, and expected is
// the whole result. The rows run as separate parameterized tests against fixed roots, and two
// plain tests below cover an empty application root and the warning for the code scheme. The roots
// are shared by the whole program, so each test puts back the ones it found.
struct path_case {
  const char* name;
  const char* path;
  bool trailing;
  const char* expected;
};

// Cases print as their names, never as raw bytes.
void PrintTo(const path_case& c, std::ostream* os) { *os << c.name; }

const path_case path_cases[] = {
    {"App", "app://img/a.png", false, "/work/demo/img/a.png"},
    {"DataIsTheAppFolder", "data://img/a.png", false, "/work/demo/img/a.png"},
    {"Lib", "lib://x/y.qv", false, "/work/x/y.qv"},
    {"Mod", "mod://m.qv", false, "/work/modules/m.qv"},
    {"CodeIsLib", "code://x.qv", false, "/work/x.qv"},
    {"PlainPathOnlyNormalised", "C:\\tmp\\a", false, "C:/tmp/a"},
    {"PlainPathWithTrailing", "/tmp/a", true, "/tmp/a/"},
    {"TrailingNotDoubled", "/tmp/a/", true, "/tmp/a/"},
    {"UpperCaseSchemeNotResolved", "APP://x", false, "APP://x"},
    {"BackslashesTurned", "app://a\\b", false, "/work/demo/a/b"},
    {"EmptyStaysEmpty", "", true, ""},
};

class VirtualPathTest : public ::testing::TestWithParam<path_case> {
 protected:
  void SetUp() override {
    saved_lib = libraryRoot();
    saved_app = applicationRoot();
    setLibRoot(u"/work/");
    setAppRoot(u"/work/demo/");
  }
  void TearDown() override {
    setLibRoot(saved_lib);
    setAppRoot(saved_app);
  }
  tool::wstring saved_lib, saved_app;
};

TEST_P(VirtualPathTest, Resolves) {
  const path_case& c = GetParam();
  tool::wstring path = tool::wide_of(c.path);
  resolveVirtualPath(path, c.trailing);
  EXPECT_EQ(tool::utf8_of(path), c.expected);
}

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, VirtualPathTest, ::testing::ValuesIn(path_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VirtualPathRoots, AppPathBeforeAnyApplicationIsTheRestAlone) {
  tool::wstring saved = applicationRoot();
  setAppRoot(u"");
  tool::wstring path = u"app://x";
  resolveVirtualPath(path, false);
  EXPECT_EQ(tool::utf8_of(path), "x");
  setAppRoot(saved);
}

TEST(VirtualPathRoots, CodeSchemeWritesOneWarningLine) {
  qvtest::scratch_folder folder;
  host_session s(folder, "none.app");
  // Text written before this point is cut off, so the comparison below also fails on a second
  // warning line.
  size_t before = s.text().size();
  tool::wstring saved = libraryRoot();
  setLibRoot(u"/lib/");
  tool::wstring path = u"code://x.qv";
  resolveVirtualPath(path, false);
  setLibRoot(saved);
  EXPECT_EQ(s.text().substr(before), "Log-W:\t0\tObsolete 'code://' usage! Please use 'lib://' instead. Usage: 'code://x.qv'\n");
}

}  // namespace
}  // namespace qv_host_test
