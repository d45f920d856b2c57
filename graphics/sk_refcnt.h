#pragma once
// Shared ownership for native graphics objects. A new object holds one
// reference, its creator's; unref() that drops the last one deletes it.
// sk_sp holds one reference for as long as it points at the object.
#include <atomic>
#include <cstdint>
#include <utility>

class SkRefCnt {
 public:
  SkRefCnt() = default;
  SkRefCnt(const SkRefCnt&) = delete;
  SkRefCnt& operator=(const SkRefCnt&) = delete;
  virtual ~SkRefCnt() = default;

  void ref() const { refs_.fetch_add(1, std::memory_order_relaxed); }
  void unref() const {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int32_t getRefCnt() const { return refs_.load(std::memory_order_relaxed); }
  bool unique() const { return getRefCnt() == 1; }

 private:
  mutable std::atomic<int32_t> refs_{1};
};

template <typename T>
class sk_sp {
 public:
  sk_sp() = default;
  // Adopts the caller's reference.
  explicit sk_sp(T* p) : p_(p) {}
  sk_sp(const sk_sp& o) : p_(o.p_) { if (p_) p_->ref(); }
  sk_sp(sk_sp&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~sk_sp() { if (p_) p_->unref(); }
  sk_sp& operator=(sk_sp o) noexcept { std::swap(p_, o.p_); return *this; }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { sk_sp().swap(*this); }
  void swap(sk_sp& o) noexcept { std::swap(p_, o.p_); }

 private:
  T* p_ = nullptr;
};

// A new holder that takes a reference of its own.
template <typename T>
sk_sp<T> sk_ref_sp(T* p) {
  if (p) p->ref();
  return sk_sp<T>(p);
}
