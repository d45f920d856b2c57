// Zip archives: round trips through Zipper and Unzipper, entry names,
// archives written to a full disk, and hostile archives (names that leave
// the folder, links, bombs, damage).
#include <gtest/gtest.h>
#include <unistd.h>

#include <minizip/unzip.h>

#include <ctime>
#include <filesystem>

#include "services/zip/entry_name.h"
#include "services/zip/unzipper.h"
#include "services/zip/zipper.h"
#include "tests/file_size_limit.h"
#include "tests/scratch_folder.h"
#include "tests/services/test_bytes.h"

using namespace services_testing;

namespace {

// Each test in a fresh folder.
class in_folder : public ::testing::Test {
 protected:
  qvtest::scratch_folder folder;
};

class ZipArchive : public in_folder {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path().empty());
    std::filesystem::create_directory(folder.file("in"));
    std::filesystem::create_directory(folder.file("out"));
  }

  // An archive at folder.file("a.zip") with one entry per (name, content).
  void make_archive(const std::vector<std::pair<std::string, std::string>>& entries) {
    Zipper z(folder.file("a.zip"));
    ASSERT_FALSE(z.isClosed());
    int i = 0;
    for (const auto& [name, content] : entries) {
      std::string file = "in/f" + std::to_string(i++);
      folder.write(file, content);
      ASSERT_TRUE(z.addFile(folder.file(file), name)) << name;
    }
  }
};

TEST_F(ZipArchive, RoundTripsItsEntriesInOrder) {
  std::string big = pattern_bytes(200000) + std::string(100000, 'z');
  make_archive({{"one.txt", "first"}, {"big.bin", big}, {"empty", ""}});
  Unzipper u(folder.file("a.zip"));
  ASSERT_FALSE(u.isClosed());
  EXPECT_EQ(u.getCount(), 3);
  zip_entry_info info;
  ASSERT_TRUE(u.currentInfo(info)) << "the reader starts on the first entry";
  EXPECT_EQ(info.name, "one.txt");
  EXPECT_EQ(u.extractTo(folder.file("out")), extract_status::extracted);
  ASSERT_TRUE(u.goToNext());
  ASSERT_TRUE(u.currentInfo(info));
  EXPECT_EQ(info.uncompressed_size, big.size());
  EXPECT_LT(info.compressed_size, big.size());
  EXPECT_EQ(u.extractTo(folder.file("out") + "/"), extract_status::extracted);
  ASSERT_TRUE(u.goToNext());
  EXPECT_EQ(u.extractTo(folder.file("out")), extract_status::extracted);
  EXPECT_FALSE(u.goToNext());
  EXPECT_EQ(u.getCurrentName(), "empty") << "the last entry stays current";
  EXPECT_EQ(folder.read("out/one.txt"), "first");
  EXPECT_EQ(folder.read("out/big.bin"), big);
  EXPECT_TRUE(folder.exists("out/empty"));
  EXPECT_EQ(folder.read("out/empty"), "");
  ASSERT_TRUE(u.goToFirst());
  EXPECT_EQ(u.getCurrentName(), "one.txt");
  u.close();
  EXPECT_TRUE(u.isClosed());
  EXPECT_EQ(u.getCount(), 0);
  EXPECT_FALSE(u.goToFirst());
  EXPECT_EQ(u.extractTo(folder.file("out")), extract_status::closed);
}

TEST_F(ZipArchive, EntriesAreNamedAfterTheFileOrWithForwardSlashes) {
  std::filesystem::create_directory(folder.file("in/sub"));
  folder.write("in/sub/photo.jpg", "jpg");
  {
    Zipper z(folder.file("a.zip"));
    ASSERT_TRUE(z.addFile(folder.file("in/sub/photo.jpg"), ""));
    ASSERT_TRUE(z.addFile(folder.file("in/sub/photo.jpg"), "pics\\2024\\p.jpg"));
    EXPECT_FALSE(z.addFile(folder.file("in/missing"), ""));
    EXPECT_FALSE(z.writeFailed()) << "a file that cannot be read leaves the archive sound";
    // The destructor finishes the archive.
  }
  Unzipper u(folder.file("a.zip"));
  EXPECT_EQ(u.getCurrentName(), "photo.jpg");
  ASSERT_TRUE(u.goToNext());
  EXPECT_EQ(u.getCurrentName(), "pics/2024/p.jpg");
  // Subfolders are not made: with them missing nothing is written, with
  // them present the file goes there.
  EXPECT_EQ(u.extractTo(folder.file("out")), extract_status::cannot_create);
  std::filesystem::create_directories(folder.file("out/pics/2024"));
  EXPECT_EQ(u.extractTo(folder.file("out\\")), extract_status::extracted);
  EXPECT_EQ(folder.read("out/pics/2024/p.jpg"), "jpg");
}

// Each entry is dated when it is added (in UTC, to the format's two seconds).
TEST_F(ZipArchive, EntriesCarryTheTimeTheyWereAdded) {
  make_archive({{"a.txt", "x"}});
  unzFile f = unzOpen64(folder.file("a.zip").c_str());
  ASSERT_NE(f, nullptr);
  unz_file_info64 info{};
  EXPECT_EQ(unzGoToFirstFile(f), UNZ_OK);
  EXPECT_EQ(unzGetCurrentFileInfo64(f, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
  unzClose(f);
  std::tm stored{};
  stored.tm_year = int(info.tmu_date.tm_year) - 1900;
  stored.tm_mon = int(info.tmu_date.tm_mon);
  stored.tm_mday = int(info.tmu_date.tm_mday);
  stored.tm_hour = int(info.tmu_date.tm_hour);
  stored.tm_min = int(info.tmu_date.tm_min);
  stored.tm_sec = int(info.tmu_date.tm_sec);
  EXPECT_LE(std::abs(std::difftime(timegm(&stored), std::time(nullptr))), 60.0);
}

// The central record of each entry: deflated, made by MS-DOS (0 in the
// upper byte, so that external attributes 0 read as a plain file, never
// as a Unix mode without permissions) at version 0, no extra field, no
// comment, external attributes 0 (the internal ones are the library's
// text guess), and the UTF-8 flag on a name outside ASCII only.
TEST_F(ZipArchive, EntriesAreRecordedWithFixedSettings) {
  make_archive({{"plain.txt", "x"}, {"caf\xC3\xA9.txt", "y"}});
  unzFile f = unzOpen64(folder.file("a.zip").c_str());
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(unzGoToFirstFile(f), UNZ_OK);
  for (unsigned long utf8_flag : {0ul, 1ul << 11}) {
    unz_file_info64 info{};
    ASSERT_EQ(unzGetCurrentFileInfo64(f, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
    EXPECT_EQ(info.compression_method, unsigned(Z_DEFLATED));
    EXPECT_EQ(info.version, 0u);
    EXPECT_EQ(info.flag & (1ul << 11), utf8_flag);
    EXPECT_EQ(info.size_file_extra, 0u);
    EXPECT_EQ(info.size_file_comment, 0u);
    EXPECT_EQ(info.external_fa, 0u);
    unzGoToNextFile(f);
  }
  unzClose(f);
}

TEST_F(ZipArchive, AClosedZipperAddsNothing) {
  folder.write("in/f", "x");
  Zipper nowhere(folder.file("no/such/folder/a.zip"));
  EXPECT_TRUE(nowhere.isClosed());
  EXPECT_FALSE(nowhere.addFile(folder.file("in/f"), ""));
  EXPECT_FALSE(folder.exists("no"));
  Zipper z(folder.file("a.zip"));
  z.close();
  EXPECT_TRUE(z.isClosed());
  EXPECT_FALSE(z.addFile(folder.file("in/f"), ""));
  z.close();
}

// Little-endian 32-bit number at the offset.
uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
  return v;
}

// A disk that fills at each point of writing an archive of one entry: the
// failed write is reported by the add that wrote the entry or by the close
// that finished the archive, and only an archive that fits is reported as
// written (and then reads back whole).
TEST_F(ZipArchive, AWriteOntoAFullDiskIsNeverReportedAsWritten) {
  const std::string content = pattern_bytes(20000);
  make_archive({{"e", content}});
  const std::string whole = folder.read("a.zip");
  // The end record (the last 22 bytes: no comment) holds the offset of the
  // central directory, which follows the entry's data.
  ASSERT_EQ(whole.compare(whole.size() - 22, 4, "PK\x05\x06"), 0);
  const size_t directory = le32(whole, whole.size() - 6);
  ASSERT_GT(directory, content.size());
  const struct {
    const char* where;
    size_t room;
    bool added, closed;
  } cases[] = {
      {"within the entry's header", 10, false, false},
      {"within the entry's data", directory / 2, false, false},
      {"at the central directory", directory, true, false},
      {"one byte short of the end", whole.size() - 1, true, false},
      {"room for the whole archive", whole.size(), true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    std::filesystem::remove(folder.file("full.zip"));
    bool added, closed;
    {
      Zipper z(folder.file("full.zip"));
      qvtest::file_size_limit disk(c.room);
      added = z.addFile(folder.file("in/f0"), "e");
      EXPECT_EQ(z.writeFailed(), !c.added);
      closed = z.close();
      EXPECT_TRUE(z.close()) << "a second close has nothing to report";
    }
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(closed, c.closed);
  }
  Unzipper u(folder.file("full.zip"));
  EXPECT_EQ(u.extractTo(folder.file("out")), extract_status::extracted);
  EXPECT_EQ(folder.read("out/e"), content);
}

// Once a write failed the archive is broken, even when later writes work
// again (space was freed): finishing it still reports the failure.
TEST_F(ZipArchive, AnArchiveWithAFailedEntryDoesNotCloseAsWritten) {
  folder.write("in/big", pattern_bytes(20000));
  folder.write("in/small", "small");
  Zipper z(folder.file("a.zip"));
  {
    qvtest::file_size_limit disk(1000);
    EXPECT_FALSE(z.addFile(folder.file("in/big"), ""));
  }
  z.addFile(folder.file("in/small"), "");
  EXPECT_TRUE(z.writeFailed());
  EXPECT_FALSE(z.close());
}

// The format keeps a name's length in 16 bits: the longest name goes in,
// one byte more is refused and leaves the archive sound.
TEST_F(ZipArchive, ANameLongerThanTheFormatHoldsIsRefusedAlone) {
  folder.write("in/f", "x");
  Zipper z(folder.file("a.zip"));
  EXPECT_FALSE(z.addFile(folder.file("in/f"), std::string(0x10000, 'n')));
  EXPECT_FALSE(z.writeFailed());
  EXPECT_TRUE(z.addFile(folder.file("in/f"), std::string(0xFFFF, 'n')));
  EXPECT_TRUE(z.close());
  Unzipper u(folder.file("a.zip"));
  EXPECT_EQ(u.getCount(), 1);
}

// An entry the disk cannot hold is never answered as extracted: whether a
// write fails on the way or the last bytes fail as the file is flushed.
TEST_F(ZipArchive, AnExtractionOntoAFullDiskIsNotAnsweredAsExtracted) {
  for (size_t size : {100, 200000}) {
    SCOPED_TRACE(size);
    make_archive({{"e", pattern_bytes(size)}});
    Unzipper u(folder.file("a.zip"));
    qvtest::file_size_limit disk(50);
    EXPECT_NE(u.extractTo(folder.file("out")), extract_status::extracted);
  }
}

struct name_case {
  const char* label;
  const char* name;
  entry_name_status status;
  std::vector<std::string_view> parts;
};

void PrintTo(const name_case& c, std::ostream* os) { *os << c.label; }

const name_case names[] = {
    {"plain", "a.txt", entry_name_status::ok, {"a.txt"}},
    {"nested", "a/b/c.txt", entry_name_status::ok, {"a", "b", "c.txt"}},
    {"backslashes", "a\\b\\c.txt", entry_name_status::ok, {"a", "b", "c.txt"}},
    {"dots_and_doubled_separators", "./a//./b", entry_name_status::ok, {"a", "b"}},
    {"dots_inside_a_name", "a..b/..c", entry_name_status::ok, {"a..b", "..c"}},
    {"parent", "../x", entry_name_status::unsafe, {}},
    {"parent_inside", "a/../../x", entry_name_status::unsafe, {}},
    {"parent_with_backslash", "a\\..\\..\\x", entry_name_status::unsafe, {}},
    {"parent_at_the_end", "a/..", entry_name_status::unsafe, {}},
    {"absolute", "/etc/passwd", entry_name_status::unsafe, {}},
    {"absolute_backslash", "\\x", entry_name_status::unsafe, {}},
    {"drive", "C:\\x", entry_name_status::unsafe, {}},
    {"drive_relative", "c:x", entry_name_status::unsafe, {}},
    // The first and last letters of both cases, and the characters beside them.
    {"drive_a", "a:x", entry_name_status::unsafe, {}},
    {"drive_z", "z:x", entry_name_status::unsafe, {}},
    {"drive_upper_a", "A:x", entry_name_status::unsafe, {}},
    {"drive_upper_z", "Z:x", entry_name_status::unsafe, {}},
    {"before_upper_a", "@:x", entry_name_status::ok, {"@:x"}},
    {"after_upper_z", "[:x", entry_name_status::ok, {"[:x"}},
    {"before_a", "`:x", entry_name_status::ok, {"`:x"}},
    {"after_z", "{:x", entry_name_status::ok, {"{:x"}},
    {"empty", "", entry_name_status::unsafe, {}},
    {"folder", "a/b/", entry_name_status::folder, {}},
    {"only_dots", "./", entry_name_status::folder, {}},
};

class EntryNames : public ::testing::TestWithParam<name_case> {};

TEST_P(EntryNames, AreSplitOrRefused) {
  std::vector<std::string_view> parts;
  EXPECT_EQ(split_entry_name(GetParam().name, parts), GetParam().status);
  if (GetParam().status == entry_name_status::ok) {
    EXPECT_EQ(parts, GetParam().parts);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, EntryNames, ::testing::ValuesIn(names),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(EntryNameLimits, AZeroByteOrANameOf260BytesIsRefused) {
  std::vector<std::string_view> parts;
  using namespace std::literals;
  EXPECT_EQ(split_entry_name("a\0/../../x"sv, parts), entry_name_status::unsafe);
  EXPECT_EQ(split_entry_name(std::string(259, 'n'), parts), entry_name_status::ok);
  EXPECT_EQ(split_entry_name(std::string(260, 'n'), parts), entry_name_status::unsafe);
}

// A name is a view into the reader's buffer: a one-letter name is no drive
// prefix, whatever byte follows it there.
TEST(EntryNameLimits, AOneLetterNameIsReadNoFurtherThanItsEnd) {
  std::vector<std::string_view> parts;
  std::string_view buffer = "a:x";
  EXPECT_EQ(split_entry_name(buffer.substr(0, 1), parts), entry_name_status::ok);
  EXPECT_EQ(parts, std::vector<std::string_view>{"a"});
}

// Archives whose names try to leave the extraction folder: nothing may be
// written anywhere, and the entry after them still extracts.
class ZipSlip : public ZipArchive, public ::testing::WithParamInterface<const char*> {};

TEST_P(ZipSlip, WritesNothingOutsideTheFolder) {
  std::filesystem::create_directory(folder.file("out/deep"));
  make_archive({{GetParam(), "escaped"}, {"fine.txt", "fine"}});
  Unzipper u(folder.file("a.zip"));
  EXPECT_EQ(u.extractTo(folder.file("out/deep")), extract_status::unsafe_name);
  ASSERT_TRUE(u.goToNext());
  EXPECT_EQ(u.extractTo(folder.file("out/deep")), extract_status::extracted);
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path()))
    if (e.is_regular_file() && folder.read(std::filesystem::relative(e.path(), folder.path()).string()) == "escaped") ++files;
  EXPECT_EQ(files, 1u) << "only the source file holds the text";
}

INSTANTIATE_TEST_SUITE_P(Hostile, ZipSlip,
                         ::testing::Values("../escaped", "../../escaped", "..\\..\\escaped", "/tmp/qv_escaped",
                                           "C:\\escaped", "sub/../../escaped"),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST_F(ZipArchive, LinksInTheFolderAreNotFollowed) {
  std::filesystem::create_directory(folder.file("elsewhere"));
  std::filesystem::create_directory_symlink(folder.file("elsewhere"), folder.file("out/link"));
  std::filesystem::create_symlink(folder.file("elsewhere/target"), folder.file("out/file"));
  make_archive({{"link/x", "through a folder link"}, {"file", "through a file link"}});
  Unzipper u(folder.file("a.zip"));
  EXPECT_EQ(u.extractTo(folder.file("out")), extract_status::cannot_create);
  ASSERT_TRUE(u.goToNext());
  EXPECT_EQ(u.extractTo(folder.file("out")), extract_status::cannot_create);
  EXPECT_TRUE(std::filesystem::is_empty(folder.file("elsewhere")));
}

TEST_F(ZipArchive, AnEntryLargerThanTheLimitIsRefusedBeforeWriting) {
  make_archive({{"bomb", std::string(1 << 20, '\0')}});
  Unzipper u(folder.file("a.zip"));
  EXPECT_EQ(u.extractTo(folder.file("out"), 1 << 19), extract_status::too_large);
  EXPECT_FALSE(folder.exists("out/bomb"));
  EXPECT_EQ(u.extractTo(folder.file("out"), 1 << 20), extract_status::extracted);
}

// Offset of the first occurrence of text in the archive's bytes.
size_t find_in(const std::string& bytes, const std::string& text) { return bytes.find(text); }

TEST_F(ZipArchive, AnEntryThatInflatesPastItsDeclaredSizeStopsThere) {
  make_archive({{"e", std::string(100000, 'a')}});
  std::string bytes = folder.read("a.zip");
  // Lower the declared size (local header at 22, central record at 24) to 1000.
  size_t local = find_in(bytes, "PK\x03\x04"), central = find_in(bytes, "PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  for (size_t at : {local + 22, central + 24}) {
    bytes[at] = char(1000 & 0xFF);
    bytes[at + 1] = char(1000 >> 8);
    bytes[at + 2] = bytes[at + 3] = 0;
  }
  folder.write("a.zip", bytes);
  Unzipper u(folder.file("a.zip"));
  EXPECT_EQ(u.extractTo(folder.file("out")), extract_status::damaged);
  EXPECT_LE(std::filesystem::file_size(folder.file("out/e")), 1000u);
}

TEST_F(ZipArchive, DamagedArchivesAreAnsweredWithoutACrash) {
  make_archive({{"a.txt", pattern_bytes(5000)}, {"b.txt", "second"}});
  const std::string good = folder.read("a.zip");
  // Not an archive at all: the reader is closed.
  folder.write("bad.zip", "this is not an archive");
  EXPECT_TRUE(Unzipper(folder.file("bad.zip")).isClosed());
  EXPECT_EQ(Unzipper(folder.file("bad.zip")).getCount(), 0);
  EXPECT_TRUE(Unzipper(folder.file("missing.zip")).isClosed());
  // Compressed data spoilt: the entry is damaged (the CRC catches it).
  std::string spoilt = good;
  size_t data = find_in(spoilt, "a.txt") + 5 + 100;
  for (size_t i = 0; i < 64; ++i) spoilt[data + i] ^= 0x5A;
  folder.write("bad.zip", spoilt);
  {
    Unzipper u(folder.file("bad.zip"));
    ASSERT_FALSE(u.isClosed());
    EXPECT_EQ(u.extractTo(folder.file("out")), extract_status::damaged);
    ASSERT_TRUE(u.goToNext());
    EXPECT_EQ(u.extractTo(folder.file("out")), extract_status::extracted);
  }
  // Every truncation of the archive opens closed or answers for each entry.
  for (size_t cut = 0; cut < good.size(); cut += 37) {
    folder.write("cut.zip", good.substr(0, cut));
    Unzipper u(folder.file("cut.zip"));
    for (bool more = u.goToFirst(); more; more = u.goToNext()) u.extractTo(folder.file("out"));
  }
}

}  // namespace
