/*
 * Puts new contents in place of a file by writing a temporary sibling and renaming it. An open
 * descriptor, the temporary path and a lasting failure flag carry the state from constructor
 * through write to commit, and discard clears up whatever remains.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

AtomicFileWriter::AtomicFileWriter(const std::string& target) : target_(target) {
  if (target.empty()) return;
  std::string pattern = target + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkstemp(name.data());
  if (fd_ < 0) return;
  temp_ = name.data();
  // mkstemp makes the file private; a settings or compiled file is an
  // ordinary file, so it gets the permissions a plain create would give.
  mode_t mask = umask(0);
  // The mask can only be read by setting it, so this puts it back; a mask of 022 gives 0644 below.
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

bool AtomicFileWriter::write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    // A write may take fewer bytes than asked, so the loop goes on from there.
    p += n;
    left -= size_t(n);
  }
  return true;
}

bool AtomicFileWriter::commit() {
  if (fd_ < 0 || failed_ || fsync(fd_) != 0) {
    discard();
    return false;
  }
  int rc = close(fd_);
  // Cleared before the checks so that discard cannot close the descriptor twice.
  fd_ = -1;
  if (rc != 0 || rename(temp_.c_str(), target_.c_str()) != 0) {
    discard();
    return false;
  }
  // With no path left, the destructor has nothing to unlink.
  temp_.clear();
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicFileWriter w(path);
  return w.write(bytes) && w.commit();
}
