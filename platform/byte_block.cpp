/*
 * Keeps the bytes in a private anonymous mapping sized in whole pages. append picks the capacity
 * by doubling and leaves the system calls to reserve, which changes the members only after the
 * mapping succeeded, so a failed growth leaves the old block usable.
 */
#include "platform/byte_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr size_t first_capacity = 64 * 1024;
// Large pages pay off only for blocks that span several of them.
constexpr size_t large_page_threshold = 4u << 20;

size_t page_rounded(size_t n) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  return (n + page - 1) / page * page;
}

}  // namespace

byte_block::~byte_block() {
  if (data_) munmap(data_, capacity_);
}

bool byte_block::reserve(size_t n) {
  if (n <= capacity_) return true;
  size_t capacity = page_rounded(n);
  // Rounding up wraps round for an n within a page of the top of size_t.
  if (capacity < n) return false;
  void* block = data_ ? mremap(data_, capacity_, capacity, MREMAP_MAYMOVE)
                      : mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return false;
  if (capacity >= large_page_threshold) madvise(block, capacity, MADV_HUGEPAGE);
  data_ = static_cast<uint8_t*>(block);
  capacity_ = capacity;
  return true;
}

bool byte_block::append(const void* bytes, size_t n) {
  if (n == 0) return true;
  if (size_ + n < size_) return false;
  if (size_ + n > capacity_) {
    // A first append of 100 KB doubles 64 KB once and reserves 128 KB.
    size_t want = capacity_ ? capacity_ : first_capacity;
    while (want < size_ + n && want * 2 > want) want *= 2;
    if (!reserve(want < size_ + n ? size_ + n : want)) return false;
  }
  std::memcpy(data_ + size_, bytes, n);
  size_ += n;
  return true;
}
