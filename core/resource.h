#pragma once
// Intrusively reference-counted objects. A new resource has count 0; each
// holder adds one reference and releases it once; the release that reaches
// 0 finalizes (by default deletes) the object.
#include <atomic>

#include "core/types.h"

namespace tool {

class resource {
 public:
  resource() = default;
  resource(const resource&) : refs_(0) {}
  resource& operator=(const resource&) { return *this; }
  virtual ~resource() = default;

  virtual int release() {
    int n = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0) finalize();
    return n;
  }
  virtual int add_ref() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  virtual void finalize() { delete this; }
  // Tells concrete types apart; null for a plain resource.
  virtual const void* type_id() const { return nullptr; }

  int ref_count() const { return refs_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> refs_{0};
};

template <typename T>
class resource_x : public resource {
 public:
  // Unique to T: the address of a tag belonging to this instantiation.
  static const void* class_id() { return &tag_; }
  const void* type_id() const override { return class_id(); }

 private:
  static inline const char tag_ = 0;
};

class functor : public resource {
 public:
  virtual int operator()() = 0;
};

}  // namespace tool
