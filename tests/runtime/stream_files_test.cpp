// The Stream class against files and native streams: writing and reading
// files, the destination warning, writes the stream refused answered as
// false, time-outs as error 27, the standard objects following the VM's
// slots, and the finaliser closing what a script dropped.
#include <string>
#include <vector>

#include "engine/stream.h"
#include "host/base/flags.h"
#include "tests/case_name.h"
#include "tests/runtime/script_fixture.h"

namespace qv_runtime_test {

namespace {

// The path goes between the quotes as it stands, with nothing escaped, so it must hold no quote or
// backslash.
std::string text_literal(const std::string& path) { return "\"" + path + "\""; }

// Takes `room` characters, then refuses every one.
class refusing_stream final : public nlv::stream {
 public:
  explicit refusing_stream(int room) : room_(room) {}
  // Each character taken uses up one unit of room, and a refused one is not added to taken, so
  // taken shows exactly how far a write got.
  bool put(int ch) override {
    if (room_ <= 0) return false;
    --room_;
    taken += char(ch);
    return true;
  }
  bool is_output() override { return true; }
  std::string taken;

 private:
  int room_;
};

// Gives its text, then a socket's time-out (-2) for every later read.
class timing_out_stream final : public nlv::stream {
 public:
  explicit timing_out_stream(std::string text) : text_(std::move(text)) {}
  int get() override { return pos_ < text_.size() ? text_[pos_++] : -2; }
  bool is_input() override { return true; }

 private:
  std::string text_;
  size_t pos_ = 0;
};

// Gives whole code points, as a native stream may, then the end.
class code_point_stream final : public nlv::stream {
 public:
  explicit code_point_stream(std::vector<int> points) : points_(std::move(points)) {}
  int get() override { return pos_ < points_.size() ? points_[pos_++] : -1; }
  bool is_input() override { return true; }

 private:
  std::vector<int> points_;
  size_t pos_ = 0;
};

class StreamFiles : public script_fixture {
 protected:
  // Runs even when a failed assertion ends the test early, so the 1 that a test sets does not
  // silence the warnings of the next.
  ~StreamFiles() override { noWarnings = 0; }
  temp_folder dir;
  log_host host;
};

TEST_F(StreamFiles, WritesAFileAndReadsItsLinesBack) {
  std::string path = dir.file("lines.txt");
  // Each "=" in a script writes a value, and run answers everything written as one string, so the
  // expected text is the four answers joined.
  EXPECT_EQ(run("var w = Stream.openFile(" + text_literal(path) + ", \"wb\");"
                "= w.isOutput; = w.isInput; = w.name == " + text_literal(path) + ";"
                "w.print(\"one\\r\\ntwo\", 3); w.$n(); w.$(\"last\\r\"); = w.close(true) == " + text_literal(path) + ";"),
            "truefalsetruetrue");
  // print puts a blank between its arguments and adds no line end; the newline after the 3 comes
  // from $n().
  EXPECT_EQ(dir.read("lines.txt"), "one\r\ntwo 3\nlast\r");
  // A line loses its "\n" or "\r\n", so "one" has length 3 and "two 3" has 5. The last line keeps
  // its lone "\r" and so has 5 as well. The loop ends on undefined, which an empty line would not
  // give.
  EXPECT_EQ(run("var r = Stream.openFile(" + text_literal(path) + ", \"rb\"); = r.isInput;"
                "for (var l = r.readln(); l !== undefined; l = r.readln()) { = \"[\"; = l.length; = \"]\"; }"
                "= r.close();"),
            "true[3][5][5]true");
  // read keeps the line ends: 5 for "one\r\n", 6 for "two 3\n" and 5 for "last\r" make 16, and 111
  // is the code of "o".
  EXPECT_EQ(run("var u = Stream.openFile(" + text_literal(path) + ", \"r8\"); var b = u.read(); = b.length; = b[0];"),
            "16111");
  EXPECT_EQ(run("= Stream.openFile(" + text_literal(dir.file("missing.txt")) + ", \"r\");"), "null");
}

TEST_F(StreamFiles, OpeningForWritingOutsideDataWarnsAndStillOpens) {
  std::string path = dir.file("w.txt");
  std::string line = "Log-W:\t0\tDestination should starts with 'data://'. Destination: '" + path + "'\n";
  EXPECT_EQ(run("= Stream.openFile(" + text_literal(path) + ", \"w\").close();"), "true");
  EXPECT_EQ(host.lines, std::vector<std::string>{line});
  EXPECT_EQ(run("= Stream.openFile(" + text_literal(path) + ", \"r\").close();"), "true");
  // "r+" can write too, so it warns like "w", while the "r" before it added no line.
  EXPECT_EQ(run("= Stream.openFile(" + text_literal(path) + ", \"r+\").close();"), "true");
  EXPECT_EQ(host.lines, (std::vector<std::string>{line, line}));
  noWarnings = 1;
  EXPECT_EQ(run("= Stream.openFile(" + text_literal(path) + ", \"w\").close();"), "true");
  EXPECT_EQ(host.lines.size(), 2u);
}

struct refusal_case {
  const char* source;  // the call, on the Stream `s`
  int room;            // characters the stream takes before refusing
  std::string answer;
  std::string taken;
};

void PrintTo(const refusal_case& c, std::ostream* os) { qvtest::print_source(c.source, os); }

class RefusedWrites : public script_fixture, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(RefusedWrites, AreAnsweredAsFalse) {
  const refusal_case& c = GetParam();
  refusing_stream target(c.room);
  // Only the call under test writes to target. Its answer waits in the script variable r until the
  // fixture's output is back, because that is where run collects its text.
  vm->output = &target;
  run(std::string("var r = console.") + c.source + ";");
  vm->output = &output;
  EXPECT_EQ(target.taken, c.taken);
  EXPECT_EQ(run("= r;"), c.answer);
}

// The room counts separators and line ends as well. With room 5, "abc def" stops after the "d";
// println("ab") needs 3, so with 2 the text arrives whole but the refused newline still makes the
// answer false. "12345|ab" fits a room of 8 exactly.
INSTANTIATE_TEST_SUITE_P(
    Stream, RefusedWrites,
    ::testing::Values(refusal_case{"print(\"abc\", \"def\")", 100, "true", "abc def"},
                      refusal_case{"print(\"abc\", \"def\")", 5, "false", "abc d"},
                      refusal_case{"print(\"abc\", \"def\")", 3, "false", "abc"},
                      refusal_case{"print(12345)", 2, "false", "12"},
                      refusal_case{"println(\"ab\")", 2, "false", "ab"},
                      refusal_case{"println(\"ab\")", 3, "true", "ab\n"},
                      refusal_case{"$(\"ab\", #cd)", 3, "false", "abc"},
                      refusal_case{"$n(\"ab\")", 1, "false", "a"},
                      refusal_case{"$n(\"ab\")", 3, "true", "ab\n"},
                      refusal_case{"printf(\"%d|%s\", 12345, \"ab\")", 2, "false", "12"},
                      refusal_case{"printf(\"%d|%s\", 12345, \"ab\")", 8, "true", "12345|ab"},
                      refusal_case{"putc(65)", 0, "false", ""}),
    qvtest::by_source{});

TEST_F(StreamFiles, AFileOpenedForReadingRefusesWrites) {
  dir.write("r.txt", "content");
  // The five refused writes leave the reading position alone, so readln still gives the whole
  // content.
  EXPECT_EQ(run("var s = Stream.openFile(" + text_literal(dir.file("r.txt")) + ", \"r\");"
                "= s.print(\"x\"); = s.println(); = s.$(\"x\"); = s.$n(); = s.putc(65); = s.readln();"),
            "falsefalsefalsefalsefalsecontent");
}

TEST_F(StreamFiles, ATimeOutIsErrorTwentySevenNeverACharacter) {
  // A time-out in mid-line raises the error instead of answering the part already read. A line
  // whose "\n" has arrived is answered without another read, so "whole" never meets the time-out.
  const struct {
    const char* call;
    std::string text;
    std::string result;
  } cases[] = {
      {"getc()", "", "error 27: IO timeout"},
      {"getc()", "a", "97"},
      {"readln()", "", "error 27: IO timeout"},
      {"readln()", "half a line", "error 27: IO timeout"},
      {"readln()", "whole\n", "whole"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " after \"" + c.text + "\"");
    timing_out_stream in(c.text);
    vm->input = &in;
    EXPECT_EQ(run(std::string("= stdin.") + c.call + ";"), c.result);
    // The stream dies at the end of each pass, so the slot must not go on pointing at it.
    vm->input = nullptr;
  }
  // The encoder passes the time-out on as well.
  timing_out_stream in("");
  vm->input = &in;
  in.set_encoder(nlv::utf8_encoder_instance());
  EXPECT_EQ(run("= stdin.getc();"), "error 27: IO timeout");
  vm->input = nullptr;
}

// A stream that gives characters past the Basic Multilingual Plane whole:
// readln stores each as its surrogate pair, the first and the last such
// character and one between, within a line and last before the end.
TEST_F(StreamFiles, ReadlnStoresCodePointsPastTheBasicPlaneAsSurrogatePairs) {
  // 0x1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give d83d and its lower ten, 0x200,
  // give de00. 0xFFFF is the last code point that stays one unit. The second line ends with the
  // stream, not with a newline.
  code_point_stream in({'a', 0x10000, 0x1F600, 0x10FFFF, 0xFFFF, '\n', 0x10FFFF});
  vm->input = &in;
  EXPECT_EQ(run("function codes(s) { var r = []; for (var i = 0; i < s.length; i++) r.push(s.charCodeAt(i).toString(16));"
                " return r.join(\" \"); }"
                "= codes(stdin.readln()); = \" / \"; = codes(stdin.readln()); = \" / \"; = stdin.readln();"),
            "61 d800 dc00 d83d de00 dbff dfff ffff / dbff dfff / undefined");
  vm->input = nullptr;
}

TEST_F(StreamFiles, StandardObjectsFollowTheSlotsAndCloseOnlyThemselves) {
  refusing_stream first(100), second(100);
  vm->output = &first;
  // kept and console are one object that looks up vm->output at each call, so "1" goes to first
  // and "2" to second. Closing it does not close the slot: "= 3" still reaches second, and later
  // "= 6" is written although both prints answer false.
  run("console.print(1); var kept = console;");
  vm->output = &second;
  run("kept.print(2); console.close(); = 3;");
  vm->output = &output;
  EXPECT_EQ(first.taken, "1");
  EXPECT_EQ(second.taken, "23");
  EXPECT_EQ(run("= kept.print(4); = console.print(5); = 6;"), "falsefalse6");
}

TEST_F(StreamFiles, ADroppedStreamIsClosedByTheCollector) {
  std::string path = dir.file("dropped.txt");
  run("function write() { Stream.openFile(" + text_literal(path) + ", \"w\").print(\"kept\"); } write();");
  // The text is not in the file yet, although print has returned; it arrives when the collector
  // closes the stream, which nothing refers to once write() is done.
  EXPECT_EQ(dir.read("dropped.txt"), "");
  run("gc(); gc();");
  EXPECT_EQ(dir.read("dropped.txt"), "kept");
}

}  // namespace

}  // namespace qv_runtime_test
