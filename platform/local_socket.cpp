/*
 * Carries byte streams between processes of one user over AF_UNIX sockets whose files sit in a
 * private folder. A name goes through pathOf() to a socket file, which listen() binds and
 * connect() dials; accept() wraps each admitted peer in a new object of its own. Blocking reads,
 * writes and accepts sleep in wait(), which polls the connection together with the wake_ pipe. The
 * shared state_ decides whether an operation may go on: interrupt() and shutdown() change it first
 * and then write to the pipe, so a sleeping thread wakes and sees the change. error_ holds the
 * last result, either one of the class's negative codes or a positive errno.
 */
#include "platform/local_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The monotonic clock keeps deadlines right when the system's time of day is changed.
int64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A negative deadline means no limit and becomes -1, which poll() reads the same way. A passed
// deadline gives 0, and the cap of 2^30 keeps the result within int.
int left_ms(int64_t deadline) {
  if (deadline < 0) return -1;
  int64_t left = deadline - now_ms();
  return left < 0 ? 0 : left > 1 << 30 ? 1 << 30 : int(left);
}

// The user's own folder for the sockets, made 0700 when missing; an existing
// one must be a real folder of this user that nobody else can enter.
std::string socket_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = runtime && *runtime == '/' ? std::string(runtime) + "/quorvin"
                                                : "/tmp/quorvin-" + std::to_string(getuid());
  // A folder that already exists is no error here; the check below judges new and old ones alike.
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st;
  // lstat() does not follow a symbolic link, so a link put in the folder's place is refused. The
  // mask 077 covers the group and other bits: mode 0755 leaves 055 and is refused, 0700 leaves 0.
  if (lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
    // Callers of pathOf() read errno after an empty result, so it must be set on this path.
    errno = EACCES;
    return {};
  }
  return base;
}

// '%' is itself escaped, so two different names cannot give the same file: "a/b" becomes "a%2Fb"
// and "a%2Fb" becomes "a%252Fb". The unsigned char keeps bytes above 127 from giving a negative
// index into hex.
std::string escaped(const std::string& name) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

bool address_of(const std::string& path, sockaddr_un& a) {
  a = sockaddr_un{};
  a.sun_family = AF_UNIX;
  // A path as long as sun_path is refused too, because the copy below includes the terminating
  // zero.
  if (path.empty() || path.size() >= sizeof a.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::string local_win_socket::pathOf(const std::string& name) {
  std::string folder = socket_folder();
  if (folder.empty()) return {};
  return folder + "/" + escaped(name) + ".sock";
}

local_win_socket::local_win_socket(const char* name) : name_(name ? name : "") {
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

// Builds the accepted end; the delegated constructor gives it a wake pipe of its own, so
// interrupting the listener does not wake it.
local_win_socket::local_win_socket(const std::string& name, int fd) : local_win_socket(name.c_str()) {
  fd_ = fd;
  error_ = ok;
  state_ = open;
}

local_win_socket::~local_win_socket() {
  close();
  close_fd(wake_[0]);
  close_fd(wake_[1]);
}

// The kernel supplies these credentials, so the peer cannot state a user of its choice. A failed
// query counts as a different user.
bool local_win_socket::peer_is_same_user(int fd) {
  ucred peer{};
  socklen_t len = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0) return false;
  return peer.uid == getuid();
}

bool local_win_socket::listen() {
  close();
  std::string path = pathOf(name_);
  sockaddr_un a;
  // errno still holds the reason from pathOf() or address_of(); the comma expression stores it and
  // returns false.
  if (path.empty() || !address_of(path, a)) return error_ = errno, false;
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return error_ = errno, false;
  int bound = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  if (bound != 0 && errno == EADDRINUSE) {
    // A socket file left by a listener that is gone is taken over; a live
    // listener keeps its name.
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool live = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close_fd(probe);
    struct stat st;
    // The file is removed only if nobody answered and it really is a socket; a regular file of
    // that name stays and the listen fails.
    if (live || lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
      close_fd(fd_);
      return error_ = EADDRINUSE, false;
    }
    ::unlink(path.c_str());
    bound = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  if (bound != 0) {
    error_ = errno;
    close_fd(fd_);
    return false;
  }
  if (::listen(fd_, 16) != 0) {
    error_ = errno;
    close_fd(fd_);
    return false;
  }
  path_ = path;
  error_ = ok;
  state_ = open;
  return true;
}

bool local_win_socket::connect(int attempts, int delay) {
  close();
  std::string path = pathOf(name_);
  sockaddr_un a;
  if (path.empty() || !address_of(path, a)) return error_ = errno, false;
  // Negative counts are taken as 0. With 3 attempts and a delay of 2 the deadline is 6000 ms away;
  // with 0 attempts one try is still made.
  int64_t deadline = now_ms() + int64_t(attempts > 0 ? attempts : 0) * (delay > 0 ? delay : 0) * 1000;
  for (;;) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return error_ = errno, false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      if (!peer_is_same_user(fd)) {
        ::close(fd);
        return error_ = EACCES, false;
      }
      fd_ = fd;
      error_ = ok;
      state_ = open;
      return true;
    }
    int failure = errno;
    ::close(fd);
    // No listener yet: wait for one until the time is up.
    if (failure != ENOENT && failure != ECONNREFUSED) return error_ = failure, false;
    if (now_ms() >= deadline) return error_ = timed_out, false;
    // Retries come at most 50 ms apart whatever the delay; the extra 1 ms avoids a sleep of zero
    // near the deadline.
    usleep(useconds_t(std::min(50, left_ms(deadline) + 1)) * 1000);
  }
}

bool local_win_socket::wait(short events, int timeout_ms) {
  int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  for (;;) {
    if (state_ != open) return error_ = not_opened, false;
    pollfd p[2] = {{fd_, events, 0}, {wake_[0], POLLIN, 0}};
    int ready = ::poll(p, wake_[0] >= 0 ? 2 : 1, left_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return error_ = errno, false;
    if (ready == 0) return error_ = timed_out, false;
    // The pipe is looked at before the connection, so an interrupt wins over data that is ready.
    if (p[1].revents) {
      char drain[16];
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
      if (state_ != open) return error_ = not_opened, false;
      // A byte can be left from an earlier interrupt, as close() does not empty the pipe; with the
      // state still open the wait resumes with the time that is left.
      continue;
    }
    // An error or hang-up on fd_ also ends the wait with true; the caller's next system call then
    // reports it.
    return true;
  }
}

local_win_socket* local_win_socket::accept() {
  if (state_ != open) return error_ = not_opened, nullptr;
  for (;;) {
    if (!wait(POLLIN, -1)) return nullptr;
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
      return error_ = errno, nullptr;
    }
    // Another user's process gets no connection; the next one is waited for.
    if (!peer_is_same_user(fd)) {
      ::close(fd);
      continue;
    }
    // The caller owns the new object; the listener keeps no pointer to it.
    return new local_win_socket(name_, fd);
  }
}

bool local_win_socket::readAll(void* buffer, size_t count, size_t* done) {
  size_t got = 0;
  bool all = state_ == open;
  error_ = all ? ok : not_opened;
  auto* out = static_cast<uint8_t*>(buffer);
  while (all && got < count) {
    // A minimum of 1 takes whatever has arrived, so got stays exact if a later call fails. The cap
    // of 2^30 lets the size fit an int.
    int n = readTimed(out + got, 1, int(std::min(count - got, size_t(1) << 30)), -1);
    if (n <= 0) all = false;
    else got += size_t(n);
  }
  if (done) *done = got;
  return all && got == count;
}

// The timeout is in seconds, negative for none. A time-out returns the bytes read so far, perhaps
// 0, with error_ set to timed_out; other failures return -1 even if bytes had arrived.
int local_win_socket::readTimed(void* buffer, int minimum, int maximum, int64_t timeout) {
  if (state_ != open) return error_ = not_opened, -1;
  error_ = ok;
  int64_t deadline = timeout < 0 ? -1 : now_ms() + (timeout > (int64_t(1) << 40) ? int64_t(1) << 40 : timeout * 1000);
  auto* out = static_cast<uint8_t*>(buffer);
  int count = 0;
  // The buffer must therefore hold the larger of the two counts.
  if (maximum < minimum) maximum = minimum;
  while (count < minimum) {
    if (!wait(POLLIN, left_ms(deadline))) return error_ == timed_out ? count : -1;
    ssize_t n = ::recv(fd_, out + count, size_t(maximum - count), MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return error_ = errno == ECONNRESET || errno == EPIPE ? broken : errno, -1;
    if (n == 0) return error_ = broken, -1;
    count += int(n);
  }
  return count;
}

bool local_win_socket::write(const void* bytes, size_t count) {
  if (state_ != open) return error_ = not_opened, false;
  error_ = ok;
  auto* in = static_cast<const uint8_t*>(bytes);
  size_t sent = 0;
  while (sent < count) {
    // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a SIGPIPE that would end the
    // process. MSG_DONTWAIT moves the blocking into wait(), where an interrupt can end it.
    ssize_t n = ::send(fd_, in + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!wait(POLLOUT, -1)) return false;
      continue;
    }
    if (n < 0) return error_ = errno == EPIPE || errno == ECONNRESET ? broken : errno, false;
    sent += size_t(n);
  }
  return true;
}

void local_win_socket::getErrorText(char* buffer, size_t size) const {
  if (!buffer || size == 0) return;
  const char* text;
  switch (error_) {
    case ok: text = "ok"; break;
    case not_opened: text = "socket not opened"; break;
    case broken: text = "connection is broken"; break;
    case timed_out: text = "connection timeout expired"; break;
    default: text = nullptr;
  }
  write_error_text(buffer, size, text, error_);
}

void local_win_socket::interrupt() {
  state_t was = open;
  // The state must change before the byte is written, or the woken thread could find it still open
  // and go back to sleep.
  state_.compare_exchange_strong(was, shut_down);
  if (wake_[1] >= 0) {
    char one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &one, 1);
  }
}

bool local_win_socket::shutdown() {
  state_t was = open;
  if (!state_.compare_exchange_strong(was, shut_down)) return false;
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
  interrupt();
  error_ = ok;
  return true;
}

bool local_win_socket::close() {
  // A second close() stops here, while a connection that was only shut down still gets its
  // descriptor closed.
  if (state_.exchange(closed) == closed) return true;
  close_fd(fd_);
  // A listener's name is free again once it stops listening.
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  error_ = not_opened;
  return true;
}

// In mode 0 "localhost:5000" is local, and the whole text, port included, becomes the socket's
// name. The caller owns the result and must ask isOk(), as a failed connect is not reported
// otherwise.
socket_t* createSocket(const char* address, int mode, int attempts, int delay) {
  std::string text = address ? address : "";
  if (mode == 0) {
    size_t colon = text.find(':');
    std::string host = text.substr(0, colon);
    char own[256] = {};
    bool local = colon == std::string::npos || host == "localhost" ||
                 (gethostname(own, sizeof own - 1) == 0 && host == own);
    mode = local ? 1 : 2;
  }
  if (mode == 1) {
    auto* s = new local_win_socket(text.c_str());
    s->connect(attempts, delay);
    return s;
  }
  return openTcpSocket(text.c_str(), attempts, delay);
}
