#include "core/alloc_fail.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tool {

long long allocation_countdown = 0;

namespace {
bool failed = false;

// Opens path as file descriptor fd (standard output or error).
void redirect(int fd, const std::string& path) {
  int f = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (f < 0) ::_exit(125);
  ::dup2(f, fd);
  if (f != fd) ::close(f);
}

// When QV_FAIL_ALLOC_EACH names a folder, arming runs the rest of the
// program once for each N from QV_FAIL_ALLOC (or 1) on, each in a process of
// its own forked at that point, until a run ends without reaching its
// failure: run N writes its standard output, error stream, mark and exit
// status (128 + the signal after a crash; SIGALRM stops a run after 60 s)
// to N.out, N.err, N.mark and N.status there; the first process then exits.
// A sweep so starts the program and compiles its script once. Returns only
// in a run, with its N.
long long fork_each_run(const char* folder, long long from) {
  for (long long n = from;; ++n) {
    std::string base = std::string(folder) + "/" + std::to_string(n);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("QV_FAIL_ALLOC_EACH");
      ::_exit(125);
    }
    if (pid == 0) {
      redirect(1, base + ".out");
      redirect(2, base + ".err");
      ::setenv("QV_FAIL_ALLOC_MARK", (base + ".mark").c_str(), 1);
      ::alarm(60);
      return n;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::FILE* f = std::fopen((base + ".status").c_str(), "w")) {
      std::fprintf(f, "%d\n", code);
      std::fclose(f);
    }
    // The first process holds the state every run starts from: it ends
    // without running the program's clean-up.
    if (::access((base + ".mark").c_str(), F_OK) != 0) ::_exit(0);
  }
}

}  // namespace

void arm_allocation_failure() {
  const char* n = std::getenv("QV_FAIL_ALLOC");
  long long at = n ? std::atoll(n) : 0;
  if (const char* folder = std::getenv("QV_FAIL_ALLOC_EACH")) at = fork_each_run(folder, at > 0 ? at : 1);
  arm_allocation_failure_at(at);
}

void arm_allocation_failure_at(long long n) {
  allocation_countdown = n > 0 ? n : 0;
  failed = false;
}

void disarm_allocation_failure() { allocation_countdown = 0; }

bool allocation_failed() { return failed; }

bool count_allocation() {
  if (--allocation_countdown != 0) return false;
  failed = true;
  // Only the one failure: the error it raises and its clean-up run as usual.
  if (const char* mark = std::getenv("QV_FAIL_ALLOC_MARK"))
    if (std::FILE* f = std::fopen(mark, "w")) std::fclose(f);
  return true;
}

}  // namespace tool
