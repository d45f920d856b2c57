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
    ahead_count_ = 0;
    on_rewind();
  }

  // The character readers' look-ahead, so that a reader never takes a byte
  // that does not belong to the character it reads. peek_byte answers the
  // byte k places after the last one taken (k below look_ahead_limit),
  // reading up to it when needed; a negative result (the end) is kept like a
  // byte. Nothing is read past a negative result.
  static constexpr int look_ahead_limit = 6;
  int peek_byte(int k) {
    while (ahead_count_ <= k) {
      int b = ahead_count_ > 0 && ahead_[ahead_count_ - 1] < 0 ? ahead_[ahead_count_ - 1] : read_byte();
      ahead_[ahead_count_++] = b;
    }
    return ahead_[k];
  }
  // Takes n bytes already looked at.
  void take_bytes(int n) {
    for (int i = n; i < ahead_count_ && i < look_ahead_limit; ++i) ahead_[i - n] = ahead_[i];
    ahead_count_ -= n;
  }
  // The next byte: the first one looked at and left, else a new one.
  int next_byte() {
    if (ahead_count_ == 0) return read_byte();
    int b = ahead_[0];
    take_bytes(1);
    return b;
  }
  // True while bytes looked at are left.
  bool has_look_ahead() const { return ahead_count_ > 0; }

  // The second half of a surrogate pair whose first half the UTF-8 reader
  // has already returned; 0 when none.
  char16_t pending_unit = 0;

 protected:
  // What rewinding means for the concrete stream.
  virtual void on_rewind() {}

 private:
  int ahead_[look_ahead_limit] = {};
  int ahead_count_ = 0;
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
