/*
 * Keeps a text in memory as UTF-8 behind a three-byte mark: put and write_byte append at the end,
 * while get decodes from a read position of its own. Appending leaves that position alone, so a
 * get that answered -1 at the end can succeed once more text arrives. Conversion to UTF-16 skips
 * the mark and ignores the read position.
 */
#include "engine/stream_string.h"

#include "core/utf8.h"
#include "engine/string_obj.h"

namespace nlv {

namespace {
constexpr char byte_order_mark[] = "\xEF\xBB\xBF";
}

string_stream::string_stream(int capacity) {
  // Room taken ahead when it can be had; the text grows as it comes anyway.
  if (capacity > 3 && buffer_.set_size(capacity)) buffer_.truncate(0);
  buffer_.push_or_throw(byte_order_mark, 3);
}

string_stream::string_stream(const char16_t* text, int length) {
  if (!text || length < 0) length = 0;
  // A leading U+FEFF encodes to these same three bytes, so adding them as well would leave a
  // second mark inside the text.
  if (length == 0 || text[0] != 0xFEFF) buffer_.push_or_throw(byte_order_mark, 3);
  tool::utf8_append(text, length, buffer_);
}

int string_stream::get() {
  tool::slice<tool::byte> bytes(reinterpret_cast<const tool::byte*>(buffer_.head()), buffer_.size());
  if (read_pos_ >= bytes.length) return -1;
  int c = tool::utf8_get(bytes, read_pos_);
  return c == 0 ? -1 : c;
}

bool string_stream::put(int ch) {
  if (ch >= 0 && ch < 0x200000) tool::utf8_append(tool::uint(ch), buffer_);
  return true;
}

bool string_stream::write_byte(tool::byte b) {
  buffer_.push_or_throw(char(b));
  return true;
}

bool string_stream::close() {
  buffer_ = tool::array<char>();
  read_pos_ = 0;
  return true;
}

tool::wstring string_stream::text() const {
  if (buffer_.size() <= 3) return tool::wstring();
  return tool::utf8_to_wstring(buffer_.head() + 3, buffer_.size() - 3);
}

value string_stream::to_string_value(VM& vm) const { return make_string_from_tool(vm, text()); }

}  // namespace nlv
