#include "services/crypto/aes_file.h"

#include <mbedtls/aes.h>
#include <mbedtls/md.h>
#include <mbedtls/platform_util.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/file_kind.h"
#include "platform/file_replace.h"
#include "services/crypto/aes_key.h"

namespace {

constexpr int block_bytes = 16;
constexpr int mac_bytes = 32;
constexpr long long header_and_mac_bytes = aes_iv_bytes + mac_bytes;
// Files move through buffers of this many bytes, a whole number of blocks.
constexpr size_t chunk_bytes = 1 << 16;
static_assert(chunk_bytes % block_bytes == 0);
constexpr uint8_t size_nibble_mask = 0x0F;

// The cipher and MAC state of one call, wiped on every way out.
struct cipher_session {
  mbedtls_aes_context aes;
  mbedtls_md_context_t mac;
  uint8_t key[aes_key_bytes] = {};
  uint8_t chain[block_bytes] = {};
  std::vector<uint8_t> in = std::vector<uint8_t>(chunk_bytes);
  std::vector<uint8_t> out = std::vector<uint8_t>(chunk_bytes);

  cipher_session() {
    mbedtls_aes_init(&aes);
    mbedtls_md_init(&mac);
  }
  cipher_session(const cipher_session&) = delete;
  cipher_session& operator=(const cipher_session&) = delete;
  ~cipher_session() {
    mbedtls_aes_free(&aes);
    mbedtls_md_free(&mac);
    mbedtls_platform_zeroize(key, sizeof key);
    mbedtls_platform_zeroize(chain, sizeof chain);
    mbedtls_platform_zeroize(in.data(), in.size());
    mbedtls_platform_zeroize(out.data(), out.size());
  }

  // Derives the key from the IV and sets up the cipher in one direction and
  // the MAC; the IV starts the chain.
  bool start(const uint8_t iv[aes_iv_bytes], std::string_view key_text, bool encrypt) {
    derive_aes_key(iv, key_text, key);
    std::memcpy(chain, iv, block_bytes);
    int r = encrypt ? mbedtls_aes_setkey_enc(&aes, key, aes_key_bytes * 8)
                    : mbedtls_aes_setkey_dec(&aes, key, aes_key_bytes * 8);
    return r == 0 && mbedtls_md_setup(&mac, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), 1) == 0 &&
           mbedtls_md_hmac_starts(&mac, key, aes_key_bytes) == 0;
  }
};

struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// The new file beside the destination: removed unless committed.
class pending_output {
 public:
  pending_output(const std::string& destination) : destination_(destination) {
    // A folder would survive the rename attempt only to fail at the end.
    if (!isDirectoryPath(destination)) file_ = createFileBeside(destination, path_);
  }
  pending_output(const pending_output&) = delete;
  pending_output& operator=(const pending_output&) = delete;
  ~pending_output() {
    if (file_) std::fclose(file_);
    if (!path_.empty()) removeFile(path_);
  }
  FILE* file() const { return file_; }
  bool write(const void* p, size_t n) { return std::fwrite(p, 1, n, file_) == n; }
  bool commit() {
    bool ok = std::fflush(file_) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok || !replaceFile(path_, destination_)) return false;
    path_.clear();
    return true;
  }

 private:
  std::string destination_;
  std::string path_;
  FILE* file_ = nullptr;
};

// The source opened and measured; status says why not.
struct opened_source {
  file_ptr file;
  long long size = 0;
  aes_status status = aes_status::ok;
};

opened_source open_source(const std::string& path) {
  opened_source s;
  s.file.reset(std::fopen(path.c_str(), "rb"));
  if (!s.file) {
    s.status = aes_status::cannot_open_input;
  } else if (std::fseek(s.file.get(), 0, SEEK_END) != 0 || (s.size = ftello(s.file.get())) < 0) {
    s.status = aes_status::cannot_determine_size;
  } else if (std::fseek(s.file.get(), 0, SEEK_SET) != 0) {
    s.status = aes_status::cannot_seek;
  }
  return s;
}

bool read_exactly(FILE* f, void* p, size_t n) { return std::fread(p, 1, n, f) == n; }

// Equal when every byte is, in time that does not depend on where they differ.
bool same_mac(const uint8_t* a, const uint8_t* b) {
  uint8_t diff = 0;
  for (int i = 0; i < mac_bytes; ++i) diff |= uint8_t(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

const char16_t* aes_message(aes_status status) {
  switch (status) {
    case aes_status::ok:
      return u"";
    case aes_status::cannot_open_input:
      return u"Cannot open input file!";
    case aes_status::cannot_determine_size:
      return u"Cannot determine input file size!";
    case aes_status::cannot_seek:
      return u"Cannot seek in input file!";
    case aes_status::cannot_open_output:
      return u"Cannot open output file!";
    case aes_status::cannot_write_output:
      return u"Cannot write output file!";
    case aes_status::cannot_read_input:
      return u"Cannot read input file!";
    case aes_status::invalid_input:
      return u"Invalid input file!";
    case aes_status::wrong_mac:
      return u"Input file currupted or wrong key!";
    case aes_status::key_too_long:
      return u"Key is too long!";
  }
  return u"";
}

aes_status aes_encrypt_file(const std::string& source, const std::string& destination, std::string_view key) {
  if (key.size() > aes_max_key_bytes) return aes_status::key_too_long;
  opened_source in = open_source(source);
  if (in.status != aes_status::ok) return in.status;
  pending_output out(destination);
  if (!out.file()) return aes_status::cannot_open_output;

  uint8_t iv[aes_iv_bytes];
  derive_aes_iv(uint64_t(in.size), source, iv);
  if (!out.write(iv, sizeof iv)) return aes_status::cannot_write_output;
  cipher_session s;
  if (!s.start(iv, key, true)) return aes_status::cannot_write_output;

  for (long long offset = 0; offset < in.size;) {
    size_t n = size_t(std::min<long long>(chunk_bytes, in.size - offset));
    if (!read_exactly(in.file.get(), s.in.data(), n)) return aes_status::cannot_read_input;
    // The filler of a partial last block is never read back; zeros keep the
    // output a function of the input alone.
    size_t padded = (n + block_bytes - 1) / block_bytes * block_bytes;
    std::memset(s.in.data() + n, 0, padded - n);
    mbedtls_aes_crypt_cbc(&s.aes, MBEDTLS_AES_ENCRYPT, padded, s.chain, s.in.data(), s.out.data());
    mbedtls_md_hmac_update(&s.mac, s.out.data(), padded);
    if (!out.write(s.out.data(), padded)) return aes_status::cannot_write_output;
    offset += n;
  }
  uint8_t mac[mac_bytes];
  mbedtls_md_hmac_finish(&s.mac, mac);
  if (!out.write(mac, sizeof mac) || !out.commit()) return aes_status::cannot_write_output;
  return aes_status::ok;
}

aes_status aes_decrypt_file(const std::string& source, const std::string& destination, std::string_view key) {
  if (key.size() > aes_max_key_bytes) return aes_status::key_too_long;
  opened_source in = open_source(source);
  if (in.status != aes_status::ok) return in.status;
  pending_output out(destination);
  if (!out.file()) return aes_status::cannot_open_output;
  if (in.size < header_and_mac_bytes || in.size % block_bytes != 0) return aes_status::invalid_input;

  long long cipher_length = in.size - header_and_mac_bytes;
  uint8_t iv[aes_iv_bytes];
  if (!read_exactly(in.file.get(), iv, sizeof iv)) return aes_status::cannot_read_input;
  // Bytes of data in the last block; 0 means the whole block.
  int tail = iv[aes_iv_bytes - 1] & size_nibble_mask;
  cipher_session s;
  if (!s.start(iv, key, false)) return aes_status::cannot_write_output;

  for (long long offset = 0; offset < cipher_length;) {
    size_t n = size_t(std::min<long long>(chunk_bytes, cipher_length - offset));
    if (!read_exactly(in.file.get(), s.in.data(), n)) return aes_status::cannot_read_input;
    mbedtls_md_hmac_update(&s.mac, s.in.data(), n);
    mbedtls_aes_crypt_cbc(&s.aes, MBEDTLS_AES_DECRYPT, n, s.chain, s.in.data(), s.out.data());
    offset += static_cast<long long>(n);
    size_t keep = (offset == cipher_length && tail > 0) ? n - block_bytes + size_t(tail) : n;
    if (!out.write(s.out.data(), keep)) return aes_status::cannot_write_output;
  }
  uint8_t computed[mac_bytes], stored[mac_bytes];
  mbedtls_md_hmac_finish(&s.mac, computed);
  if (!read_exactly(in.file.get(), stored, sizeof stored)) return aes_status::cannot_read_input;
  // The plain text stays in the new file, which goes away unless it is
  // committed: a wrong key or a damaged file leaves nothing behind.
  if (!same_mac(computed, stored)) return aes_status::wrong_mac;
  if (!out.commit()) return aes_status::cannot_write_output;
  return aes_status::ok;
}
