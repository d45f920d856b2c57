#pragma once
// The engine's character stream: the compiler reads its source from one,
// printing and formatting write into one, and the script class Stream wraps
// one. A stream moves bytes; its encoder turns them into characters. The
// base has no device behind it: reading ends at once and writing fails.
#include <cstdarg>

#include "core/array.h"
#include "core/printf.h"
#include "core/stream.h"
#include "engine/encoder.h"
#include "engine/value.h"

namespace nlv {

class stream : public tool::stream {
 public:
  // The next character, -1 at the end (-2: a socket's time-out).
  virtual int get() { return encoder_->get(*this); }
  // A String's text (surrogate pairs joined), any other value printed.
  virtual bool put_value(VM& vm, value v);
  virtual bool put(int ch) { return encoder_->put(*this, ch); }
  virtual bool is_string_stream() { return false; }
  virtual bool is_output() { return false; }
  virtual bool is_input() { return false; }
  virtual void set_name(const char16_t*) {}
  virtual const char16_t* name() { return nullptr; }
  // Closes, then deletes the stream when it owns itself; what close answered.
  bool close_and_release();
  virtual bool close() { return false; }
  virtual bool delete_on_close() { return false; }

  // Null selects the raw encoder; the encoder's attach runs.
  void set_encoder(encoder* e);
  encoder* get_encoder() const { return encoder_; }

  // Text in the ANSI code page (UTF-8); false at the first refusal.
  bool put_str(const char* text);
  // NUL-terminated wide text; null puts nothing.
  bool put_wstr(const char16_t* text);
  // The units of [first, end), surrogate pairs joined into one character.
  bool put_chars(const char16_t* first, const char16_t* end);

  // Appends the low byte of each character until the end; the last get.
  int read_to_end(tool::array<tool::byte>& out);
  // Appends the low byte of each character: with n >= 0 true as soon as n
  // characters were appended (n = 0 still reads one); false at the end.
  bool read(tool::array<tool::byte>& out, int n);
  // The low bytes of one line (without its '\n') into buffer, at most size - 1
  // of them, then a NUL; false only when the stream ended before anything.
  bool read_line(char* buffer, int size);

 private:
  encoder* encoder_ = raw_encoder_instance();
};

// The printf sink over a stream; remembers the last put's answer.
class thunk : public tool::printf_output_stream {
 public:
  explicit thunk(stream& s) : out(s) {}
  bool put(int ch) override { return last = out.put(ch); }
  stream& out;
  bool last = false;
};

bool put_value(VM& vm, value v, stream& out);
// An array prints as its elements separated by ','; any other value through
// its record's print hook.
bool print_value(VM& vm, value v, stream& out);
bool call_print_hook(VM& vm, value v, stream& out, uint8_t flag);

// The last put's answer (false when nothing was put).
bool stream_printf(stream& out, const char16_t* format, ...);
bool stream_vprintf(stream& out, const char16_t* format, va_list args);

// The process-wide stream that reads nothing and refuses every write.
stream& null_stream();

}  // namespace nlv

// Most writers of text into memory want the string streams as well.
#include "engine/stream_string.h"
