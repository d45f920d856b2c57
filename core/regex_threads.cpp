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

void thread_list::add(int ip, const match_slot* s) {
  uint64_t& mark = marks_[size_t(ip)];
  if (uint32_t(mark >> 32) == epoch_) {
    match_slot* listed = &slots_[size_t(uint32_t(mark)) * size_t(stride_)];
    if (s[0].start < listed[0].start) copy_slots(listed, s, stride_);
    return;
  }
  if (size_t(size_) == instr_.size()) grow();
  instr_[size_t(size_)] = ip;
  copy_slots(&slots_[size_t(size_) * size_t(stride_)], s, stride_);
  mark = uint64_t(epoch_) << 32 | uint32_t(size_);
  ++size_;
}

}  // namespace tool::reimpl
