// The log file sink: a line is in the file as soon as it ends, so a run
// that dies later still leaves it; a started line waits for its end or a
// flush rather than going out character by character.
#include <gtest/gtest.h>

#include <string>

#include "host/console_sink.h"
#include "tests/scratch_folder.h"

namespace {

TEST(ConsoleFile, EachEndedLineReachesTheFileAndAStartedOneWaitsForTheFlush) {
  qvtest::scratch_folder folder;
  std::string path = folder.file("console.txt");
  nolvek::file_ostream log(tool::wstring::from_utf8(path.c_str(), int(path.size())));
  ASSERT_TRUE(log.is_open());
  auto put = [&](const char* text) {
    for (const char* c = text; *c; ++c) ASSERT_TRUE(log.put(*c));
  };
  put("first\n");
  EXPECT_EQ(folder.read("console.txt"), "first\n");
  put("second\nthi");
  EXPECT_EQ(folder.read("console.txt"), "first\nsecond\n");
  log.flush();
  EXPECT_EQ(folder.read("console.txt"), "first\nsecond\nthi");
}

}  // namespace
