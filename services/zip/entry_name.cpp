/*
 * Checks an entry name as a whole, then scans it once into parts, which are views into the
 * caller's text and must not outlive it.
 */
#include "services/zip/entry_name.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

entry_name_status split_entry_name(std::string_view name, std::vector<std::string_view>& parts) {
  parts.clear();
  if (name.empty() || name.size() >= max_entry_name_bytes) return entry_name_status::unsafe;
  if (name.find('\0') != std::string_view::npos) return entry_name_status::unsafe;
  if (is_separator(name.front())) return entry_name_status::unsafe;
  if (name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':') return entry_name_status::unsafe;
  size_t start = 0;
  while (start <= name.size()) {
    size_t stop = start;
    while (stop < name.size() && !is_separator(name[stop])) ++stop;
    std::string_view part = name.substr(start, stop - start);
    // Parts found earlier stay in the vector: "a/../b" leaves "a" there, so the status decides
    // whether they count.
    if (part == "..") return entry_name_status::unsafe;
    if (!part.empty() && part != ".") parts.push_back(part);
    // For "a/b" start runs 0, 2, 4, and 4 exceeds the size 3.
    start = stop + 1;
  }
  // A lone "." leaves no parts and counts as a folder too.
  if (is_separator(name.back()) || parts.empty()) return entry_name_status::folder;
  return entry_name_status::ok;
}
