// The INI reader and writer: values, round trips and damaged files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <ostream>

#include "platform/atomic_file.h"
#include "platform/ini_file.h"

namespace {

// One lookup in one text. The fallback "?" tells a missing key from a present but empty one, which
// reads as "".
struct read_case {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  const char* expected;  // with the fallback "?"
};

// Cases print as their names, never as raw bytes.
void PrintTo(const read_case& c, std::ostream* os) { *os << c.name; }

// Duplicates resolve to the first match, for keys and for whole sections. In the last row, the k=v
// that shares its line with a header does not count as key k; otherwise it would come first and
// the answer would be v instead of w.
const read_case read_cases[] = {
    {"Plain", "[a]\nk=v\n", "a", "k", "v"},
    {"NamesIgnoreCase", "[Display]\nWidth=480\n", "display", "width", "480"},
    {"BlanksAroundNamesAndValues", "  [ a ]  \n  k  =  v w  \n", "a", "k", "v w"},
    {"QuotesRemoved", "[a]\nk=\"  v \"\n", "a", "k", "  v "},
    {"FirstKeyWins", "[a]\nk=1\nk=2\n", "a", "k", "1"},
    {"FirstSectionWins", "[a]\nk=1\n[a]\nk=2\n", "a", "k", "1"},
    {"KeyOfAnotherSection", "[a]\nx=1\n[b]\nk=2\n", "a", "k", "?"},
    {"CommentIgnored", "[a]\n;k=1\nk=2\n", "a", "k", "2"},
    {"CrLfLines", "[a]\r\nk=v\r\n", "a", "k", "v"},
    {"EmptyValue", "[a]\nk=\n", "a", "k", ""},
    {"MissingSection", "k=v\n", "a", "k", "?"},
    {"KeyBeforeAnySectionIgnored", "k=v\n[a]\n", "a", "k", "?"},
    {"UnclosedHeaderIsNotASection", "[a\nk=v\n", "a", "k", "?"},
    {"LineWithoutEqualsIgnored", "[a]\ngarbage\nk=v\n", "a", "k", "v"},
    {"EqualsInValueKept", "[a]\nk=x=y\n", "a", "k", "x=y"},
    {"BinaryJunkAround", "\x01\xff[a]\n\x7f\x02\n[a]k=v\nk=w\n", "a", "k", "w"},
};

class IniReadTest : public ::testing::TestWithParam<read_case> {};

TEST_P(IniReadTest, ReadsTheValue) {
  const read_case& c = GetParam();
  IniFile ini;
  ini.parse(c.text);
  EXPECT_EQ(ini.get(c.section, c.key, "?"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, IniReadTest, ::testing::ValuesIn(read_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, NumbersTakeTheLeadingDigitsAndClamp) {
  IniFile ini;
  // The fallback answers only for a missing key: "abc" has no leading digits and gives 0, not 1.
  // Values d and e lie outside the int range and stop at its ends.
  ini.parse("[n]\na=42\nb=-7px\nc=abc\nd=99999999999999\ne=-99999999999999\nf=+5\n");
  EXPECT_EQ(ini.getInt("n", "a", 1), 42);
  EXPECT_EQ(ini.getInt("n", "b", 1), -7);
  EXPECT_EQ(ini.getInt("n", "c", 1), 0);
  EXPECT_EQ(ini.getInt("n", "d", 1), 2147483647);
  // Written as a subtraction because 2147483648 alone does not fit an int, so negating it would
  // give a wider type.
  EXPECT_EQ(ini.getInt("n", "e", 1), -2147483647 - 1);
  EXPECT_EQ(ini.getInt("n", "f", 1), 5);
  EXPECT_EQ(ini.getInt("n", "missing", 9), 9);
}

TEST(IniFileTest, SetChangesAddsAndKeepsEverythingElse) {
  IniFile ini;
  ini.parse("; top\n[a]\nk=1\njunk line\n\n[b]\nx=2\n");
  // The names match [a] and k despite their case; the line is rewritten in place with the caller's
  // spelling, hence K=10 below.
  ASSERT_TRUE(ini.set("A", "K", "10"));
  // A new key goes after the last non-blank line of its section, so it lands behind the junk line
  // and before the blank line that separates [b].
  ASSERT_TRUE(ini.set("a", "new", "n"));
  ASSERT_TRUE(ini.set("c", "z", "3"));
  EXPECT_EQ(ini.text(), "; top\n[a]\nK=10\njunk line\nnew=n\n\n[b]\nx=2\n[c]\nz=3\n");
  IniFile again;
  again.parse(ini.text());
  EXPECT_EQ(again.get("a", "k", "?"), "10");
  EXPECT_EQ(again.get("a", "new", "?"), "n");
  EXPECT_EQ(again.get("c", "z", "?"), "3");
}

// Each refused name or value would read back as something else: "a]" would close its header early,
// "k=x" would split at the first equals sign, a line break would start a new line, and ";k" would
// become a comment.
TEST(IniFileTest, NamesAndValuesThatCannotBeWrittenBackAreRefused) {
  IniFile ini;
  EXPECT_FALSE(ini.set("a]", "k", "v"));
  EXPECT_FALSE(ini.set("a", "k=x", "v"));
  EXPECT_FALSE(ini.set("a", "k", "two\nlines"));
  EXPECT_FALSE(ini.set("", "k", "v"));
  EXPECT_FALSE(ini.set("a", ";k", "v"));
  // A refused call leaves nothing behind, not even the header of the section it named.
  EXPECT_EQ(ini.text(), "");
}

// Gives each test its own empty folder, so that counting the folder's entries shows whether a save
// left a stray file.
class IniFileOnDisk : public ::testing::Test {
 protected:
  IniFileOnDisk() {
    // mkdtemp replaces the X letters in place, so this must be a writable array and not a pointer
    // to a literal.
    char name[] = "/tmp/qv-ini-XXXXXX";
    dir = mkdtemp(name);
  }
  ~IniFileOnDisk() override { std::filesystem::remove_all(dir); }
  size_t entries() const {
    size_t n = 0;
    // The address of an entry is never null, so each entry adds exactly one.
    for (auto& e : std::filesystem::directory_iterator(dir)) n += bool(&e);
    return n;
  }
  std::string dir;
};

TEST_F(IniFileOnDisk, SaveAndLoadRoundTripLeavesNoTemporaryFile) {
  IniFile ini;
  ini.set("position", "left", "12");
  ini.set("position", "top", "-3");
  ASSERT_TRUE(ini.save(dir + "/q.ini"));
  IniFile back;
  ASSERT_TRUE(back.load(dir + "/q.ini"));
  EXPECT_EQ(back.getInt("position", "left", 0), 12);
  EXPECT_EQ(back.getInt("position", "top", 0), -3);
  // Only q.ini may remain; a leftover temporary file would make this 2.
  EXPECT_EQ(entries(), 1u);
}

TEST_F(IniFileOnDisk, SaveIntoAMissingFolderFailsAndChangesNothing) {
  IniFile ini;
  ini.set("a", "k", "v");
  EXPECT_FALSE(ini.save(dir + "/missing/q.ini"));
  EXPECT_EQ(entries(), 0u);
}

TEST_F(IniFileOnDisk, OversizedFolderAndMissingFilesReadAsMissing) {
  IniFile ini;
  EXPECT_FALSE(ini.load(dir + "/none.ini"));
  EXPECT_FALSE(ini.load(dir));
  {
    FILE* f = std::fopen((dir + "/big.ini").c_str(), "wb");
    std::string chunk(4096, 'x');
    // The loop still writes when n equals the limit, so the file always ends up larger than it.
    // With a limit of 8192, chunks at 0, 4096 and 8192 would give 12288 bytes.
    for (size_t n = 0; n <= IniFile::max_file_bytes; n += chunk.size()) std::fwrite(chunk.data(), 1, chunk.size(), f);
    std::fclose(f);
  }
  EXPECT_FALSE(ini.load(dir + "/big.ini"));
  EXPECT_EQ(ini.text(), "");
}

TEST_F(IniFileOnDisk, AbandonedWriterRemovesItsTemporaryFile) {
  {
    // The writer is destroyed at the end of this block without having been committed, and the
    // folder is counted only after that.
    AtomicFileWriter w(dir + "/out.bin");
    ASSERT_TRUE(w.isOpen());
    w.write("partial");
  }
  EXPECT_EQ(entries(), 0u);
}

}  // namespace
