// AES as an application's scripts see it, beside the script tests of
// tests/scripts: both files named by data paths, and the warning for a
// result written outside the data.
#include <gtest/gtest.h>

#include "tests/services/sensor_script_app.h"

namespace services_testing {
namespace {

// An application with a text in its data.
class AesScriptTest : public ::testing::Test {
 protected:
  AesScriptTest() { app.folder.write("demo/plain.txt", "plain text"); }
  script_app app{"crypto"};
};

TEST_F(AesScriptTest, DataPathsAreTheApplicationsFolderForSourceAndResult) {
  EXPECT_EQ(app.run(u"= AES.fileEncrypt(\"data://plain.txt\", \"data://sealed.bin\", \"k\") + \" \" +"
                    u"AES.fileDecrypt(\"data://sealed.bin\", \"data://opened.txt\", \"k\");"),
            "true true");
  EXPECT_NE(app.folder.read("demo/sealed.bin"), "");
  EXPECT_EQ(app.folder.read("demo/opened.txt"), "plain text");
}

// The source is only read: a source outside the data is not warned about.
TEST_F(AesScriptTest, OnlyAResultWrittenOutsideTheDataIsWarnedAbout) {
  std::string outside = app.folder.file("outside.bin");
  std::u16string wide(outside.begin(), outside.end());
  EXPECT_EQ(app.run(u"AES.fileEncrypt(\"data://plain.txt\", \"" + wide + u"\", \"k\");"),
            "Log-W:\t0\tDestination should starts with 'data://'. Destination: '" + outside + "'\n");
  EXPECT_EQ(app.run(u"AES.fileDecrypt(\"" + wide + u"\", \"data://opened.txt\", \"k\");"), "");
  EXPECT_EQ(app.folder.read("demo/opened.txt"), "plain text");
}

}  // namespace
}  // namespace services_testing
