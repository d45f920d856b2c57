#pragma once
// Byte streams: the base that the engine's script streams extend, and the
// output-only byte streams that fill arrays.
#include "core/array.h"

namespace tool {

class stream {
 public:
  virtual ~stream() = default;
  // The next byte, or a negative value: -1 at the end of the data.
  virtual int read_byte() { return -1; }
  virtual bool write_byte(byte) { return false; }
  // Back to the first byte; a half-read character is forgotten too.
  void rewind() {
    pending_unit = 0;
    on_rewind();
  }

  // The second half of a surrogate pair whose first half the UTF-8 reader
  // has already returned; 0 when none.
  char16_t pending_unit = 0;

 protected:
  // What rewinding means for the concrete stream.
  virtual void on_rewind() {}
};

template <typename T>
class stream_o;

template <>
class stream_o<char> {
 public:
  virtual ~stream_o() = default;
  // True when the n bytes were taken.
  virtual bool write(const char* bytes, int n) = 0;
  bool put(char c) { return write(&c, 1); }
};

template <typename T>
class mem_stream_o;

// Appends everything written to a caller's array, which outlives the stream.
template <>
class mem_stream_o<char> : public stream_o<char> {
 public:
  explicit mem_stream_o(array<char>& out) : out_(&out) {}
  bool write(const char* bytes, int n) override { return out_->push(bytes, n); }
  virtual bool write_all(const char* bytes, int n) { return out_->push(bytes, n); }

 private:
  array<char>* out_;
};

}  // namespace tool
