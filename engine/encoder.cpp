// The three character encoders. Any negative byte result stops a character
// and is handed on as it is, so a socket's time-out (-2) in the middle of a
// multi-byte character still reads as a time-out, never as data.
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

int raw_encoder::get(stream& s) { return s.read_byte(); }

bool raw_encoder::put(stream& s, int ch) { return s.write_byte(tool::byte(ch)); }

void utf8_encoder::attach(stream& s) { skip_byte_order_mark(s); }

int utf8_encoder::get(stream& s) {
  if (int u = s.pending_unit) {
    s.pending_unit = 0;
    return u;
  }
  int b = s.read_byte();
  if (b < 0x80) return b;
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
  if (extra == 0) return '?';
  int cp = b & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    int c = s.read_byte();
    if (c < 0) return c;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (extra < 3) return cp;
  if (cp < 0x10000 || cp > 0x10FFFF) return '?';
  cp -= 0x10000;
  s.pending_unit = char16_t(0xDC00 + (cp & 0x3FF));
  return 0xD800 + (cp >> 10);
}

bool utf8_encoder::put(stream& s, int ch) { return tool::utf8_put(s, tool::uint(ch)); }

void unicode_encoder::attach(stream& s) { skip_byte_order_mark(s); }

int unicode_encoder::get(stream& s) {
  int lo = s.read_byte();
  if (lo < 0) return lo;
  int hi = s.read_byte();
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
