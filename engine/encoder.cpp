// The three character encoders. Any negative byte result stops a character
// and is handed on as it is, so a socket's time-out (-2) in the middle of a
// multi-byte character still reads as a time-out, never as data. UTF-8 is
// the core library's reader, which every decoder of the system shares.
#include "engine/encoder.h"

#include "core/utf8.h"
#include "engine/stream.h"

namespace nlv {

namespace {

// Reads past a leading U+FEFF with the encoder just set; anything else
// sends the stream back to its start.
void skip_byte_order_mark(stream& s) {
  if (s.is_input() && s.get() != 0xFEFF) s.rewind();
}

}  // namespace

int raw_encoder::get(stream& s) { return s.next_byte(); }

bool raw_encoder::put(stream& s, int ch) { return s.write_byte(tool::byte(ch)); }

void utf8_encoder::attach(stream& s) { skip_byte_order_mark(s); }

int utf8_encoder::get(stream& s) { return tool::utf8_get(s); }

bool utf8_encoder::put(stream& s, int ch) { return tool::utf8_put(s, tool::uint(ch)); }

void unicode_encoder::attach(stream& s) { skip_byte_order_mark(s); }

int unicode_encoder::get(stream& s) {
  int lo = s.next_byte();
  if (lo < 0) return lo;
  int hi = s.next_byte();
  if (hi < 0) return hi;
  return (lo & 0xFF) | (hi & 0xFF) << 8;
}

bool unicode_encoder::put(stream& s, int ch) {
  if (ch < 0x10000 || ch > 0x10FFFF) return tool::utf16_put(s, char16_t(ch));
  ch -= 0x10000;
  return tool::utf16_put(s, char16_t(0xD800 + (ch >> 10))) &&
         tool::utf16_put(s, char16_t(0xDC00 + (ch & 0x3FF)));
}

encoder* raw_encoder_instance() {
  static raw_encoder instance;
  return &instance;
}

encoder* utf8_encoder_instance() {
  static utf8_encoder instance;
  return &instance;
}

encoder* unicode_encoder_instance() {
  static unicode_encoder instance;
  return &instance;
}

}  // namespace nlv
