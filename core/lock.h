#pragma once
// The core library's one lock (recursive for the thread that holds it) and
// the scope guards.
#include <mutex>

namespace tool {

class mutex {
 public:
  void lock() { m_.lock(); }
  // For a thread that must not wait on a holder that may be waiting on it.
  bool try_lock() { return m_.try_lock(); }
  void unlock() { m_.unlock(); }

 private:
  std::recursive_mutex m_;
};

class auto_lock {
 public:
  explicit auto_lock(mutex& m) : m_(&m) { m_->lock(); }
  ~auto_lock() { m_->unlock(); }
  auto_lock(const auto_lock&) = delete;
  auto_lock& operator=(const auto_lock&) = delete;

 private:
  mutex* m_;
};

// Sets a variable for a scope and puts back the value it had.
template <typename T>
class auto_restore {
 public:
  auto_restore(T& var, const T& value) : saved_(var), var_(&var) { var = value; }
  ~auto_restore() { *var_ = saved_; }
  auto_restore(const auto_restore&) = delete;
  auto_restore& operator=(const auto_restore&) = delete;

 private:
  T saved_;
  T* var_;
};

// Counts a nesting depth for a scope.
class auto_counter {
 public:
  explicit auto_counter(int& counter) : counter_(&counter) { ++*counter_; }
  ~auto_counter() { --*counter_; }
  auto_counter(const auto_counter&) = delete;
  auto_counter& operator=(const auto_counter&) = delete;

 private:
  int* counter_;
};

}  // namespace tool
