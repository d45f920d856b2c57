/*
 * Walks down to the new file one directory descriptor at a time, so each name is looked up in a
 * folder already held open and not through a path that may change meanwhile. All names are checked
 * before anything is opened.
 */
#include "platform/file_beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool plain_name(std::string_view part) {
  return !part.empty() && part != "." && part != ".." && part.find('/') == std::string_view::npos &&
         part.find('\0') == std::string_view::npos;
}

}  // namespace

FILE* createFileBeneath(const std::string& folder, const std::vector<std::string_view>& parts) {
  if (parts.empty()) return nullptr;
  for (std::string_view part : parts)
    if (!plain_name(part)) return nullptr;
  // Links in the folder's own path are followed; O_NOFOLLOW applies to the parts only.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return nullptr;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string name(parts[i]);
    int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    if (next < 0) return nullptr;
    dir = next;
  }
  std::string name(parts.back());
  // Without O_NONBLOCK a FIFO of that name would hold the call until some
  // reader came; only a regular file is written.
  int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  ::close(dir);
  if (fd < 0) return nullptr;
  struct stat st;
  // The open call has no O_TRUNC, so the file is emptied only once it is known to be regular.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0 ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
}
