/*
 * Computes SHA-1 and MD5 digests with mbedTLS, in one call for bytes in memory and piece by piece
 * for a file. The file function reports its outcome as a status, and a separate function turns
 * that status into the text for a script. The file digest reaches the caller only when the whole
 * content was read.
 */
#include "services/crypto/digest.h"

#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/file_kind.h"

sha1_digest sha1_of(std::span<const uint8_t> data) {
  sha1_digest d;
  mbedtls_sha1_ret(data.data(), data.size(), d.data());
  return d;
}

md5_digest md5_of(std::span<const uint8_t> data) {
  md5_digest d;
  mbedtls_md5_ret(data.data(), data.size(), d.data());
  return d;
}

const char16_t* file_digest_message(file_digest_status status) {
  switch (status) {
    case file_digest_status::ok:
      return u"";
    case file_digest_status::not_found:
      return u"File not found";
    case file_digest_status::read_failed:
      return u"Cannot read input file!";
  }
  return u"";
}

file_digest_status sha1_of_file(const std::string& path, sha1_digest& digest) {
  if (!isNonDirectoryPath(path)) return file_digest_status::not_found;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) return file_digest_status::read_failed;
  // Large reads: the digest, not the system calls, should set the pace.
  constexpr size_t chunk_bytes = 1 << 16;
  std::vector<uint8_t> chunk(chunk_bytes);
  mbedtls_sha1_context ctx;
  mbedtls_sha1_init(&ctx);
  mbedtls_sha1_starts_ret(&ctx);
  size_t n;
  while ((n = std::fread(chunk.data(), 1, chunk.size(), f.get())) > 0) mbedtls_sha1_update_ret(&ctx, chunk.data(), n);
  // fread answers 0 both at the end of the file and on an error, so only ferror tells a complete
  // digest from one of a partly read file. The result is kept in a flag so that the context is
  // finished and freed in both cases.
  bool failed = std::ferror(f.get()) != 0;
  sha1_digest d;
  mbedtls_sha1_finish_ret(&ctx, d.data());
  mbedtls_sha1_free(&ctx);
  if (failed) return file_digest_status::read_failed;
  digest = d;
  return file_digest_status::ok;
}
