#pragma once
// Message digests of bytes in memory and of whole files: SHA-1 (FIPS 180)
// and MD5 (RFC 1321), as the crypto library computes them.
#include <array>
#include <cstdint>
#include <span>
#include <string>

using sha1_digest = std::array<uint8_t, 20>;
using md5_digest = std::array<uint8_t, 16>;

sha1_digest sha1_of(std::span<const uint8_t> data);
md5_digest md5_of(std::span<const uint8_t> data);

enum class file_digest_status { ok, not_found, read_failed };
// The answer a script sees for each status other than ok.
const char16_t* file_digest_message(file_digest_status status);

// SHA-1 of the whole content of the file at the UTF-8 path; a missing path
// or a folder is not_found. digest is set only when the answer is ok.
file_digest_status sha1_of_file(const std::string& path, sha1_digest& digest);
