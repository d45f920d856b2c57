/*
 * Orders a listing by one comparison: a differing directory bit decides alone, otherwise the names
 * do, and other flags are ignored.
 */
#include "core/folder_item.h"

#include "core/sort.h"

namespace tool {

void sort(nlv::folder_item* items, int n) {
  sort(items, n, [](const nlv::folder_item& a, const nlv::folder_item& b) {
    bool a_dir = a.flags & filesystem::directory, b_dir = b.flags & filesystem::directory;
    if (a_dir != b_dir) return a_dir;
    return a.name < b.name;
  });
}

}  // namespace tool
