#pragma once
// Whole-file encryption with a key text. The encrypted file is
//   16-byte IV (its last byte's low nibble: source size mod 16),
//   the source in AES-256-CBC, the last block padded,
//   HMAC-SHA-256 of the ciphertext (32 bytes),
// with the key derived from the IV and the key text (aes_key.h).
//
// Both directions write a new file beside the destination and put it in the
// destination's place only when the whole result is good: a failure leaves
// the destination as it was, and decryption never leaves plain text behind
// for a file whose MAC does not match. Keys, contexts and plain-text
// buffers are wiped after use.
#include <cstddef>
#include <string>
#include <string_view>

enum class aes_status {
  ok,
  cannot_open_input,
  cannot_determine_size,
  cannot_seek,
  cannot_open_output,
  cannot_write_output,
  cannot_read_input,
  invalid_input,
  wrong_mac,
  key_too_long,
};

// The answer a script sees for each status other than ok.
const char16_t* aes_message(aes_status status);

// Longer key texts are refused: stretching costs key length x 8192 hashes.
constexpr size_t aes_max_key_bytes = 512;

// Paths are UTF-8; the source path's bytes also enter the IV.
aes_status aes_encrypt_file(const std::string& source, const std::string& destination, std::string_view key);
aes_status aes_decrypt_file(const std::string& source, const std::string& destination, std::string_view key);
