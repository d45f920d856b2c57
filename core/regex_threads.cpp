// Thread lists of the matcher.
#include "core/regex_threads.h"

#include <algorithm>

namespace tool::reimpl {

void list_marks::wrap() {
  std::fill(marks_.begin(), marks_.end(), 0);
  // Cleared marks carry epoch 0, so counting restarts at 1; at 0 every instruction would read as
  // listed.
  epoch_ = 1;
}

void thread_list::prepare(int instructions, int stride) {
  marks_.prepare(instructions);
  stride_ = stride;
  if (instr_.empty()) instr_.resize(16);
  if (slots_.size() != instr_.size() * size_t(stride)) slots_.resize(instr_.size() * size_t(stride));
  clear();
}

// Doubling needs the nonzero size prepare leaves; pointers from slots_at may dangle afterwards.
void thread_list::grow() {
  instr_.resize(instr_.size() * 2);
  slots_.resize(instr_.size() * size_t(stride_));
}

void start_list::grow(int instructions) { entries_.resize(size_t(instructions)); }

}  // namespace tool::reimpl
