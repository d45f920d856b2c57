#pragma once
// The bytes a decoder reads: a memory range or an open file, read in order.
#include <cstddef>
#include <cstdio>

class image_source {
 public:
  image_source(const void* data, size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}
  explicit image_source(std::FILE* file) : file_(file) {}

  // Up to n bytes; fewer only at the end of the data.
  size_t read(void* buffer, size_t n);
  // The file, or null for memory.
  std::FILE* file() const { return file_; }
  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  std::FILE* file_ = nullptr;
};
