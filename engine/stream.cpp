// The base character stream, its readers and writers, and value output.
#include "engine/stream.h"

#include "core/utf8.h"
#include "engine/dispatch.h"
#include "engine/objects.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv {

void stream::set_encoder(encoder* e) {
  // The raw encoder stands in for null here, so get and put can call through encoder_ without
  // testing it.
  encoder_ = e ? e : raw_encoder_instance();
  encoder_->attach(*this);
}

bool stream::put_value(VM& vm, value v) {
  // print_value hands array elements back to this method, so strings inside an array also go out
  // as plain text, and a nested array such as [1,[2,3]] prints as 1,2,3.
  if (!is_string(v)) return print_value(vm, v, *this);
  string_object* s = object_at<string_object>(v);
  const char16_t* units = string_units(s);
  return put_chars(units, units + s->length);
}

bool stream::close_and_release() {
  bool closed = close();
  // The answer of close is saved first because the object may be gone after this line; neither
  // this method nor its caller may touch the stream then.
  if (delete_on_close()) delete this;
  return closed;
}

bool stream::put_str(const char* text) {
  tool::wide_from_utf8 wide(text);
  const char16_t* units = wide.c_str();
  return put_chars(units, units + wide.length());
}

bool stream::put_wstr(const char16_t* text) {
  if (!text) return true;
  const char16_t* end = text;
  while (*end) ++end;
  return put_chars(text, end);
}

bool stream::put_chars(const char16_t* first, const char16_t* end) {
  for (const char16_t* p = first; p < end; ++p) {
    // A high surrogate followed by a low one is joined and takes two units: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The p + 1 < end test keeps the look-ahead inside
    // the range.
    int ch = *p;
    // A surrogate without its partner goes out alone.
    if (ch >= 0xD800 && ch <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
      ch = 0x10000 + ((ch - 0xD800) << 10) + (*++p - 0xDC00);
    if (!put(ch)) return false;
  }
  return true;
}

int stream::read_to_end(tool::array<tool::byte>& out) {
  int c;
  while ((c = get()) >= 0) out.push_or_throw(tool::byte(c));
  // This is the negative value that ended the loop, so a caller can tell the end (-1) from a
  // socket's time-out (-2).
  return c;
}

bool stream::read(tool::array<tool::byte>& out, int n) {
  int count = 0;
  for (int c; (c = get()) >= 0;) {
    out.push_or_throw(tool::byte(c));
    // A negative n skips the count, so the loop runs until get fails and the answer is false
    // although bytes were appended. Likewise n = 3 with two characters left appends both and
    // answers false.
    if (n >= 0 && ++count >= n) return true;
  }
  return false;
}

bool stream::read_line(char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  int n = 0, c = 0;
  // The whole line is consumed even when it does not fit, so the next call starts on a new line:
  // with size 4, "abcdef" leaves "abc" and the rest is dropped.
  while ((c = get()) >= 0 && c != '\n')
    if (n < size - 1) buffer[n++] = char(c);
  buffer[n] = 0;
  // An empty line still answers true, because c is then '\n' and not negative.
  return !(c < 0 && n == 0);
}

bool put_value(VM& vm, value v, stream& out) { return out.put_value(vm, v); }

bool call_print_hook(VM& vm, value v, stream& out, uint8_t flag) {
  const dispatch* d = value_class_of(v);
  return d && d->print(vm, v, out, flag);
}

bool print_value(VM& vm, value v, stream& out) {
  if (!is_array(v)) return call_print_hook(vm, v, out, 0);
  return print_array_elements(vm, v, out, [](VM& m, value e, stream& s) {
    return s.put_value(m, e);
  });
}

bool stream_vprintf(stream& out, const char16_t* format, va_list args) {
  thunk sink(out);
  tool::vprintf(sink, format, args);
  return sink.last;
}

bool stream_printf(stream& out, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = stream_vprintf(out, format, args);
  va_end(args);
  return ok;
}

stream& null_stream() {
  // Never destroyed: a VM may still point at it while statics go away.
  static stream* const instance = new stream;
  return *instance;
}

}  // namespace nlv
