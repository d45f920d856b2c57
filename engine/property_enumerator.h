// Walks the members of an object one (key, value) pair per call, in storage
// order: a member chain from its head, a hash table bucket by bucket. The
// members and the place reached are pinned, so the walk survives
// collections between calls.
#pragma once

#include "engine/roots.h"
#include "engine/value.h"

namespace nlv {

class property_enumerator {
 public:
  property_enumerator(VM& vm, value obj);
  // The next member; false at the end, after which the walk starts over.
  bool next(value& key, value& v);

 private:
  value next_filled_bucket();

  pinned members_;
  pinned cursor_;
  int32_t bucket_ = 0;
  bool started_ = false;
};

}  // namespace nlv
