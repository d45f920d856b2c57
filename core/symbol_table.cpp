#include "core/symbol_table.h"

#include <cstdlib>
#include <cstring>

#include "core/alloc_fail.h"

namespace tool {

namespace {

// Names are copied into blocks of this size; a longer name gets its own.
constexpr size_t block_size = 16384;
// The index starts large enough for the built-in classes' names.
constexpr uint32_t first_index_size = 2048;

// FNV-1a over the bytes, with the length.
uint32_t hash_of(const char* name, size_t* length) {
  uint32_t h = 2166136261u;
  const char* p = name;
  for (; *p; ++p) h = (h ^ uint8_t(*p)) * 16777619u;
  *length = size_t(p - name);
  return h;
}

}  // namespace

symbol_table::~symbol_table() {
  for (char* block : blocks_) std::free(block);
  std::free(index_);
}

char* symbol_table::store(const char* name, size_t length) {
  size_t need = length + 1;
  if (need > room_) {
    size_t size = need > block_size ? need : block_size;
    char* block = static_cast<char*>(counted_malloc(size));
    if (!block) return nullptr;
    if (blocks_.push(block) < 0) {
      std::free(block);
      return nullptr;
    }
    // A name longer than a block keeps the current block for later names.
    if (size > block_size) {
      std::memcpy(block, name, need);
      return block;
    }
    free_ = block;
    room_ = size;
  }
  char* copy = free_;
  std::memcpy(copy, name, need);
  free_ += need;
  room_ -= need;
  return copy;
}

bool symbol_table::grow_index() {
  uint32_t size = mask_ ? (mask_ + 1) * 2 : first_index_size;
  if (size == 0) return false;
  auto* grown = allocation_fails() ? nullptr : static_cast<slot*>(std::calloc(size, sizeof(slot)));
  if (!grown) return false;
  for (uint32_t i = 0; mask_ && i <= mask_; ++i) {
    if (!index_[i].number) continue;
    uint32_t at = index_[i].hash & (size - 1);
    while (grown[at].number) at = (at + 1) & (size - 1);
    grown[at] = index_[i];
  }
  std::free(index_);
  index_ = grown;
  mask_ = size - 1;
  return true;
}

int symbol_table::intern(const char* name) {
  if (!name) return 0;
  size_t length;
  uint32_t hash = hash_of(name, &length);
  if (mask_) {
    for (uint32_t at = hash & mask_;; at = (at + 1) & mask_) {
      const slot& s = index_[at];
      if (!s.number) break;
      if (s.hash == hash && std::strcmp(names_[int(s.number) - 1], name) == 0) return int(s.number);
    }
  }

  // Everything is allocated before the table changes, so a failure leaves
  // it as it was. The index stays at most three quarters full.
  if (names_.size() == INT32_MAX - 1) return 0;
  if ((uint64_t(names_.size()) + 1) * 4 > uint64_t(mask_ ? mask_ + 1 : 0) * 3 && !grow_index()) return 0;
  if (names_.push(nullptr) < 0) return 0;
  char* copy = store(name, length);
  if (!copy) {
    names_.pop();
    return 0;
  }
  names_.last() = copy;
  auto number = uint32_t(names_.size());
  uint32_t at = hash & mask_;
  while (index_[at].number) at = (at + 1) & mask_;
  index_[at] = {hash, number};
  return int(number);
}

const char* symbol_table::name_of(int number) const {
  if (number < 1 || number > names_.size()) return nullptr;
  return names_[number - 1];
}

}  // namespace tool
