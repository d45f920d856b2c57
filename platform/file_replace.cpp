#include "platform/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

FILE* createFileBeside(const std::string& target, std::string& temp_path) {
  if (target.empty() || target.back() == '/' || target.find('\0') != std::string::npos) return nullptr;
  // The name only has to be new: O_EXCL makes the creation itself the test,
  // and a clash just moves on to the next number.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.part", long(::getpid()), counter.fetch_add(1));
    std::string path = target + suffix;
    // 0666 under the umask, like any newly created file.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    FILE* f = ::fdopen(fd, "w+b");
    if (!f) {
      ::close(fd);
      ::unlink(path.c_str());
      return nullptr;
    }
    temp_path = std::move(path);
    return f;
  }
  return nullptr;
}

bool replaceFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }
