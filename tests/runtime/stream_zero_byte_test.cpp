// A zero byte read from a file is a character like any other: readln keeps
// it inside the line and getc answers 0 for it, not the end of the stream.
#include <string>

#include "tests/runtime/script_fixture.h"

namespace qv_runtime_test {

namespace {

class StreamZeroByte : public script_fixture {
 protected:
  temp_folder dir;
};

TEST_F(StreamZeroByte, IsReadAsTheCharacterZero) {
  dir.write("zeros.bin", std::string("a\0b\n\0", 5));
  EXPECT_EQ(run("var r = Stream.openFile(\"" + dir.file("zeros.bin") + "\", \"rb\"); var line = r.readln();"
                "for (var i = 0; i < line.length; i++) { = line.charCodeAt(i); = \" \"; }"
                "= r.getc(); = \" \"; = r.getc(); = \" \"; = r.readln();"),
            "97 0 98 0 undefined undefined");
}

}  // namespace

}  // namespace qv_runtime_test
