#pragma once
// A name table: every distinct byte string gets a number from 1 up, and the
// number gives the string back. Names are found through an open-addressing
// hash index of 32-bit numbers, so large tables never alias two names, and
// their bytes live in large blocks that never move, so a name's pointer
// stays valid for the table's life.
// Not locked: a shared table is guarded by its owner.
#include <cstddef>
#include <cstdint>

#include "core/array.h"

namespace tool {

class symbol_table {
 public:
  symbol_table() = default;
  symbol_table(const symbol_table&) = delete;
  symbol_table& operator=(const symbol_table&) = delete;
  ~symbol_table();

  // The name's number, adding the name when absent; 0 for null or when
  // memory runs out (the table is then as it was).
  int intern(const char* name);
  // The name of a number; null for 0 and for numbers not given out.
  const char* name_of(int number) const;
  int size() const { return names_.size(); }

 private:
  struct slot {
    uint32_t hash;
    uint32_t number;  // 0: empty
  };

  // A copy of the bytes (with their terminating zero) in the current block.
  char* store(const char* name, size_t length);
  // Doubles the index; false, leaving it as it was, when memory runs out.
  bool grow_index();

  slot* index_ = nullptr;
  uint32_t mask_ = 0;  // index size - 1; the index is empty while 0
  array<char*> names_;
  array<char*> blocks_;
  char* free_ = nullptr;
  size_t room_ = 0;
};

}  // namespace tool
