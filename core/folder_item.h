#pragma once
// One entry of a folder listing, and the order listings are sorted in.
#include <cstdint>

#include "core/wstr.h"

namespace tool::filesystem {

// Attribute flags of a folder entry.
inline constexpr uint32_t read_only = 1;
inline constexpr uint32_t directory = 2;
inline constexpr uint32_t hidden = 4;
inline constexpr uint32_t system = 8;

}  // namespace tool::filesystem

namespace nlv {

struct folder_item {
  uint32_t flags = 0;
  tool::wstring name;
};

}  // namespace nlv

namespace tool {

// Folders before files; each kind by name in code-unit order.
void sort(nlv::folder_item* items, int n);

}  // namespace tool
