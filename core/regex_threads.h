#pragma once
// The matcher's thread lists. A list holds at most one thread per
// instruction; a per-instruction mark finds a listed instruction without a
// scan, and an epoch number empties the list in constant time. A list of
// full slot sets serves searches that record groups; a list of start
// positions alone serves those that want only the whole match, which is
// all a thread of theirs carries until it ends.
#include <cstdint>
#include <vector>

#include "core/regex_engine.h"

namespace tool::reimpl {

// Slot copies are short (most patterns carry one slot), so a plain loop
// beats a library call.
inline void copy_slots(match_slot* to, const match_slot* from, int n) {
  for (int i = 0; i < n; ++i) to[i] = from[i];
}

// The per-instruction marks and epoch that both kinds of list share.
class list_marks {
 public:
  void prepare(int instructions) {
    if (marks_.size() != size_t(instructions)) {
      marks_.assign(size_t(instructions), 0);
      epoch_ = 0;
    }
  }
  // A new epoch: no instruction is listed.
  void next_epoch() {
    if (++epoch_ == 0) wrap();
  }
  // The entry index of ip when it is listed in this epoch, else -1.
  int find(int ip) const {
    uint64_t mark = marks_[size_t(ip)];
    return uint32_t(mark >> 32) == epoch_ ? int(uint32_t(mark)) : -1;
  }
  void set(int ip, int entry) { marks_[size_t(ip)] = uint64_t(epoch_) << 32 | uint32_t(entry); }

 private:
  void wrap();  // old marks could look current: clears them all

  std::vector<uint64_t> marks_;  // per instruction: epoch << 32 | entry index
  uint32_t epoch_ = 0;
};

class thread_list {
 public:
  // Ready for a program of `instructions` instructions whose threads carry
  // `stride` slots each; leaves the list empty.
  void prepare(int instructions, int stride);
  void clear() {
    size_ = 0;
    marks_.next_epoch();
  }

  int size() const { return size_; }
  int instruction_at(int i) const { return instr_[size_t(i)]; }
  const match_slot* slots_at(int i) const { return &slots_[size_t(i) * size_t(stride_)]; }

  // Lists a thread at instruction ip carrying the slots s (which must not
  // point into this list). When ip is listed already, its slots are
  // replaced only by slots whose match starts earlier; the answer is then
  // the index of the entry replaced, else -1.
  int add(int ip, const match_slot* s) {
    int listed = marks_.find(ip);
    if (listed >= 0) {
      match_slot* held = &slots_[size_t(listed) * size_t(stride_)];
      if (!(s[0].start < held[0].start)) return -1;
      copy_slots(held, s, stride_);
      return listed;
    }
    if (size_t(size_) == instr_.size()) grow();
    instr_[size_t(size_)] = ip;
    copy_slots(&slots_[size_t(size_) * size_t(stride_)], s, stride_);
    marks_.set(ip, size_);
    ++size_;
    return -1;
  }

 private:
  void grow();

  std::vector<int> instr_;
  std::vector<match_slot> slots_;
  list_marks marks_;
  int size_ = 0;
  int stride_ = 1;
};

// Threads that carry only where their match started.
class start_list {
 public:
  void prepare(int instructions) {
    if (entries_.size() < size_t(instructions)) grow(instructions);
    marks_.prepare(instructions);
    clear();
  }
  void clear() {
    size_ = 0;
    marks_.next_epoch();
  }

  int size() const { return size_; }
  int instruction_at(int i) const { return entries_[size_t(i)].ip; }
  const char16_t* start_at(int i) const { return entries_[size_t(i)].start; }

  // As thread_list::add: a listed instruction keeps the earlier start,
  // and the answer is the index of an entry whose start was replaced.
  int add(int ip, const char16_t* start) {
    int listed = marks_.find(ip);
    if (listed >= 0) {
      entry& held = entries_[size_t(listed)];
      if (!(start < held.start)) return -1;
      held.start = start;
      return listed;
    }
    // A list holds each instruction at most once, and prepare made room
    // for every instruction.
    entries_[size_t(size_)] = {ip, start};
    marks_.set(ip, size_);
    ++size_;
    return -1;
  }

 private:
  struct entry {
    int ip;
    const char16_t* start;
  };
  void grow(int instructions);

  std::vector<entry> entries_;
  list_marks marks_;
  int size_ = 0;
};

// The order in which a step takes the threads of its list: each in turn as
// the list grows, and again any already taken whose start an alternation
// then moved earlier, so that the earlier start goes on from there (taking
// it once only would lose the leftmost match).
class walk_order {
 public:
  void reset() {
    next_ = 0;
    again_.clear();
  }
  // The next entry to take, or -1 when the list of size entries is done.
  int next(int size) {
    if (!again_.empty()) {
      int i = again_.back();
      again_.pop_back();
      return i;
    }
    return next_ < size ? next_++ : -1;
  }
  // After an add: an entry already taken must be taken again.
  void replaced(int i) {
    if (i >= 0 && i < next_) again_.push_back(i);
  }

 private:
  int next_ = 0;
  std::vector<int> again_;
};

// What one match run needs besides the program and the text; kept by a
// caller that matches often so that its storage is reused.
class workspace {
 public:
  void prepare(int instructions, int stride) {
    lists_[0].prepare(instructions, stride);
    lists_[1].prepare(instructions, stride);
  }
  void prepare_starts(int instructions) {
    starts_[0].prepare(instructions);
    starts_[1].prepare(instructions);
  }
  thread_list& list(int i) { return lists_[i]; }
  start_list& starts(int i) { return starts_[i]; }
  walk_order& order() { return order_; }
  // Slot scratch for one thread while it steps, and a starting thread's
  // slots: kept here so that no step clears a full set of slots.
  match_slot* scratch() { return scratch_; }
  match_slot* fresh() { return fresh_; }

 private:
  thread_list lists_[2];
  start_list starts_[2];
  walk_order order_;
  match_slot scratch_[max_slots];
  match_slot fresh_[max_slots];
};

}  // namespace tool::reimpl
