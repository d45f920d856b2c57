/*
 * Turns bytes into Base64 text, three bytes to four characters. The stream form gathers groups in
 * a stack buffer and writes it out when full; the string form sizes its result first and fills it
 * in place.
 */
#include "core/base64.h"

#include <new>

namespace tool {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes up to 3 bytes (n of them) into 4 characters.
void encode_group(const byte* p, int n, char* out) {
  // The single byte 0x4D gives v = 0x4D0000, whose top sextets 19 and 16 yield "TQ==".
  uint32_t v = uint32_t(p[0]) << 16 | (n > 1 ? uint32_t(p[1]) << 8 : 0) | (n > 2 ? p[2] : 0);
  out[0] = alphabet[v >> 18];
  out[1] = alphabet[(v >> 12) & 63];
  out[2] = n > 1 ? alphabet[(v >> 6) & 63] : '=';
  out[3] = n > 2 ? alphabet[v & 63] : '=';
}

}  // namespace

bool base64_encode(slice<byte> data, stream_o<char>& out) {
  // Room for 256 whole groups, so used meets the size exactly.
  char chunk[4 * 256];
  int used = 0;
  for (int64_t i = 0; i < data.length; i += 3) {
    int n = data.length - i < 3 ? int(data.length - i) : 3;
    encode_group(data.start + i, n, chunk + used);
    used += 4;
    if (used == int(sizeof chunk)) {
      if (!out.write(chunk, used)) return false;
      used = 0;
    }
  }
  return used == 0 || out.write(chunk, used);
}

bool base64_encode(slice<byte> data, array<char>& out) {
  mem_stream_o<char> stream(out);
  return base64_encode(data, stream);
}

string base64(slice<byte> data) {
  if (data.length <= 0) return string();
  // At this limit the text takes 2147483640 characters, which still fits an int.
  if (data.length > (INT32_MAX / 4) * 3 - 3) throw std::bad_alloc();
  string text;
  text.set_length((data.length + 2) / 3 * 4);
  char* out = text.buffer();
  for (int64_t i = 0; i < data.length; i += 3, out += 4)
    encode_group(data.start + i, data.length - i < 3 ? int(data.length - i) : 3, out);
  return text;
}

}  // namespace tool
