#pragma once
// A growable block of bytes for large bodies kept in memory. It lives in
// its own mapping, which grows in place or moves without copying, and asks
// the system for large pages, so that filling a block of hundreds of
// megabytes costs neither a copy per growth step nor a page fault per 4 KB.
#include <cstddef>
#include <cstdint>

class byte_block {
 public:
  byte_block() = default;
  ~byte_block();
  byte_block(const byte_block&) = delete;
  byte_block& operator=(const byte_block&) = delete;

  // Room for at least n bytes in all; false when memory is short.
  bool reserve(size_t n);
  // Appends, growing geometrically; false (and nothing appended) when
  // memory is short.
  bool append(const void* bytes, size_t n);

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
