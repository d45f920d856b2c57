// Zip and Unzip as an application's scripts see them, beside the script
// tests of tests/scripts: archives named by data paths.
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

}  // namespace
}  // namespace services_testing
