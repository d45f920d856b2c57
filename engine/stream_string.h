#pragma once
// In-memory streams: a growable text kept as UTF-8, and a read-only view of
// wide text.
#include "core/wstr.h"
#include "engine/stream.h"

namespace nlv {

// The buffer always begins with EF BB BF, so the first get of a new stream
// yields U+FEFF.
class string_stream : public stream {
 public:
  explicit string_stream(int capacity = 64);
  // EF BB BF (unless the text itself starts with U+FEFF), then the text.
  string_stream(const char16_t* text, int length);

  int get() override;
  bool put(int ch) override;
  // Raw bytes go into the buffer as they are (Stream.write).
  bool write_byte(tool::byte b) override;
  bool is_string_stream() override { return true; }
  bool is_output() override { return true; }
  bool is_input() override { return true; }
  void set_name(const char16_t* n) override { name_ = n ? n : u""; }
  const char16_t* name() override { return name_.c_str(); }
  bool close() override;

  // What the buffer holds after its first three bytes, as UTF-16.
  tool::wstring text() const;
  // A script String of that text (may collect).
  value to_string_value(VM& vm) const;

 private:
  tool::array<char> buffer_;
  tool::wstring name_;
  int read_pos_ = 0;
};

// A string stream that deletes itself when released.
class string_stream_sd : public string_stream {
 public:
  using string_stream::string_stream;
  bool delete_on_close() override { return true; }
};

// Reads the characters of a wide text that outlives it; the encoder is not
// used.
class string_i_stream : public stream {
 public:
  string_i_stream(const char16_t* text, int length, const char16_t* name = nullptr)
      : text_(text, length), name_(name) {}

  int get() override { return pos_ < text_.length ? text_.start[pos_++] : -1; }
  bool is_string_stream() override { return true; }
  bool is_input() override { return true; }
  const char16_t* name() override { return name_; }

 private:
  tool::slice<char16_t> text_;
  int pos_ = 0;
  const char16_t* name_;
};

}  // namespace nlv
