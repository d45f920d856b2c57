#pragma once
// A full disk for tests of writers: while a file_size_limit lives,
// the process may not write any file past the given size, and SIGXFSZ is
// ignored, so such a write fails with EFBIG as a write to a full device
// fails with ENOSPC. Files the test needs must be written before it.
#include <sys/resource.h>

#include <csignal>

namespace qvtest {

class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit small = old_;
    small.rlim_cur = bytes;
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
  }
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;
  ~file_size_limit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
};

}  // namespace qvtest
