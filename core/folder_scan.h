#pragma once
// Listing the entries of a folder that match a wildcard pattern.
#include <cstdint>

#include "core/wstr.h"

namespace tool::filesystem {

class scan_callback_w {
 public:
  virtual ~scan_callback_w() = default;
  // One entry (name without folder, attribute flags); false stops the scan.
  virtual bool on_entry(const wstring& name, uint32_t flags);
};

// Calls cb for each entry of the pattern's folder whose name matches the
// last part of the pattern, "." and ".." included, sorted by name. Names
// match as on Windows: '*' and '?', case-insensitive, "*.*" for all.
// Returns the number of entries passed to cb, the one that stopped it too;
// 0 for a null or empty pattern or a null callback. A listing that cannot
// be held raises std::bad_alloc before any entry is passed.
int scan(const char16_t* pattern, scan_callback_w* cb);

}  // namespace tool::filesystem
