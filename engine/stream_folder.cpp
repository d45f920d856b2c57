/*
 * Turns the callbacks of a folder scan into folder_item records, each completed locally before it
 * joins the caller's list.
 */
#include "engine/stream_folder.h"

namespace nlv {

bool folder_content_list::on_entry(const tool::wstring& name, uint32_t flags) {
  folder_item item;
  item.flags = flags;
  item.name = name;
  item.name.replace(u'\\', u'/');
  items_.push_or_throw(item);
  return true;
}

}  // namespace nlv
