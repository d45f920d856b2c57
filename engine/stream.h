// The engine's character stream: printing, error messages and formatted
// output write characters into one. The base has no device behind it:
// reading ends at once and writing fails.
#pragma once

#include "core/array.h"
#include "core/stream.h"
#include "core/wstr.h"
#include "engine/value.h"

namespace nlv {

class stream : public tool::stream {
 public:
  // The next character, -1 at the end.
  virtual int get() { return read_byte(); }
  // A String's text (surrogate pairs joined), any other value printed.
  virtual bool put_value(VM& vm, value v);
  virtual bool put(int ch) { return write_byte(tool::byte(ch)); }
  virtual bool is_string_stream() { return false; }
  virtual bool is_output() { return false; }
  virtual bool is_input() { return false; }
  virtual void set_name(const char16_t*) {}
  virtual const char16_t* name() { return nullptr; }
  // Closes, then deletes the stream when it owns itself.
  bool close_and_release();
  virtual bool close() { return false; }
  virtual bool delete_on_close() { return false; }

  // 8-bit text, each byte one character.
  bool put_str(const char* text);
  // NUL-terminated wide text; null puts nothing.
  bool put_wstr(const char16_t* text);
  // The units of [first, end), surrogate pairs joined into one character.
  bool put_chars(const char16_t* first, const char16_t* end);
};

// An in-memory text kept as UTF-8 behind a leading EF BB BF.
class string_stream : public stream {
 public:
  explicit string_stream(int capacity = 64);
  int get() override;
  bool put(int ch) override;
  bool is_string_stream() override { return true; }
  bool is_output() override { return true; }
  bool is_input() override { return true; }
  void set_name(const char16_t* n) override { name_ = n; }
  const char16_t* name() override { return name_.c_str(); }
  bool close() override;

  // What was written, decoded into UTF-16.
  tool::wstring text() const;

 private:
  tool::array<char> buffer_;
  tool::wstring name_;
  int read_pos_ = 0;
};

// An array prints as its elements separated by ','; any other value through
// its record's print hook.
bool print_value(VM& vm, value v, stream& out);
bool call_print_hook(VM& vm, value v, stream& out, uint8_t flag);

}  // namespace nlv
