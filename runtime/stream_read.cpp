// Reading from Streams and moving single characters and raw bytes: getc,
// putc, readln, read and write. A socket's time-out (-2 from get) is error
// 27, never a character.
#include "core/array.h"
#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/native_args.h"
#include "engine/stream.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "runtime/bytes_class.h"
#include "runtime/stream_natives.h"

namespace nlv::stream_natives {

namespace {

constexpr int end_of_stream = -1;
constexpr int timed_out = -2;

// The next character; a time-out raises error 27.
int next_char(VM& vm, stream& s) {
  int c = s.get();
  if (c == timed_out) vm.throw_error(error_io_timeout);
  return c;
}

// Characters beyond the Basic Multilingual Plane go in as surrogate pairs.
// A line grows no longer than one String may be, and stops with the
// out-of-memory error at that bound or when its room cannot be had: an
// endless line (a file with no newline, a peer that never sends one) is an
// error, never an abort.
void append_units(VM& vm, tool::array<char16_t>& line, int c) {
  char16_t units[2] = {char16_t(c), 0};
  int n = 1;
  if (c > 0xFFFF) {
    c -= 0x10000;
    units[0] = char16_t(0xD800 + (c >> 10));
    units[1] = char16_t(0xDC00 + (c & 0x3FF));
    n = 2;
  }
  if (line.size() > max_string_length - n || !line.push(units, n)) vm.throw_out_of_memory();
}

}  // namespace

value getc(VM& vm) {
  stream* s = receiver_stream(vm);
  if (!s) return undefined_value;
  int c = next_char(vm, *s);
  return c < 0 ? undefined_value : int_value(c);
}

value putc(VM& vm) {
  native_args a(vm);
  void* word = a.self_native(vm.record(vm_record::stream));
  int32_t code = a.integer(0);
  auto* s = static_cast<stream*>(word);
  return bool_value(s && s->put(code));
}

// The next line without its '\n', a leading U+FEFF, or the '\r' before the
// '\n'; undefined at the end.
value readln(VM& vm) {
  stream* s = receiver_stream(vm);
  if (!s) return undefined_value;
  int c = next_char(vm, *s);
  if (c == end_of_stream) return undefined_value;
  tool::array<char16_t> line;
  for (; c >= 0 && c != '\n'; c = next_char(vm, *s)) append_units(vm, line, c);
  int first = !line.is_empty() && line[0] == 0xFEFF ? 1 : 0;
  int end = line.size();
  if (c == '\n' && end > first && line[end - 1] == '\r') --end;
  return make_string(vm, line.head() + first, end - first);
}

// read(count): the low byte of each character, up to count characters (to
// the end for -1; 0 still reads one) as a Bytes object named after the
// stream; null when nothing was read.
value read(VM& vm) {
  native_args a(vm);
  void* word = a.self_native(vm.record(vm_record::stream));
  int32_t count = a.integer(0, -1);
  auto* s = static_cast<stream*>(word);
  if (!s) return undefined_value;
  tool::array<tool::byte> bytes;
  bool reached = read_bytes(vm, *s, count, bytes);
  if (!reached && bytes.size() == 0) return null_value;
  return make_bytes_from(vm, bytes, s->name());
}

// Each byte of a Bytes argument goes to the stream as it is, past the
// encoder; anything else writes nothing.
value write(VM& vm) {
  native_args a(vm);
  void* word = a.self_native(vm.record(vm_record::stream));
  value data = a.has(0) ? a[0] : value{};
  auto* s = static_cast<stream*>(word);
  if (!s || !is_bytes(data)) return undefined_value;
  for (int32_t i = 0; i < bytes_length(data); ++i) s->write_byte(bytes_get(data, i));
  return undefined_value;
}

}  // namespace nlv::stream_natives
