// Bytes.save and Bytes.load against real files: round trips, the
// destination warning and its escaping, failures answered as false, a save
// that cannot finish leaving the old file whole, and a VM without file
// access, and a load closing the file it read, also when memory runs out.
#include <string>

#include "engine/bytes.h"
#include "host/base/flags.h"
#include "host/base/virtual_path.h"
#include "tests/allocation_sweep.h"
#include "tests/case_name.h"
#include "tests/file_size_limit.h"
#include "tests/runtime/open_descriptors.h"
#include "tests/runtime/script_fixture.h"

namespace qv_runtime_test {

namespace {

// The path goes into the script source as it stands, so a caller whose path holds characters that
// a string literal cannot take must escape them first, as DestinationWarning does.
std::string text_literal(const std::string& path) { return "\"" + path + "\""; }

class BytesFiles : public script_fixture {
 protected:
  // Both settings are globals that outlive a test. DestinationWarning changes them, so they are
  // put back here, or a later test would run with warnings off or with a folder of an earlier test
  // as its root.
  ~BytesFiles() override {
    noWarnings = 0;
    setAppRoot(tool::wstring());
  }
  temp_folder dir;
  log_host host;
};

TEST_F(BytesFiles, SaveThenLoadGivesTheSameBytesNamedByTheirPath) {
  std::string path = dir.file("b.bin");
  // Each "=" statement adds its value to the output with nothing between them, so "true" from save
  // and the hex text from toHex run together. b[1] is never assigned and has to come out as 00.
  EXPECT_EQ(run("var b = new Bytes(4); b[0] = 1; b[2] = 0xFF; b[3] = 0x0A;"
                "= b.save(" + text_literal(path) + "); var c = Bytes.load(" + text_literal(path) + "); = c.toHex();"),
            "true0100FF0A");
  // The length is given because the content has a zero byte at index 1, where a plain C string
  // would end.
  EXPECT_EQ(dir.read("b.bin"), std::string("\x01\x00\xFF\x0A", 4));
  nlv::value loaded = global("c");
  ASSERT_TRUE(nlv::is_bytes(loaded));
  EXPECT_EQ(tool::utf8_of(nlv::text_of(nlv::bytes_extra(loaded, 1))), path);

  // An empty save over the four-byte file must leave it empty, and loading an empty file is a
  // success with length 0, not a failure.
  EXPECT_EQ(run("= new Bytes().save(" + text_literal(path) + "); = Bytes.load(" + text_literal(path) + ").length;"), "true0");
}

TEST_F(BytesFiles, SaveOverAGoodFileReplacesItWhole) {
  dir.write("b.bin", "a longer old content");
  EXPECT_EQ(run("= new Bytes(2).save(" + text_literal(dir.file("b.bin")) + ");"), "true");
  EXPECT_EQ(dir.read("b.bin"), std::string(2, '\0'));
  // The listing shows that the save leaves no helper file beside the destination.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"b.bin"});
}

struct warning_case {
  const char* source;  // names the case
  std::string name;    // the file name the script gives, under the folder
  bool through_data;   // the path starts with "data://"
  bool no_warnings;
  std::string logged;  // how the name appears in the line; empty: no line
};

void PrintTo(const warning_case& c, std::ostream* os) { qvtest::print_source(c.source, os); }

class DestinationWarning : public BytesFiles, public ::testing::WithParamInterface<warning_case> {};

TEST_P(DestinationWarning, IsLoggedOncePerSaveWithControlCharactersEscaped) {
  const warning_case& c = GetParam();
  setAppRoot(tool::wstring::from_utf8(dir.path().data(), int(dir.path().size())) + u"/");
  noWarnings = c.no_warnings;
  std::string path = c.through_data ? "data://" + c.name : dir.file(c.name);
  std::string literal;
  // A raw line feed or tab is written as its escape in the script source, so that the script's
  // string holds the real control character again and the file on disk is named with it.
  for (char ch : path) literal += ch == '\n' ? std::string("\\n") : ch == '\t' ? std::string("\\t") : std::string(1, ch);
  EXPECT_EQ(run("= new Bytes(1).save(" + text_literal(literal) + ");"), "true");
  EXPECT_EQ(dir.read(c.name), std::string(1, '\0'));
  if (c.logged.empty()) {
    EXPECT_TRUE(host.lines.empty());
  } else {
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_EQ(host.lines[0], "Log-W:\t0\tDestination should starts with 'data://'. Destination: '" +
                                 dir.file(c.logged) + "'\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DestinationWarning,
    ::testing::Values(warning_case{"outside data", "plain.bin", false, false, "plain.bin"},
                      warning_case{"inside data", "plain.bin", true, false, ""},
                      warning_case{"warnings off", "plain.bin", false, true, ""},
                      warning_case{"line feed and tab escaped", "a\nb\tc.bin", false, false, "a\\x0Ab\\x09c.bin"}),
    qvtest::by_source{});

TEST_F(BytesFiles, SavesThatCannotWriteAnswerFalseAndLeaveNothing) {
  std::filesystem::create_directory(dir.file("folder"));
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"empty path", ""},
      {"missing folder", dir.file("missing/b.bin")},
      {"a folder in the way", dir.file("folder")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run("= new Bytes(3).save(" + text_literal(c.path) + ");"), "false");
  }
  // None of the failed saves may create anything: the missing folder stays missing, and the folder
  // in the way stays empty.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"folder"});
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
}

// A file-size limit makes the write stop short, as a full disk would.
TEST_F(BytesFiles, ASaveThatWritesShortKeepsTheOldFile) {
  dir.write("b.bin", "good");
  std::string answer;
  {
    // 1000 bytes against a limit of 64 stop the write partway. The inner block confines the limit
    // to the save, so the checks after it run without one.
    qvtest::file_size_limit disk(64);
    answer = run("= new Bytes(1000).save(" + text_literal(dir.file("b.bin")) + ");");
  }
  EXPECT_EQ(answer, "false");
  EXPECT_EQ(dir.read("b.bin"), "good");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"b.bin"});
}

TEST_F(BytesFiles, LoadClosesTheFileItRead) {
  dir.write("b.bin", std::string(3000, 'x'));
  int before = open_descriptors();
  EXPECT_EQ(run("= Bytes.load(" + text_literal(dir.file("b.bin")) + ").length;"), "3000");
  EXPECT_EQ(open_descriptors(), before);
}

// Each counted allocation of the load fails in turn (the script is compiled
// before the count starts): whatever the load answers, the file is closed.
TEST_F(BytesFiles, LoadShortOfMemoryLeavesNoFileOpen) {
  dir.write("b.bin", std::string(3000, 'x'));
  std::string script = "Bytes.load(" + text_literal(dir.file("b.bin")) + ");";
  tool::wstring source = tool::wstring::from_utf8(script.data(), int(script.size()));
  int before = open_descriptors();
  int failures = qvtest::each_failing_allocation(
      [&] {
        nlv::value module;
        {
          // Compiling is kept out of the count so that the failures fall on running the load; the
          // module is declared outside this block because the call below needs it.
          tool::uncounted_allocations compiling;
          nlv::string_stream in(source.c_str(), source.length());
          vm->compiler_ptr->attach_input(&in);
          module = nlv::compile_module(vm->global_scope(), false, 0);
        }
        try {
          vm->call_with_argv(nlv::null_value, module, 0, nullptr);
        } catch (const nlv::error_event&) {
        }
      },
      [&](bool, bool, int n) { EXPECT_EQ(open_descriptors(), before) << "allocation " << n; });
  // Without at least one failed allocation the descriptor check would have proved nothing about
  // running short.
  EXPECT_GT(failures, 0);
}

class BytesWithoutFiles : public script_fixture {
 protected:
  // Every permission but file access is granted, so the answers below come from that one missing
  // bit.
  BytesWithoutFiles() : script_fixture(nlv::vm_allow_all & ~nlv::vm_allow_files) {}
  temp_folder dir;
};

TEST_F(BytesWithoutFiles, SaveIsRefusedAndLoadFindsNothing) {
  dir.write("there.bin", "x");
  EXPECT_EQ(run("new Bytes(1).save(" + text_literal(dir.file("b.bin")) + ");"),
            "error 29: operation FILE IO is not available");
  // The file does exist, yet load reports it as not found, while save names the refused operation
  // and Stream.openFile answers null without raising.
  EXPECT_EQ(run("Bytes.load(" + text_literal(dir.file("there.bin")) + ");"),
            "error 18: File not found - " + dir.file("there.bin"));
  EXPECT_EQ(run("= Stream.openFile(" + text_literal(dir.file("there.bin")) + ", \"r\");"), "null");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"there.bin"});
}

}  // namespace

}  // namespace qv_runtime_test
