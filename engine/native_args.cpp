// The argument reader's checks kept out of line.
#include "engine/native_args.h"

#include "engine/object.h"

namespace nlv {

namespace {

// A record of the chain has the target as its base kind.
bool record_has_base(const dispatch* d, const dispatch* target) {
  for (int depth = 0; d && depth < 256; ++depth, d = d->native_base)
    if (d->base == target) return true;
  return false;
}

}  // namespace

void* native_args::self_native(const dispatch* record) const {
  value v = self();
  if (!is_native_object(v) || !record_has_base(record_of(v), record)) vm_.throw_wrong_type_expected(v, record->name);
  return native_data_word(v);
}

}  // namespace nlv
