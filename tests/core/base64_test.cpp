/*
 * Checks the base64 encoder in its string and array forms, the random identifiers, and the codes
 * and names of operating systems. The expected texts are fixed, except for the identifiers, where
 * only length, alphabet and uniqueness can be tested.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>

#include "core/os_name.h"
#include "core/unique_id.h"

namespace qvtest {

namespace {

using namespace tool;

// The slice points into the string and copies nothing, so the string must outlive it.
slice<byte> bytes_of(const std::string& s) { return slice<byte>(reinterpret_cast<const byte*>(s.data()), int(s.size())); }

TEST(Base64, Encodes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Man", "TWFu"}, {"Ma", "TWE="}, {"M", "TQ=="}, {"", ""}, {"foobar", "Zm9vYmFy"},
      {std::string("\xFF\xFE\x00", 3), "//4A"},
  };
  for (const auto& c : cases) EXPECT_STREQ(base64(bytes_of(c.in)).c_str(), c.out.c_str()) << c.out;

  std::string hundred(100, '\x5A');
  string text = base64(bytes_of(hundred));
  // 100 bytes are 33 groups of three and one byte over: 34 groups of 4 characters, with no line
  // breaks.
  EXPECT_EQ(text.length(), 136);
  EXPECT_EQ(std::string(text.c_str()).find('\n'), std::string::npos);
}

TEST(Base64, StreamAndArrayFormsAgree) {
  std::string data;
  for (int i = 0; i < 5000; ++i) data += char(i * 7);
  string direct = base64(bytes_of(data));
  array<char> out;
  // The array form appends, so what is already there has to survive.
  out.push_or_throw("x:", 2);
  ASSERT_TRUE(base64_encode(bytes_of(data), out));
  ASSERT_EQ(out.size(), direct.length() + 2);
  EXPECT_EQ(std::string(out.head() + 2, size_t(direct.length())), direct.c_str());
}

// Text longer than a string may hold is a failure, never an empty answer
// (the length is checked before any byte is read).
TEST(Base64, TextTooLongForAStringThrows) {
  // 1,700,000,000 bytes would need 2,266,666,668 characters, more than a 32-bit signed length can
  // hold.
  byte one = 0;
  EXPECT_THROW(base64(slice<byte>(&one, 1700000000)), std::bad_alloc);
}

TEST(UniqueId, RandomBase36Text) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    string id = unique_id();
    EXPECT_GE(id.length(), 4);
    EXPECT_LE(id.length(), 28);
    for (char c : std::string(id.c_str())) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << id.c_str();
    seen.insert(id.c_str());
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(OsName, CodesAndNames) {
  // These three checks hold only when the tests run on Linux.
  EXPECT_EQ(detect_os(), 2304);
  EXPECT_EQ(os_id(), 2304);
  EXPECT_STREQ(os_name(), "Linux");
  const struct {
    int code;
    const char* name;
  } cases[] = {{0, "Unknown"}, {16, "Windows"}, {21, "Windows"}, {22, "Unknown"}, {49, "Windows"},
               {80, "Windows"}, {257, "Symbian"}, {512, "bada"}, {768, "Android"}, {1024, "iOS"},
               {2048, "Mac"}, {2304, "Linux"}, {-1, "Unknown"}};
  // Codes outside the known ones give "Unknown", even between two Windows codes: 21 and 49 are
  // Windows, 22 is not.
  for (const auto& c : cases) EXPECT_STREQ(os_name(c.code), c.name) << c.code;
}

}  // namespace

}  // namespace qvtest
