/*
 * Opens IPv4 TCP connections and moves bytes over them with blocking calls. Connecting parses the
 * address, makes a time-limited attempt and repeats it after a refusal; success stores the
 * descriptor and then marks the state open. Both read methods loop over the same pair: take
 * empties the read buffer, fill receives more into it. Failures are kept as one number, negative
 * for the class's own codes and positive for errno values, which getErrorText turns into words.
 * The atomic state decides who may shut down or close the descriptor.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// A connect that neither succeeds nor fails within this many seconds (when the
// caller gives no positive delay) counts as timed out, so a silent host never
// blocks the window thread for minutes.
constexpr int default_connect_timeout = 20;

// Monotonic time, so setting the system clock neither shortens nor stretches a deadline.
int64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// nanosleep writes the unslept rest back into left, so a signal does not restart the whole delay.
void sleep_seconds(int seconds) {
  if (seconds <= 0) return;
  timespec left{seconds, 0};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Null when memory runs out; connect then reports bad_address.
char* copy_text(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// "host:port" into an IPv4 socket address; the host is a dotted address or a
// name, the port 0 to 65535.
bool parse_address(const char* address, sockaddr_in& out) {
  const char* colon = std::strchr(address, ':');
  // At most 255 characters of host, so that it fits host[256] with its zero.
  if (!colon || colon - address >= 256) return false;
  const char* digits = colon + 1;
  // Five digits at most keep the sum below from overflowing: the largest, 99999, is then refused
  // by the range check.
  if (*digits == 0 || std::strlen(digits) > 5) return false;
  unsigned port = 0;
  for (const char* p = digits; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    port = port * 10 + unsigned(*p - '0');
  }
  if (port > 65535) return false;
  char host[256];
  std::memcpy(host, address, size_t(colon - address));
  host[colon - address] = 0;

  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  out.sin_port = htons(uint16_t(port));
  // A dotted address is done here, without asking the resolver.
  if (inet_pton(AF_INET, host, &out.sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // An empty host, as in ":80", is refused before any lookup.
  if (host[0] == 0 || getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  // The hints ask for AF_INET, which makes this cast valid; the first address found is the one
  // used.
  out.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

// The rest of a deadline as poll wants it: -1 waits without limit, 0 does not wait, and a rest
// beyond int is cut to INT_MAX.
int wait_ms(int64_t deadline) {
  if (deadline < 0) return -1;
  int64_t left = deadline - now_ms();
  if (left < 0) return 0;
  return left > INT_MAX ? INT_MAX : int(left);
}

// The moment a time-out of the given seconds ends; -1 for none.
int64_t deadline_after(int64_t seconds) {
  if (seconds < 0) return -1;
  // Times 1000 this is about half of INT64_MAX, which leaves room to add the current time without
  // overflow.
  constexpr int64_t longest = INT64_MAX / 2000;
  return now_ms() + (seconds > longest ? longest : seconds) * 1000;
}

}  // namespace

// A null address becomes empty text, which has no colon and so fails later in connect as
// bad_address.
win_socket::win_socket(const char* address) : address_(copy_text(address ? address : "")) {}

win_socket::~win_socket() {
  close();
  std::free(address_);
  std::free(buffer_);
}

// The delay is both the pause between attempts and the time limit of each one. With attempts 3 and
// delay 2, a refusing host is tried three times with two pauses of 2 seconds. A delay of 0 means
// no pause, but the default limit.
bool win_socket::connect(int attempts, int delay) {
  sockaddr_in target;
  if (!address_ || !parse_address(address_, target)) {
    fail(bad_address);
    return false;
  }
  int64_t timeout = int64_t(delay > 0 ? delay : default_connect_timeout) * 1000;
  for (;;) {
    if (connect_once(target, timeout)) {
      fail(ok);
      // Set after connect_once has stored fd_, because interrupt in another thread uses fd_ as
      // soon as it sees open.
      state_ = open;
      return true;
    }
    // connect_once left its errno here. A refusal may pass once the server is up; other failures,
    // time-outs included, end the call at once.
    if (error_ != ECONNREFUSED) return false;
    if (attempts <= 1) {
      fail(attempts_exceeded);
      return false;
    }
    sleep_seconds(delay);
    --attempts;
  }
}

bool win_socket::connect_once(const sockaddr_in& target, int64_t timeout_ms) {
  // Non-blocking at first, so that the connect returns at once and poll can limit the wait.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    fail(errno);
    return false;
  }
  int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
  int code = result == 0 ? 0 : errno;
  if (code == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int64_t deadline = now_ms() + timeout_ms;
    int ready;
    // The wait is worked out again after a signal, so interruptions do not extend the deadline.
    while ((ready = poll(&p, 1, wait_ms(deadline))) < 0 && errno == EINTR) {
    }
    // A writable socket may also mean a failed connect; SO_ERROR tells which, with 0 for success.
    socklen_t len = sizeof code;
    if (ready < 0) code = errno;
    else if (ready == 0) code = ETIMEDOUT;
    else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &len) != 0) code = errno;
  }
  int one = 1;
  // Back to blocking mode: fill without a time limit and write rely on recv and send waiting.
  if (code == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) code = errno;
  // Small writes go out at once instead of being held back to be joined with later ones.
  if (code == 0 && setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) code = errno;
  if (code != 0) {
    ::close(fd);
    fail(code);
    return false;
  }
  fd_ = fd;
  return true;
}

size_t win_socket::take(uint8_t* out, size_t wanted) {
  size_t n = buffer_end_ - buffer_start_;
  if (n > wanted) n = wanted;
  if (n) std::memcpy(out, buffer_ + buffer_start_, n);
  buffer_start_ += n;
  return n;
}

// Waits (timeout_ms < 0: without limit) and receives what has arrived into
// the empty read buffer. False on a time-out or failure, with the error set.
bool win_socket::fill(int timeout_ms) {
  if (!buffer_ && !(buffer_ = static_cast<uint8_t*>(std::malloc(read_buffer_size)))) {
    fail(ENOMEM);
    return false;
  }
  // This drops whatever is buffered, so callers must have drained it with take first; both read
  // loops do, as they come here only when take gave less than they asked for.
  buffer_start_ = buffer_end_ = 0;
  if (timeout_ms >= 0) {
    pollfd p{fd_, POLLIN, 0};
    int ready = poll(&p, 1, timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) return true;  // nothing read; the caller waits again
      fail(errno);
      return false;
    }
    if (ready == 0) {
      fail(timed_out);
      return false;
    }
  }
  ssize_t n;
  while ((n = recv(fd_, buffer_, read_buffer_size, 0)) < 0 && errno == EINTR) {
  }
  // Zero bytes means the stream has ended, by the peer or by a shutdown here; it is reported as
  // broken.
  if (n <= 0) {
    fail(n == 0 ? broken : errno);
    return false;
  }
  buffer_end_ = size_t(n);
  return true;
}

// On failure done still tells how many bytes reached the buffer.
bool win_socket::readAll(void* buffer, size_t count, size_t* done) {
  size_t got = 0;
  bool all = state_ == open;
  if (!all) fail(not_opened);
  while (all && got < count) {
    got += take(static_cast<uint8_t*>(buffer) + got, count - got);
    if (got < count) all = fill(-1);
  }
  if (done) *done = got;
  return all;
}

int win_socket::readTimed(void* buffer, int minimum, int maximum, int64_t timeout) {
  if (state_ != open) {
    fail(not_opened);
    return -1;
  }
  if (maximum <= 0) return 0;
  if (minimum < 1) minimum = 1;
  if (minimum > maximum) minimum = maximum;
  // One deadline for the whole call, however many receives it takes; a timeout of 0 accepts what
  // has already arrived.
  int64_t deadline = deadline_after(timeout);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int count = 0;
  for (;;) {
    count += int(take(out + count, size_t(maximum - count)));
    if (count >= minimum) return count;
    // After an interrupted poll fill answers true with nothing read, and the loop comes back here
    // with a shorter wait.
    if (!fill(wait_ms(deadline))) return error_ == timed_out ? count : -1;
  }
}

bool win_socket::write(const void* bytes, size_t count) {
  if (state_ != open) {
    fail(not_opened);
    return false;
  }
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
    // that would end the program. send may accept just a part; the loop goes on with the rest.
    ssize_t n = send(fd_, p, count, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n == 0 ? broken : errno);
      return false;
    }
    p += n;
    count -= size_t(n);
  }
  return true;
}

void win_socket::getErrorText(char* buffer, size_t size) const {
  if (!buffer || size == 0) return;
  const char* text;
  switch (error_) {
    case ok: text = "ok"; break;
    case not_opened: text = "socket not opened"; break;
    case bad_address: text = "bad _address"; break;
    case attempts_exceeded: text = "exceed limit of attempts of connection to server"; break;
    case broken: text = "connection is broken"; break;
    case invalid_mode: text = "invalid access mode"; break;
    case timed_out: text = "timeout expired"; break;
    default: text = nullptr;
  }
  write_error_text(buffer, size, text, error_);
}

void socket_t::write_error_text(char* buffer, size_t size, const char* text, int32_t code) {
  if (!buffer || size == 0) return;
  // Null for a number the system does not know, which then gets the numeric text below.
  if (!text && code > 0) text = strerrordesc_np(code);
  if (text) std::snprintf(buffer, size, "%s", text);
  else std::snprintf(buffer, size, "unknown error code %u", unsigned(code));
}

// Leaves error_ alone, since it is not atomic and belongs to the reading thread. The descriptor
// stays allocated until close; the woken recv ends the read.
void win_socket::interrupt() {
  state_t was = open;
  if (state_.compare_exchange_strong(was, shut_down)) ::shutdown(fd_, SHUT_RDWR);
}

bool win_socket::shutdown() {
  state_t was = open;
  if (!state_.compare_exchange_strong(was, shut_down)) return false;
  if (::shutdown(fd_, SHUT_RDWR) != 0) {
    fail(errno);
    return false;
  }
  fail(ok);
  return true;
}

bool win_socket::close() {
  // The exchange lets one call release the descriptor; later ones, such as the destructor's, find
  // closed and succeed without doing anything.
  if (state_.exchange(closed) == closed) return true;
  int fd = fd_;
  fd_ = -1;
  buffer_start_ = buffer_end_ = 0;
  if (::close(fd) != 0) {
    fail(errno);
    return false;
  }
  return true;
}

win_socket* openTcpSocket(const char* address, int attempts, int delay) {
  win_socket* s = new win_socket(address);
  s->connect(attempts, delay);
  return s;
}
