#pragma once
// The matcher's thread lists. A list holds at most one thread per
// instruction; a per-instruction mark finds a listed instruction without a
// scan, and an epoch number empties the list in constant time.
#include <cstdint>
#include <vector>

#include "core/regex_engine.h"

namespace tool::reimpl {

// Slot copies are short (most patterns carry one slot), so a plain loop
// beats a library call.
inline void copy_slots(match_slot* to, const match_slot* from, int n) {
  for (int i = 0; i < n; ++i) to[i] = from[i];
}

class thread_list {
 public:
  // Ready for a program of `instructions` instructions whose threads carry
  // `stride` slots each; leaves the list empty.
  void prepare(int instructions, int stride);
  void clear();

  int size() const { return size_; }
  int instruction_at(int i) const { return instr_[size_t(i)]; }
  const match_slot* slots_at(int i) const { return &slots_[size_t(i) * size_t(stride_)]; }

  // Lists a thread at instruction ip carrying the slots s (which must not
  // point into this list). When ip is listed already, its slots are
  // replaced only by slots whose match starts earlier.
  void add(int ip, const match_slot* s) {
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

 private:
  void grow();

  std::vector<int> instr_;
  std::vector<match_slot> slots_;
  std::vector<uint64_t> marks_;  // per instruction: epoch << 32 | entry index
  uint32_t epoch_ = 0;
  int size_ = 0;
  int stride_ = 1;
};

// What one match run needs besides the program and the text; kept by a
// caller that matches often so that its storage is reused.
class workspace {
 public:
  void prepare(int instructions, int stride) {
    lists_[0].prepare(instructions, stride);
    lists_[1].prepare(instructions, stride);
  }
  thread_list& list(int i) { return lists_[i]; }
  // Slot scratch for one thread while it steps, and a starting thread's
  // slots: kept here so that no step clears a full set of slots.
  match_slot* scratch() { return scratch_; }
  match_slot* fresh() { return fresh_; }

 private:
  thread_list lists_[2];
  match_slot scratch_[max_slots];
  match_slot fresh_[max_slots];
};

}  // namespace tool::reimpl
