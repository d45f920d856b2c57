// Zip and Unzip as an application's scripts see them, beside the script
// tests of tests/scripts: archives named by data paths, the warning for an
// archive written outside them, and archives written to a full disk.
#include <gtest/gtest.h>

#include "tests/file_size_limit.h"
#include "tests/services/sensor_script_app.h"
#include "tests/services/test_bytes.h"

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

// A disk that fills while the entry is written fails that add, every later
// add and the close; one that fills at the central directory fails the
// close. A second close has nothing more to say.
TEST(ArchiveScriptTest, AWriteOntoAFullDiskIsRaised) {
  const std::u16string script =
      u"var z = new Zip(\"data://a.zip\");"
      u"function run(what, f) { try { f(); = what + \" done\\n\"; } catch (e) { = what + \": \" + e.message + \"\\n\"; } }"
      u"run(\"add\", function() { z.add(\"data://file.bin\"); });"
      u"run(\"later add\", function() { z.add(\"data://small.txt\"); });"
      u"run(\"close\", function() { z.close(); });"
      u"run(\"second close\", function() { z.close(); });";
  const std::string failed = "Error writing archive! The archive is incomplete.";
  const struct {
    const char* disk;
    size_t file_bytes;
    rlim_t room;
    std::string log;
  } cases[] = {
      {"fills within the entry", 20000, 1000,
       "add: " + failed + "\nlater add: " + failed + "\nclose: " + failed + "\nsecond close done\n"},
      {"fills at the directory", 100, 250, "add done\nlater add done\nclose: " + failed + "\nsecond close done\n"},
      {"holds the archive", 100, 100000, "add done\nlater add done\nclose done\nsecond close done\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.disk);
    script_app app("zip");
    ASSERT_NE(app.vm, nullptr);
    app.folder.write("demo/file.bin", pattern_bytes(c.file_bytes));
    app.folder.write("demo/small.txt", "small");
    qvtest::file_size_limit disk(c.room);
    EXPECT_EQ(app.run(script), c.log);
  }
}

}  // namespace
}  // namespace services_testing
