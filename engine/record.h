// Building type records: a record starts from the default hooks, with only
// its own footprint and scan, and each family changes the hooks it owns.
#pragma once

#include "engine/dispatch.h"

namespace nlv {

constexpr dispatch record_with_defaults(const char* name, const dispatch* base, size_hook size,
                                        scan_hook scan) {
  return dispatch{name,
                  base,
                  default_get_property,
                  default_set_property,
                  default_new_instance,
                  default_print,
                  size,
                  default_copy,
                  scan,
                  default_hash,
                  default_get_item,
                  default_set_item,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr,
                  value{},
                  0,
                  nullptr,
                  nullptr,
                  nullptr,
                  nullptr};
}

}  // namespace nlv
