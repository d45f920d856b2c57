// SHA-1 through mbed TLS, in the blocks the digest list was made with.
#include "engine/file_digest.h"

#include <mbedtls/sha1.h>

#include <algorithm>

#include "core/base64.h"

namespace nlv {

namespace {
constexpr size_t digest_block = 1024;
constexpr size_t sha1_bytes = 20;
}  // namespace

std::string file_digest_text(std::string_view bytes) {
  mbedtls_sha1_context ctx;
  mbedtls_sha1_init(&ctx);
  mbedtls_sha1_starts(&ctx);
  // The last block may be short: 2500 bytes go in as 1024, 1024 and 452. Empty input makes no
  // update and gives the SHA-1 of no bytes. The split does not affect the digest, which depends
  // only on the bytes and their order.
  for (size_t at = 0; at < bytes.size(); at += digest_block) {
    size_t n = std::min(digest_block, bytes.size() - at);
    mbedtls_sha1_update(&ctx, reinterpret_cast<const unsigned char*>(bytes.data() + at), n);
  }
  unsigned char sum[sha1_bytes];
  mbedtls_sha1_finish(&ctx, sum);
  mbedtls_sha1_free(&ctx);
  tool::string text = tool::base64(tool::slice<tool::byte>(sum, int(sha1_bytes)));
  return std::string(text.c_str(), size_t(text.length()));
}

}  // namespace nlv
