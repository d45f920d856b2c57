/*
 * Serves reads from the file if there is one, else from memory, where pos_ never passes size_.
 */
#include "graphics/image_source.h"

#include <algorithm>
#include <cstring>

size_t image_source::read(void* buffer, size_t n) {
  if (file_) return std::fread(buffer, 1, n, file_);
  size_t k = std::min(n, size_ - pos_);
  if (k) std::memcpy(buffer, data_ + pos_, k);
  pos_ += k;
  return k;
}
