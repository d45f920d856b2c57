// Zip and Unzip as an application's scripts see them, beside the script
// tests of tests/scripts: archives named by data paths, and the warning for
// an archive written outside them.
#include <gtest/gtest.h>

#include "tests/services/sensor_script_app.h"

namespace services_testing {
namespace {

TEST(ArchiveScriptTest, DataPathsAreTheApplicationsFolder) {
  script_app app("zip");
  ASSERT_NE(app.vm, nullptr);
  app.folder.write("demo/note.txt", "note");
  app.folder.write("demo/out/kept.txt", "");
  EXPECT_EQ(app.run(u"var z = new Zip(\"data://a.zip\"); z.add(\"data://note.txt\"); z.close();"
                    u"var u = new Unzip(\"data://a.zip\"); = u.count + \" \" + u.currentFileInfo.fileName;"
                    u"u.unzip(\"data://out\"); u.close();"),
            "1 note.txt");
  EXPECT_TRUE(app.folder.exists("demo/a.zip"));
  EXPECT_EQ(app.folder.read("demo/out/note.txt"), "note");
}

TEST(ArchiveScriptTest, AnArchiveWrittenOutsideTheDataIsWarnedAbout) {
  script_app app("zip");
  ASSERT_NE(app.vm, nullptr);
  std::string outside = app.folder.file("outside.zip");
  std::string log = app.run(u"var z = new Zip(\"" + std::u16string(outside.begin(), outside.end()) + u"\"); z.close();");
  EXPECT_EQ(log, "Log-W:\t0\tDestination should starts with 'data://'. Destination: '" + outside + "'\n");
  EXPECT_EQ(app.run(u"var d = new Zip(\"data://inside.zip\"); d.close();"), "");
}

}  // namespace
}  // namespace services_testing
