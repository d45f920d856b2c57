#pragma once
// Collects the entries of a folder scan into a caller's list.
#include "core/array.h"
#include "core/folder_item.h"
#include "core/folder_scan.h"

namespace nlv {

class folder_content_list : public tool::filesystem::scan_callback_w {
 public:
  explicit folder_content_list(tool::array<folder_item>& items) : items_(items) {}
  // Appends the entry, every '\' of its name turned into '/'; never stops.
  bool on_entry(const tool::wstring& name, uint32_t flags) override;

 private:
  tool::array<folder_item>& items_;
};

}  // namespace nlv
