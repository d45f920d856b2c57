// Plug-in libraries: file names, the plain-name rule, and loading the
// sample plug-in built beside the tests (and failing on the broken ones).
#include <string>

#include "engine/native_library.h"
#include "engine/nolvek_api.h"
#include "engine/resolve.h"
#include "engine/string_obj.h"
#include "host/base/module_path.h"
#include "tests/engine/engine_fixture.h"

namespace qvtest {
using namespace nlv;
namespace {

// Checks how a plug-in's name becomes a file name, which names are accepted, and what loading does
// to the scope. The name rules are tested on strings alone; the other tests load libraries that
// lie beside the test program, once directly by path and once through include_native_library,
// which takes a script value and raises where the direct call returns false.
struct file_case {
  const char* name;
  const char16_t* path;
  const char16_t* file;
};

const file_case file_cases[] = {
    {"bare_name_gets_so", u"lib", u"lib.so"},
    {"so_is_kept", u"lib.so", u"lib.so"},
    {"dll_becomes_so", u"lib.dll", u"lib.so"},
    {"upper_case_extension_gets_so", u"lib.DLL", u"lib.DLL.so"},
};

class LibraryFileTest : public ::testing::TestWithParam<file_case> {};

TEST_P(LibraryFileTest, MapsTheName) {
  EXPECT_EQ(native_library_file(tool::wstring(GetParam().path)), tool::wstring(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Names, LibraryFileTest, ::testing::ValuesIn(file_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryNameTest, OnlyPlainFileNamesAreAccepted) {
  EXPECT_TRUE(is_plain_library_name(tool::wstring(u"sample")));
  EXPECT_TRUE(is_plain_library_name(tool::wstring(u"sample.dll")));
  // Both kinds of slash are refused, as are the empty name and "..", so an accepted name cannot
  // lead out of the library folder.
  for (const char16_t* bad : {u"", u"../sample", u"dir/sample", u"dir\\sample", u"/abs", u".."})
    EXPECT_FALSE(is_plain_library_name(tool::wstring(bad))) << narrow(tool::wstring(bad));
}

class NativeLibraryTest : public engine_test {
 protected:
  tool::wstring beside_program(const char16_t* name) {
    tool::wstring path;
    moduleRelativePath(path, name, nullptr);
    return path;
  }
  value global(const char* name) {
    // Starts unset and the result of the lookup is ignored, so a name that is not bound comes back
    // unset.
    value out{};
    scope_chain_lookup(&vm->global_scope(), sym(name), &out);
    return out;
  }
};

TEST_F(NativeLibraryTest, TheSamplePluginDefinesItsClass) {
  ASSERT_TRUE(load_native_library(*vm, beside_program(u"nolvek_sample")));
  value cls = global("Counter");
  EXPECT_EQ(printed(cls), "[type Counter]");
  value obj = record_of(cls)->new_instance(*vm, cls);
  // Comparing with a std::string compares the characters, not the addresses of two literals.
  EXPECT_EQ(record_of(obj)->name, std::string("Counter"));
}

TEST_F(NativeLibraryTest, BrokenOrMissingLibrariesDoNotLoad) {
  EXPECT_FALSE(load_native_library(*vm, beside_program(u"nolvek_missing")));
  EXPECT_FALSE(load_native_library(*vm, beside_program(u"nolvek_garbage")));
  EXPECT_FALSE(load_native_library(*vm, beside_program(u"nolvek_no_entry.dll")));
  // A failed load must leave no class behind in the scope.
  EXPECT_FALSE(value_is_set(global("Counter")));
}

TEST_F(NativeLibraryTest, IncludeLoadsOnceAndReportsBadNamesWithTheirPath) {
  EXPECT_TRUE(include_native_library(vm->global_scope(), make_string(*vm, u"nolvek_sample.dll", 17)));
  // The name exactly as given, extension included, is bound to true. The second include of that
  // name returns false instead of loading again.
  EXPECT_EQ(global("nolvek_sample.dll"), true_value);
  EXPECT_FALSE(include_native_library(vm->global_scope(), make_string(*vm, u"nolvek_sample.dll", 17)));
  std::string message;
  EXPECT_EQ(raised([&] { include_native_library(vm->global_scope(), sym("nolvek_missing")); }, &message), 18);
  // The script gave a bare name, but the message shows the full path that was tried.
  EXPECT_EQ(message, "File not found - " + narrow(beside_program(u"nolvek_missing")));
  // A name with a path in it raises the same code as a missing file, and so does a library without
  // its entry point.
  EXPECT_EQ(raised([&] { include_native_library(vm->global_scope(), sym("../nolvek_sample")); }, &message),
            18);
  EXPECT_EQ(raised([&] { include_native_library(vm->global_scope(), sym("nolvek_no_entry")); }), 18);
}

}  // namespace
}  // namespace qvtest
