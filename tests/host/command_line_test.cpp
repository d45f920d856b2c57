// The options as whole argv words.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <ostream>

#include "host/command_line.h"
#include "tests/host/host_fixture.h"

namespace qv_host_test {
namespace {

// One command line and the full result it must give; fields the words do not touch are expected to
// be empty.
struct command_case {
  const char* name;
  std::vector<const char*> words;  // after the program name
  CommandLine expected;
};

// Cases print as their names, never as raw bytes.
void PrintTo(const command_case& c, std::ostream* os) { *os << c.name; }

// The values come in the order of the letters w, d, o, c, t, f. For example, with("", "a", "", "",
// "", "", {"/x", "b"}) expects the folder "a" and two unknown words.
CommandLine with(std::string w, std::string d, std::string o, std::string c, std::string t, std::string f,
                 std::vector<std::string> unknown = {}) {
  CommandLine cl;
  cl.window = w;
  cl.folder = d;
  cl.output = o;
  cl.compile = c;
  cl.trace = t;
  cl.manifest = f;
  cl.unknown = unknown;
  return cl;
}

// The word right after a known option is its value even if it looks like an option, so "/d /x"
// gives the folder "/x". Further words join that value until a sign with a single letter follows:
// "/d a bc /" gives "a bc /". After an unknown option the words are reported as unknown too, so in
// "/d a /x b" the "b" does not reach the folder.
const command_case command_cases[] = {
    {"NoOptions", {}, with("", "", "", "", "", "")},
    {"FolderFileAndTrace", {"/d", "/home/u/app", "/f", "demo.app", "/t", "debug"},
     with("", "/home/u/app", "", "", "debug", "demo.app")},
    {"PathsWithSlashesStayWhole", {"/f", "apps/demo.app"}, with("", "", "", "", "", "apps/demo.app")},
    {"DashFormAndAllLetters", {"-w", "nowindow", "-o", "console", "-c", "main.qv"},
     with("nowindow", "", "console", "main.qv", "", "")},
    {"ValueWordsJoinWithOneBlank", {"/d", "My", "Apps"}, with("", "My Apps", "", "", "", "")},
    {"LaterOptionReplacesEarlier", {"/t", "debug", "/t", "nowarn"}, with("", "", "", "", "nowarn", "")},
    {"UpperCaseLetterIsUnknown", {"/D", "x"}, with("", "", "", "", "", "", {"/D", "x"})},
    {"UnknownLetterIsReportedNotJoined", {"/d", "a", "/x", "b"}, with("", "a", "", "", "", "", {"/x", "b"})},
    {"UnknownDashLetterIsReportedNotJoined", {"/d", "a", "-x"}, with("", "a", "", "", "", "", {"-x"})},
    {"TwoLetterWordsAreValues", {"/d", "a", "bc", "/"}, with("", "a bc /", "", "", "", "")},
    {"WordsBeforeAnyOption", {"stray", "/o", "console"}, with("", "", "console", "", "", "", {"stray"})},
    {"OptionWithoutValue", {"/w"}, with("", "", "", "", "", "")},
    {"OptionLikeFirstValueIsAValue", {"/d", "/x"}, with("", "/x", "", "", "", "")},
    {"LongerSlashWordIsAValue", {"/d", "/tmp", "/o", "console"}, with("", "/tmp", "console", "", "", "")},
};

class CommandLineTest : public ::testing::TestWithParam<command_case> {};

TEST_P(CommandLineTest, ParsesWholeWords) {
  const command_case& c = GetParam();
  // The parser expects the program name first, as in main, and must not report it as an unknown
  // word.
  std::vector<const char*> argv{"quorvin"};
  argv.insert(argv.end(), c.words.begin(), c.words.end());
  CommandLine got = parseCommandLine(int(argv.size()), argv.data());
  // Fields are compared one at a time, so a failure tells which of them differs.
  EXPECT_EQ(got.window, c.expected.window);
  EXPECT_EQ(got.folder, c.expected.folder);
  EXPECT_EQ(got.output, c.expected.output);
  EXPECT_EQ(got.compile, c.expected.compile);
  EXPECT_EQ(got.trace, c.expected.trace);
  EXPECT_EQ(got.manifest, c.expected.manifest);
  EXPECT_EQ(got.unknown, c.expected.unknown);
}

// The case names become parts of test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest, ::testing::ValuesIn(command_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A one-character word is read no further than its terminator: here it ends
// a readable page and the next page is not readable. It is an option's first
// value, then a later one (which is where option-like words are looked for).
TEST(CommandLineEdge, LoneSignAtTheEndOfReadableMemory) {
  // The size is asked for at run time because mprotect works on whole pages.
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  // From here on, reading one byte past the first page stops the process instead of passing
  // unnoticed.
  ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
  for (const char* sign : {"-", "/"}) {
    // Two bytes before the boundary leave room for the sign and its terminator: with pages of 4096
    // bytes they lie at offsets 4094 and 4095.
    char* word = static_cast<char*>(pages) + page - 2;
    std::memcpy(word, sign, 2);
    const char* argv[] = {"quorvin", "/d", word};
    CommandLine got = parseCommandLine(3, argv);
    EXPECT_EQ(got.folder, sign);
    EXPECT_TRUE(got.unknown.empty());
    // With "a" already taken as the value, the lone sign is checked for being an option, and must
    // still be joined, giving "a -" or "a /".
    const char* later[] = {"quorvin", "/d", "a", word};
    got = parseCommandLine(4, later);
    EXPECT_EQ(got.folder, std::string("a ") + sign);
    EXPECT_TRUE(got.unknown.empty());
  }
  munmap(pages, 2 * page);
}

// Tabs count as blanks, and a value of nothing but blanks becomes empty.
TEST(CommandLineTrim, BlanksAroundAValueAreTrimmed) {
  EXPECT_EQ(trimmedOption("  console \t"), "console");
  EXPECT_EQ(trimmedOption("   "), "");
}

}  // namespace
}  // namespace qv_host_test
