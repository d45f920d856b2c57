#include "core/folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "core/array.h"
#include "core/char16.h"
#include "core/codepage.h"
#include "core/file_ops.h"
#include "core/folder_item.h"
#include "core/sort.h"
#include "core/unicase.h"

namespace tool::filesystem {

bool scan_callback_w::on_entry(const wstring&, uint32_t) { return true; }

namespace {

bool same_letter(char16_t a, char16_t b) { return a == b || to_lower(a) == to_lower(b); }

// A name against a Windows file pattern: '*' any run, '?' one unit, letters
// in either case; "*.*" stands for every name.
bool wildcard_match(const char16_t* name, const char16_t* pattern) {
  if (str_compare(pattern, u"*.*") == 0) pattern = u"*";
  const char16_t* star = nullptr;
  const char16_t* resume = nullptr;
  for (;;) {
    if (*pattern == u'*') {
      star = ++pattern;
      resume = name;
    } else if (*name && (*pattern == u'?' || (*pattern && same_letter(*pattern, *name)))) {
      ++pattern;
      ++name;
    } else if (!*name && !*pattern) {
      return true;
    } else if (star && *resume) {
      pattern = star;
      name = ++resume;
    } else {
      return false;
    }
  }
}

int dot_rank(const wstring& name) {
  if (name == u".") return 0;
  if (name == u"..") return 1;
  return 2;
}

// "." and "..", then by name with case ignored, then by code unit, so a
// listing comes out the same on every file system.
bool listing_order(const nlv::folder_item& a, const nlv::folder_item& b) {
  int ra = dot_rank(a.name), rb = dot_rank(b.name);
  if (ra != rb) return ra < rb;
  const char16_t* p = a.name.c_str();
  const char16_t* q = b.name.c_str();
  for (; *p && *q; ++p, ++q) {
    char16_t x = to_lower(*p), y = to_lower(*q);
    if (x != y) return x < y;
  }
  if (*p || *q) return !*p;
  return a.name < b.name;
}

uint32_t entry_flags(int dir, const char* name, const wstring& wide) {
  struct stat st;
  if (::fstatat(dir, name, &st, 0) != 0 && ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  uint32_t flags = 0;
  if (S_ISDIR(st.st_mode)) flags |= directory;
  if (!(st.st_mode & S_IWUSR)) flags |= read_only;
  if (wide[0] == u'.' && dot_rank(wide) == 2) flags |= hidden;
  return flags;
}

// The entries of folder whose names match the name pattern. A listing
// that cannot be held whole raises std::bad_alloc: a part of it would pass
// for the whole folder.
bool list_folder(const string& folder, const char16_t* name_pattern, array<nlv::folder_item>& out) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(folder.c_str()), ::closedir);
  if (!d) return false;
  int fd = ::dirfd(d.get());
  while (dirent* e = ::readdir(d.get())) {
    wstring name = wstring::from_utf8(e->d_name, int(std::strlen(e->d_name)));
    if (!wildcard_match(name.c_str(), name_pattern)) continue;
    nlv::folder_item item;
    item.flags = entry_flags(fd, e->d_name, name);
    item.name = name;
    out.push_or_throw(item);
  }
  return true;
}

}  // namespace

int scan(const char16_t* pattern, scan_callback_w* cb) {
  if (!pattern || !*pattern || !cb) return 0;
  int n = str_length(pattern);
  int slash = n - 1;
  while (slash >= 0 && pattern[slash] != u'/') --slash;
  string folder = slash < 0 ? string(".") : slash == 0 ? string("/") : ansi_from_wide(pattern, slash);
  array<nlv::folder_item> items;
  if (!list_folder(folder, pattern + slash + 1, items)) return 0;
  sort(items.head(), items.size(), listing_order);
  int count = 0;
  for (const auto& item : items) {
    ++count;
    if (!cb->on_entry(item.name, item.flags)) break;
  }
  return count;
}

}  // namespace tool::filesystem
