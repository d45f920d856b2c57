// The base character stream, the in-memory string stream and value output.
#include "engine/stream.h"

#include "core/utf8.h"
#include "engine/dispatch.h"
#include "engine/objects.h"
#include "engine/vector.h"

namespace nlv {

bool stream::put_value(VM& vm, value v) {
  if (!is_string(v)) return print_value(vm, v, *this);
  string_object* s = object_at<string_object>(v);
  const char16_t* units = string_units(s);
  return put_chars(units, units + s->length);
}

bool stream::close_and_release() {
  bool closed = close();
  if (delete_on_close()) delete this;
  return closed;
}

bool stream::put_str(const char* text) {
  for (; *text; ++text)
    if (!put(static_cast<unsigned char>(*text))) return false;
  return true;
}

bool stream::put_wstr(const char16_t* text) {
  if (!text) return true;
  const char16_t* end = text;
  while (*end) ++end;
  return put_chars(text, end);
}

bool stream::put_chars(const char16_t* first, const char16_t* end) {
  tool::slice<char16_t> rest(first, end);
  while (rest.length > 0)
    if (!put(int(tool::utf16_get(rest)))) return false;
  return true;
}

string_stream::string_stream(int) {
  buffer_.push("\xEF\xBB\xBF", 3);
}

int string_stream::get() {
  if (read_pos_ >= buffer_.size()) return -1;
  int c = tool::utf8_get(tool::bytes(reinterpret_cast<const tool::byte*>(buffer_.head()),
                                     buffer_.size()),
                         read_pos_);
  return c == 0 ? -1 : c;
}

bool string_stream::put(int ch) {
  if (ch >= 0 && ch < 0x200000) tool::utf8_append(tool::uint(ch), buffer_);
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

bool default_print(VM&, value v, stream& out, uint8_t) {
  return out.put_str("[object ") && out.put_str(value_type_name(v)) && out.put(']');
}

bool call_print_hook(VM& vm, value v, stream& out, uint8_t flag) {
  const dispatch* d = value_class_of(v);
  return d ? d->print(vm, v, out, flag) : false;
}

bool print_value(VM& vm, value v, stream& out) {
  if (!is_array(v)) return call_print_hook(vm, v, out, 0);
  return print_array_elements(vm, v, out, [](VM& m, value e, stream& s) {
    return s.put_value(m, e);
  });
}

}  // namespace nlv
