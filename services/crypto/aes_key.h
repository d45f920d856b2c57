#pragma once
// The two derivations of the encrypted file format: the initialisation
// vector (from the source's size and path, so the same file at the same
// place always encrypts to the same bytes) and the 32-byte key shared by
// AES-256 and HMAC-SHA-256 (from the stored IV and the key text, stretched
// by repeated SHA-256).
#include <cstdint>
#include <string_view>

constexpr int aes_iv_bytes = 16;
constexpr int aes_key_bytes = 32;
constexpr int aes_key_rounds = 8192;

// SHA-256 of the size as 8 little-endian bytes followed by the path bytes;
// the first 16 bytes, with the low nibble of the last one set to size mod 16.
void derive_aes_iv(uint64_t size, std::string_view path, uint8_t iv[aes_iv_bytes]);

// D = IV followed by 16 zero bytes; aes_key_rounds times D = SHA-256(D, key).
// Every intermediate copy is wiped; the caller wipes the result.
void derive_aes_key(const uint8_t iv[aes_iv_bytes], std::string_view key, uint8_t out[aes_key_bytes]);
