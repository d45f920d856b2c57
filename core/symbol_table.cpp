#include "core/symbol_table.h"

#include <cstdlib>
#include <cstring>

#include "core/alloc_fail.h"

namespace tool {

symbol_table::~symbol_table() {
  for (int i = names_.size() - 1; i >= 0; --i) std::free(names_[i]);
}

int symbol_table::intern(const char* name) {
  if (!name) return 0;
  const char* p = name;
  // The field that will point at the first new node: node index and which
  // of its links (lower, equal, higher); no node for an empty tree.
  uint32_t at = none;
  uint32_t node::*link = nullptr;
  uint32_t i = 0;
  while (i < uint32_t(nodes_.size())) {
    node& n = nodes_[int(i)];
    auto c = int8_t(*p);
    at = i;
    if (c < n.ch) {
      link = &node::lower;
    } else if (c > n.ch) {
      link = &node::higher;
    } else {
      if (c == 0) return int(n.equal);
      ++p;
      link = &node::equal;
    }
    i = n.*link;
  }

  // Everything is allocated before the tree changes, so a failure leaves
  // the table as it was.
  size_t tail = std::strlen(p) + 1;
  int first = nodes_.size();
  if (tail > size_t(INT32_MAX - first) || names_.size() == INT32_MAX) return 0;
  size_t bytes = std::strlen(name) + 1;
  char* copy = static_cast<char*>(counted_malloc(bytes));
  if (!copy) return 0;
  std::memcpy(copy, name, bytes);
  if (names_.push(copy) < 0) {
    std::free(copy);
    return 0;
  }
  if (!nodes_.set_size(first + int(tail))) {
    std::free(names_.pop());
    return 0;
  }
  int number = names_.size();
  if (at != none) nodes_[int(at)].*link = uint32_t(first);
  for (int k = 0; k < int(tail); ++k) {
    node& n = nodes_[first + k];
    n.ch = int8_t(p[k]);
    n.lower = n.higher = none;
    n.equal = p[k] ? uint32_t(first + k + 1) : uint32_t(number);
  }
  return number;
}

const char* symbol_table::name_of(int number) const {
  if (number < 1 || number > names_.size()) return nullptr;
  return names_[number - 1];
}

}  // namespace tool
