// Thread lists of the matcher.
#include "core/regex_threads.h"


namespace tool::reimpl {

void thread_list::prepare(int instructions, int stride) {
  if (marks_.size() != size_t(instructions)) {
    marks_.assign(size_t(instructions), 0);
    epoch_ = 0;
  }
  stride_ = stride;
  if (instr_.empty()) instr_.resize(16);
  slots_.resize(instr_.size() * size_t(stride));
  clear();
}

void thread_list::clear() {
  size_ = 0;
  if (++epoch_ == 0) {  // wrapped: old marks could look current
    std::fill(marks_.begin(), marks_.end(), 0);
    epoch_ = 1;
  }
}

void thread_list::grow() {
  instr_.resize(instr_.size() * 2);
  slots_.resize(instr_.size() * size_t(stride_));
}

}  // namespace tool::reimpl
