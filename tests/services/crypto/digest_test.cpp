// SHA-1 and MD5 against the published test vectors, and SHA-1 of files.
#include "services/crypto/digest.h"

#include <gtest/gtest.h>

#include "tests/scratch_folder.h"
#include "tests/services/test_bytes.h"

using namespace services_testing;

namespace {

// Each test in a fresh folder.
class in_folder : public ::testing::Test {
 protected:
  qvtest::scratch_folder folder;
};

// The span borrows the string's memory, so the string has to outlive the use of the span. The
// tests here digest it within the same expression.
std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

struct vector_case {
  const char* label;
  std::string text;
  const char* sha1;
  const char* md5;
};

// googletest finds this by argument type and prints the label alone; a failing million_a case
// would otherwise dump its whole text.
void PrintTo(const vector_case& c, std::ostream* os) { *os << c.label; }

// The two_blocks text is 56 bytes. The padding byte and the 8-byte length bring it to 65, one more
// than a 64-byte block, so the padding spills into a second block.
const vector_case vectors[] = {
    {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e"},
    {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72"},
    {"fox", "The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12",
     "9e107d9d372bb6826bd81d3542a419d6"},
    {"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1", "8215ef0796a20bcaaae116d3876c664a"},
    {"million_a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
     "7707d6ae4e027c70eea2a935c2296f21"},
};

class DigestVectors : public ::testing::TestWithParam<vector_case> {};

TEST_P(DigestVectors, MatchThePublishedValues) {
  EXPECT_EQ(hex(sha1_of(bytes_of(GetParam().text))), GetParam().sha1);
  EXPECT_EQ(hex(md5_of(bytes_of(GetParam().text))), GetParam().md5);
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Known, DigestVectors, ::testing::ValuesIn(vectors),
                         [](const auto& info) { return std::string(info.param.label); });

using Sha1File = in_folder;

TEST_F(Sha1File, EqualsTheDigestOfTheContentAcrossReadChunks) {
  // Larger than one read, and not a whole number of them.
  std::string content = pattern_bytes((1 << 16) * 2 + 123);
  folder.write("f", content);
  sha1_digest d{};
  ASSERT_EQ(sha1_of_file(folder.file("f"), d), file_digest_status::ok);
  EXPECT_EQ(d, sha1_of(bytes_of(content)));
  // d still holds the digest of the larger file, so the match below shows that an empty file
  // writes a digest of its own.
  folder.write("empty", "");
  ASSERT_EQ(sha1_of_file(folder.file("empty"), d), file_digest_status::ok);
  EXPECT_EQ(hex(d), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(Sha1File, AFolderOrAMissingPathIsNotFound) {
  sha1_digest d{};
  // 7 is a marker: finding it in d[0] after the three failing calls shows that none of them
  // cleared or overwrote that byte.
  d.fill(7);
  EXPECT_EQ(sha1_of_file(folder.path(), d), file_digest_status::not_found);
  EXPECT_EQ(sha1_of_file(folder.file("missing"), d), file_digest_status::not_found);
  EXPECT_EQ(sha1_of_file("", d), file_digest_status::not_found);
  EXPECT_EQ(std::u16string(file_digest_message(file_digest_status::not_found)), u"File not found");
  // The digest is left alone when there is none.
  EXPECT_EQ(d[0], 7);
}

}  // namespace
