// Whole-file encryption: the file format checked against a block-by-block
// construction written straight from the format's definition, round trips,
// and the ways a bad file, a wrong key, a bad destination or a full disk
// are answered.
#include "services/crypto/aes_file.h"

#include <gtest/gtest.h>
#include <mbedtls/aes.h>
#include <mbedtls/md.h>
#include <mbedtls/sha256.h>
#include <sys/stat.h>

#include <cstring>

#include "tests/file_size_limit.h"
#include "tests/scratch_folder.h"
#include "tests/services/test_bytes.h"

using namespace services_testing;

namespace {

// Each test in a fresh folder.
class in_folder : public ::testing::Test {
 protected:
  // Several tests count the names in this folder to find a leftover working file, so an extra file
  // written by a test changes the expected count.
  qvtest::scratch_folder folder;
};

// Answers the 32 raw bytes, not hex text. The final 0 selects SHA-256; a 1 would select SHA-224.
std::string sha256(const std::string& data) {
  unsigned char d[32];
  mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(data.data()), data.size(), d, 0);
  return std::string(reinterpret_cast<char*>(d), 32);
}

// The encrypted form of content read from path, one 16-byte block at a time.
std::string reference_encrypt(const std::string& content, const std::string& path, const std::string& key) {
  // The result is the 16-byte iv, the ciphertext in whole blocks, then a 32-byte HMAC.
  uint64_t s = content.size();
  std::string size_field(8, '\0');
  // The size goes in with its lowest byte first: 65541, which is 0x10005, becomes 05 00 01 and
  // five zero bytes.
  for (int i = 0; i < 8; ++i) size_field[size_t(i)] = char(s >> (8 * i));
  std::string iv = sha256(size_field + path).substr(0, 16);
  // The low four bits of the iv's last byte carry the size modulo 16, which tells decryption how
  // much of the last block is content. For 17 bytes they hold 1; a 0 means the last block is full,
  // or that there is none.
  iv[15] = char((uint8_t(iv[15]) & 0xF0) | (s % 16));
  std::string d = iv + std::string(16, '\0');
  // The key is stretched from the iv and 16 zero bytes by 8192 rounds of hashing, each taking in
  // the caller's key again. The 32 bytes left in d serve both as the AES-256 key and as the HMAC
  // key.
  for (int i = 0; i < 8192; ++i) d = sha256(d + key);

  mbedtls_aes_context aes;
  mbedtls_aes_init(&aes);
  mbedtls_aes_setkey_enc(&aes, reinterpret_cast<const unsigned char*>(d.data()), 256);
  // chain is the previous ciphertext block, which is mixed into the next plain one (CBC); the iv
  // stands in for it at the first block.
  std::string out = iv, chain = iv, ciphertext;
  for (size_t offset = 0; offset < s; offset += 16) {
    // A short last block is filled up with zeros, and content of whole blocks gets no extra one:
    // 17 bytes make two blocks, 16 make one and empty content makes none.
    unsigned char block[16] = {};
    std::memcpy(block, content.data() + offset, std::min<size_t>(16, s - offset));
    for (int i = 0; i < 16; ++i) block[i] ^= uint8_t(chain[size_t(i)]);
    mbedtls_aes_crypt_ecb(&aes, MBEDTLS_AES_ENCRYPT, block, block);
    chain.assign(reinterpret_cast<char*>(block), 16);
    ciphertext += chain;
  }
  mbedtls_aes_free(&aes);
  unsigned char mac[32];
  // The HMAC covers the ciphertext only. A changed iv is still noticed, because the keys are
  // derived from it.
  mbedtls_md_hmac(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), reinterpret_cast<const unsigned char*>(d.data()),
                  32, reinterpret_cast<const unsigned char*>(ciphertext.data()), ciphertext.size(), mac);
  return out + ciphertext + std::string(reinterpret_cast<char*>(mac), 32);
}

struct size_case {
  const char* label;
  size_t size;
};

void PrintTo(const size_case& c, std::ostream* os) { *os << c.label; }

// Sizes around a block and around the 64 KiB buffer the files move through.
const size_case sizes[] = {{"empty", 0},        {"one_byte", 1},        {"block_less_one", 15},
                           {"one_block", 16},   {"block_and_one", 17},  {"chunk", 65536},
                           {"chunk_and_5", 65541}, {"three_chunks_less_3", 3 * 65536 - 3}};

class AesSizes : public in_folder, public ::testing::WithParamInterface<size_case> {};

TEST_P(AesSizes, EncryptsToTheFormatAndDecryptsToTheSource) {
  std::string content = pattern_bytes(GetParam().size);
  folder.write("plain", content);
  ASSERT_EQ(aes_encrypt_file(folder.file("plain"), folder.file("sealed"), "secret key"), aes_status::ok);
  std::string sealed = folder.read("sealed");
  // Rounds up to whole blocks: 17 bytes give 2, so the sealed file has 48 + 32 = 80 bytes, and an
  // empty one has just the 48 of iv and HMAC.
  size_t blocks = (content.size() + 15) / 16;
  EXPECT_EQ(sealed.size(), 48 + 16 * blocks);
  EXPECT_EQ(uint8_t(sealed[15]) & 0x0F, content.size() % 16);
  // The reference must get the very path string given to aes_encrypt_file, since the path goes
  // into the iv.
  EXPECT_EQ(hex(sealed), hex(reference_encrypt(content, folder.file("plain"), "secret key")));

  ASSERT_EQ(aes_decrypt_file(folder.file("sealed"), folder.file("opened"), "secret key"), aes_status::ok);
  EXPECT_EQ(folder.read("opened"), content);
  EXPECT_EQ(folder.names().size(), 3u) << "a working file was left behind";
}

// The labels become part of the test names, where googletest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, AesSizes, ::testing::ValuesIn(sizes),
                         [](const auto& info) { return std::string(info.param.label); });

using AesFile = in_folder;

TEST_F(AesFile, TheSameFileAtTheSamePlaceGivesTheSameBytesAndAnotherPlaceChangesThem) {
  folder.write("a", "some text to seal");
  folder.write("b", "some text to seal");
  ASSERT_EQ(aes_encrypt_file(folder.file("a"), folder.file("a1"), "k"), aes_status::ok);
  ASSERT_EQ(aes_encrypt_file(folder.file("a"), folder.file("a2"), "k"), aes_status::ok);
  ASSERT_EQ(aes_encrypt_file(folder.file("b"), folder.file("b1"), "k"), aes_status::ok);
  EXPECT_EQ(folder.read("a1"), folder.read("a2"));
  std::string a = folder.read("a1"), b = folder.read("b1");
  // The path changes the iv, and through it the derived key, so every 16-byte piece differs, HMAC
  // included. Both files seal 17 bytes and are 80 long, so the same offsets exist in both.
  for (size_t i = 0; i < a.size(); i += 16) EXPECT_NE(a.substr(i, 16), b.substr(i, 16)) << "block at " << i;
}

TEST_F(AesFile, AnEmptyKeyIsAKey) {
  folder.write("plain", "x");
  ASSERT_EQ(aes_encrypt_file(folder.file("plain"), folder.file("sealed"), ""), aes_status::ok);
  EXPECT_EQ(aes_decrypt_file(folder.file("sealed"), folder.file("opened"), "x"), aes_status::wrong_mac);
  ASSERT_EQ(aes_decrypt_file(folder.file("sealed"), folder.file("opened"), ""), aes_status::ok);
  EXPECT_EQ(folder.read("opened"), "x");
}

TEST_F(AesFile, EncryptsInPlace) {
  folder.write("f", "replace me with my own cipher text");
  // Source and destination are one file here, so the old content must be read to its end before
  // the result replaces it.
  ASSERT_EQ(aes_encrypt_file(folder.file("f"), folder.file("f"), "k"), aes_status::ok);
  ASSERT_EQ(aes_decrypt_file(folder.file("f"), folder.file("f"), "k"), aes_status::ok);
  EXPECT_EQ(folder.read("f"), "replace me with my own cipher text");
}

// A sealed file spoilt in some way; each must be refused without leaving
// any plain text, and an existing destination must keep its content.
struct damage_case {
  const char* label;
  void (*spoil)(std::string& sealed);
  // The key for decrypting; sealing is done with "k" in every case.
  const char* key;
  aes_status expected;
};

void PrintTo(const damage_case& c, std::ostream* os) { *os << c.label; }

// The 1000 plain bytes seal to 16 + 1008 + 32 = 1056, so byte 20 lies in the ciphertext and the
// last byte in the HMAC. Cutting 16 bytes leaves a possible length, which only the HMAC can
// refuse. Lengths of 47 and 0 are below the smallest file of 48, while 50 and 1057 are not 48 plus
// whole blocks; these are refused as invalid input.
const damage_case damages[] = {
    {"wrong_key", [](std::string&) {}, "not the key", aes_status::wrong_mac},
    {"ciphertext_bit_flipped", [](std::string& s) { s[20] ^= 1; }, "k", aes_status::wrong_mac},
    {"mac_bit_flipped", [](std::string& s) { s[s.size() - 1] ^= 0x80; }, "k", aes_status::wrong_mac},
    {"iv_bit_flipped", [](std::string& s) { s[0] ^= 1; }, "k", aes_status::wrong_mac},
    {"cut_by_a_block", [](std::string& s) { s.resize(s.size() - 16); }, "k", aes_status::wrong_mac},
    {"cut_to_47", [](std::string& s) { s.resize(47); }, "k", aes_status::invalid_input},
    {"grown_to_50", [](std::string& s) { s.resize(50); }, "k", aes_status::invalid_input},
    {"not_whole_blocks", [](std::string& s) { s += '!'; }, "k", aes_status::invalid_input},
    {"empty", [](std::string& s) { s.clear(); }, "k", aes_status::invalid_input},
};

class AesDamage : public in_folder, public ::testing::WithParamInterface<damage_case> {};

TEST_P(AesDamage, IsRefusedAndLeavesNoPlainText) {
  folder.write("plain", pattern_bytes(1000));
  ASSERT_EQ(aes_encrypt_file(folder.file("plain"), folder.file("sealed"), "k"), aes_status::ok);
  std::string sealed = folder.read("sealed");
  GetParam().spoil(sealed);
  folder.write("sealed", sealed);

  // Each damage is tried on a destination that does not exist and then on one that does, as the
  // first must not appear and the second must not change.
  EXPECT_EQ(aes_decrypt_file(folder.file("sealed"), folder.file("fresh"), GetParam().key), GetParam().expected);
  EXPECT_FALSE(folder.exists("fresh"));
  folder.write("kept", "earlier content");
  EXPECT_EQ(aes_decrypt_file(folder.file("sealed"), folder.file("kept"), GetParam().key), GetParam().expected);
  EXPECT_EQ(folder.read("kept"), "earlier content");
  EXPECT_EQ(folder.names().size(), 3u) << "a working file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Hostile, AesDamage, ::testing::ValuesIn(damages),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AesFile, FilesThatCannotBeUsedGetTheirAnswers) {
  folder.write("plain", "x");
  EXPECT_EQ(aes_encrypt_file(folder.file("missing"), folder.file("out"), "k"), aes_status::cannot_open_input);
  EXPECT_EQ(aes_decrypt_file(folder.file("missing"), folder.file("out"), "k"), aes_status::cannot_open_input);
  // The output fails in two ways: its parent folders do not exist, and then the destination is
  // itself a folder.
  EXPECT_EQ(aes_encrypt_file(folder.file("plain"), folder.file("no/such/folder"), "k"), aes_status::cannot_open_output);
  EXPECT_EQ(aes_encrypt_file(folder.file("plain"), folder.path(), "k"), aes_status::cannot_open_output);
  // A folder opens for reading but cannot be measured or read.
  EXPECT_NE(aes_encrypt_file(folder.path(), folder.file("out"), "k"), aes_status::ok);
  EXPECT_FALSE(folder.exists("out"));
  // The messages are compared letter for letter, so a change to one in aes_message must be made
  // here too.
  EXPECT_EQ(std::u16string(aes_message(aes_status::cannot_open_input)), u"Cannot open input file!");
  EXPECT_EQ(std::u16string(aes_message(aes_status::cannot_open_output)), u"Cannot open output file!");
  EXPECT_EQ(std::u16string(aes_message(aes_status::invalid_input)), u"Invalid input file!");
  EXPECT_EQ(std::u16string(aes_message(aes_status::wrong_mac)), u"Input file currupted or wrong key!");
}

// A result the disk cannot hold, whether a write fails on the way or the
// last bytes fail as the file is closed, is answered as such and leaves
// the destination as it was, with no working file beside it.
TEST_F(AesFile, AResultOntoAFullDiskIsNotWritten) {
  // Both sizes go over the limit of 50 in either direction: 100 bytes seal to 7 blocks and 48
  // more, 160 in all, and open to 100 again.
  const struct {
    const char* fails;
    size_t size;
  } cases[] = {{"as the file is closed", 100}, {"while it is written", 200000}};
  for (const auto& c : cases) {
    for (bool encrypt : {true, false}) {
      SCOPED_TRACE(std::string(c.fails) + (encrypt ? ", encrypting" : ", decrypting"));
      folder.write("plain", pattern_bytes(c.size));
      ASSERT_EQ(aes_encrypt_file(folder.file("plain"), folder.file("sealed"), "k"), aes_status::ok);
      folder.write("kept", "earlier content");
      aes_status status;
      {
        // The limit holds only inside this block. The files are prepared before it, and the next
        // pass can write them again after it.
        qvtest::file_size_limit disk(50);
        status = encrypt ? aes_encrypt_file(folder.file("plain"), folder.file("kept"), "k")
                         : aes_decrypt_file(folder.file("sealed"), folder.file("kept"), "k");
      }
      EXPECT_EQ(status, aes_status::cannot_write_output);
      EXPECT_EQ(folder.read("kept"), "earlier content");
      EXPECT_EQ(folder.names().size(), 3u) << "a working file was left behind";
    }
  }
}

TEST_F(AesFile, KeysUpToTheLimitWorkAndLongerOnesAreRefused) {
  folder.write("plain", "x");
  // The limit is inclusive: a key of exactly aes_max_key_bytes works both ways, and one byte more
  // is refused before any output appears.
  std::string longest(aes_max_key_bytes, 'k');
  ASSERT_EQ(aes_encrypt_file(folder.file("plain"), folder.file("sealed"), longest), aes_status::ok);
  ASSERT_EQ(aes_decrypt_file(folder.file("sealed"), folder.file("opened"), longest), aes_status::ok);
  EXPECT_EQ(aes_encrypt_file(folder.file("plain"), folder.file("other"), longest + "k"), aes_status::key_too_long);
  EXPECT_FALSE(folder.exists("other"));
}

}  // namespace
