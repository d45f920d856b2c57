// SHA1 and AES as an application's scripts see them, beside the script
// tests of tests/scripts: every file named by a data path, and the warning
// for a result written outside the data.
#include <gtest/gtest.h>

#include "tests/services/sensor_script_app.h"

namespace services_testing {
namespace {

// An application with a text in its data.
class CryptoScriptTest : public ::testing::Test {
 protected:
  CryptoScriptTest() { app.folder.write("demo/plain.txt", "plain text"); }
  script_app app{"crypto"};
};

TEST_F(CryptoScriptTest, DataPathsAreTheApplicationsFolderForSourceAndResult) {
  EXPECT_EQ(app.run(u"= AES.fileEncrypt(\"data://plain.txt\", \"data://sealed.bin\", \"k\") + \" \" +"
                    u"AES.fileDecrypt(\"data://sealed.bin\", \"data://opened.txt\", \"k\");"),
            "true true");
  EXPECT_NE(app.folder.read("demo/sealed.bin"), "");
  EXPECT_EQ(app.folder.read("demo/opened.txt"), "plain text");
}

TEST_F(CryptoScriptTest, TheDigestOfADataPathIsTheDigestOfItsFile) {
  EXPECT_EQ(app.run(u"var a = SHA1.file(\"data://plain.txt\"), b = SHA1.string(\"plain text\"), same = true;"
                    u"for (var i = 0; i < 20; i++) same = same && a[i] == b[i];"
                    u"= same;"),
            "true");
}

// The source is only read: a source outside the data is not warned about.
TEST_F(CryptoScriptTest, OnlyAResultWrittenOutsideTheDataIsWarnedAbout) {
  std::string outside = app.folder.file("outside.bin");
  std::u16string wide(outside.begin(), outside.end());
  EXPECT_EQ(app.run(u"AES.fileEncrypt(\"data://plain.txt\", \"" + wide + u"\", \"k\");"),
            "Log-W:\t0\tDestination should starts with 'data://'. Destination: '" + outside + "'\n");
  EXPECT_EQ(app.run(u"AES.fileDecrypt(\"" + wide + u"\", \"data://opened.txt\", \"k\");"), "");
  EXPECT_EQ(app.folder.read("demo/opened.txt"), "plain text");
}

}  // namespace
}  // namespace services_testing
