/*
 * Wraps POSIX file calls behind wide paths, which are converted before they reach the system.
 * Failures come back as false, or as size 0. Open descriptors belong to a guard that closes them
 * on return, so the functions can leave early. copy_file is the one with several steps, and their
 * order protects the source.
 */
#include "core/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "core/char16.h"
#include "core/codepage.h"

namespace tool {

string os_path(const char16_t* path) { return ansi_from_wide(path, -1); }

namespace filesystem {

namespace {

bool stat_path(const char16_t* path, struct stat& st) {
  if (!path || !*path) return false;
  // stat follows symbolic links, so a link counts as what it points to and a dangling one as
  // missing.
  return ::stat(os_path(path).c_str(), &st) == 0;
}

// Closes a descriptor on every way out.
struct descriptor {
  int fd;
  explicit descriptor(int f) : fd(f) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool write_all(int fd, const char* p, ssize_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, p, size_t(n));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    n -= done;
  }
  return true;
}

bool copy_bytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(to, buffer, n)) return false;
  }
}

}  // namespace

bool mkdir(const char16_t* path) { return path && *path && ::mkdir(os_path(path).c_str(), 0777) == 0; }

bool rmdir(const char16_t* path) { return path && *path && ::rmdir(os_path(path).c_str()) == 0; }

bool delete_file(const char16_t* path) { return path && *path && ::unlink(os_path(path).c_str()) == 0; }

bool copy_file(const char16_t* from, const char16_t* to, bool overwrite) {
  if (!from || !*from || !to || !*to) return false;
  string target = os_path(to);
  descriptor source(::open(os_path(from).c_str(), O_RDONLY | O_CLOEXEC));
  struct stat src, dst;
  if (source.fd < 0 || ::fstat(source.fd, &src) != 0 || !S_ISREG(src.st_mode)) return false;
  bool existed = ::stat(target.c_str(), &dst) == 0;
  if (existed && !overwrite) return false;
  // Opened without truncation: the target may be the source itself under
  // another name, which is found out before a byte changes.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? 0 : O_EXCL);
  // The mode applies only when the file is created, and the umask still trims it. Without
  // overwrite, O_EXCL makes this fail if the target appeared after the stat above.
  descriptor out(::open(target.c_str(), flags, src.st_mode & 07777));
  if (out.fd < 0) return false;
  if (::fstat(out.fd, &dst) != 0 || (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)) return false;
  bool ok = ::ftruncate(out.fd, 0) == 0 && copy_bytes(source.fd, out.fd);
  // Closed by hand because a late write error may be reported only here; fd then becomes -1 so
  // that the destructor does not close the same number again.
  if (::close(out.fd) != 0) ok = false;
  out.fd = -1;
  // Only a target that this call found missing is removed.
  if (!ok && !existed) ::unlink(target.c_str());
  return ok;
}

int file_size(const char16_t* path) {
  if (!path || !*path) return 0;
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; the regular-file test then
  // turns it away.
  descriptor fd(::open(os_path(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return st.st_size > INT_MAX ? INT_MAX : int(st.st_size);
}

bool is_file(const char16_t* path) {
  struct stat st;
  return stat_path(path, st) && !S_ISDIR(st.st_mode);
}

bool is_dir(const char16_t* path) {
  if (!path) return false;
  int n = str_length(path);
  // The test n > 1 keeps "/" itself whole. "/tmp/" has n = 5, so its first 4 units, "/tmp", are
  // looked up.
  if (n > 1 && path[n - 1] == u'/') {
    string p = ansi_from_wide(path, n - 1);
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  struct stat st;
  return stat_path(path, st) && S_ISDIR(st.st_mode);
}

}  // namespace filesystem
}  // namespace tool
