/*
 * Derives an encrypted file's IV and key with SHA-256. The IV is computed from the source's size
 * and path; the key comes from that IV and the key text, so decryption can rebuild it from the
 * stored IV.
 */
#include "services/crypto/aes_key.h"

#include <mbedtls/platform_util.h>
#include <mbedtls/sha256.h>

#include <cstring>

namespace {

constexpr int size_field_bytes = 8;
constexpr int sha256_bytes = 32;
constexpr uint8_t size_nibble_mask = 0x0F;

}  // namespace

void derive_aes_iv(uint64_t size, std::string_view path, uint8_t iv[aes_iv_bytes]) {
  uint8_t size_field[size_field_bytes];
  // Lowest byte first, whatever the machine's byte order: 0x1234 gives 34 12 and six zeros.
  for (int i = 0; i < size_field_bytes; ++i) size_field[i] = uint8_t(size >> (8 * i));
  uint8_t digest[sha256_bytes];
  mbedtls_sha256_context ctx;
  mbedtls_sha256_init(&ctx);
  mbedtls_sha256_starts_ret(&ctx, 0);
  mbedtls_sha256_update_ret(&ctx, size_field, sizeof size_field);
  mbedtls_sha256_update_ret(&ctx, reinterpret_cast<const unsigned char*>(path.data()), path.size());
  mbedtls_sha256_finish_ret(&ctx, digest);
  mbedtls_sha256_free(&ctx);
  std::memcpy(iv, digest, aes_iv_bytes);
  // For size 37, a last byte of 0xAB becomes 0xA5, as 37 mod 16 is 5.
  iv[aes_iv_bytes - 1] = uint8_t((iv[aes_iv_bytes - 1] & ~size_nibble_mask) | (size & size_nibble_mask));
}

void derive_aes_key(const uint8_t iv[aes_iv_bytes], std::string_view key, uint8_t out[aes_key_bytes]) {
  static_assert(aes_key_bytes == sha256_bytes);
  uint8_t d[sha256_bytes] = {};
  std::memcpy(d, iv, aes_iv_bytes);
  mbedtls_sha256_context ctx;
  mbedtls_sha256_init(&ctx);
  // Each round hashes the previous digest followed by the key text.
  for (int round = 0; round < aes_key_rounds; ++round) {
    mbedtls_sha256_starts_ret(&ctx, 0);
    mbedtls_sha256_update_ret(&ctx, d, sizeof d);
    mbedtls_sha256_update_ret(&ctx, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    mbedtls_sha256_finish_ret(&ctx, d);
  }
  mbedtls_sha256_free(&ctx);
  std::memcpy(out, d, aes_key_bytes);
  mbedtls_platform_zeroize(d, sizeof d);
}
