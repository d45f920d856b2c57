#pragma once
// A name table: every distinct byte string gets a number from 1 up, and the
// number gives the string back. Names live in a ternary search tree whose
// node and name indexes are 32-bit, so large tables never alias two names.
// Not locked: a shared table is guarded by its owner.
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
  // memory runs out.
  int intern(const char* name);
  // The name of a number; null for 0 and for numbers not given out.
  const char* name_of(int number) const;
  int size() const { return names_.size(); }

 private:
  static constexpr uint32_t none = UINT32_MAX;
  struct node {
    int8_t ch;         // the byte tested here; 0 ends a name
    uint32_t lower;    // next node for a smaller byte
    uint32_t equal;    // next byte's node, or the name's number at the end
    uint32_t higher;   // next node for a greater byte
  };

  array<node> nodes_;
  array<char*> names_;
};

}  // namespace tool
