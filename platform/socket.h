#pragma once
// Byte-stream connections for the script runtime's socket streams: an
// abstract connection and its TCP implementation over POSIX sockets.
#include <atomic>
#include <cstddef>
#include <cstdint>

class socket_t {
 public:
  enum state_t : int32_t { open = 0, shut_down = 1, closed = 2 };

  socket_t() = default;
  socket_t(const socket_t&) = delete;
  socket_t& operator=(const socket_t&) = delete;
  virtual ~socket_t() = default;

  // Exactly count bytes; done receives the bytes read. True when all arrived.
  virtual bool readAll(void* buffer, size_t count, size_t* done) = 0;
  // At least minimum and at most maximum bytes, waiting at most timeout
  // seconds in all (negative: no limit). The count read, or -1. A time-out
  // answers the count read so far and makes isTimedOut true.
  virtual int readTimed(void* buffer, int minimum, int maximum, int64_t timeout) = 0;
  // True when every byte was sent.
  virtual bool write(const void* bytes, size_t count) = 0;
  virtual bool isOk() const = 0;
  virtual bool isTimedOut() const = 0;
  // The text of the last error, cut to fit size bytes with its zero.
  virtual void getErrorText(char* buffer, size_t size) const = 0;
  virtual const char* getAddress() const = 0;
  // Wakes a read blocked on this connection in another thread.
  virtual void interrupt() = 0;
  // Ends both directions, once.
  virtual bool shutdown() = 0;
  // Releases the connection, once.
  virtual bool close() = 0;

  state_t state() const { return state_.load(); }

 protected:
  // Writes the text of an error into the caller's buffer: the given text,
  // else the system's message for a positive code, else "unknown error
  // code %u".
  static void write_error_text(char* buffer, size_t size, const char* text, int32_t code);

  // interrupt may change it from another thread.
  std::atomic<state_t> state_{closed};
};

// A TCP connection. Reads are served from a buffer that each receive fills
// with whatever has arrived, so reading one byte at a time costs no system
// call per byte.
class win_socket : public socket_t {
 public:
  enum error_code : int32_t {
    ok = 0,
    not_opened = -1,
    bad_address = -2,
    attempts_exceeded = -3,
    broken = -4,
    invalid_mode = -5,
    timed_out = -6,
  };

  explicit win_socket(const char* address);
  ~win_socket() override;

  // Connects to the address (host, ':' and port). A refused connection is
  // tried again after delay seconds, attempts times in all (at least once).
  bool connect(int attempts, int delay);

  bool readAll(void* buffer, size_t count, size_t* done) override;
  int readTimed(void* buffer, int minimum, int maximum, int64_t timeout) override;
  bool write(const void* bytes, size_t count) override;
  bool isOk() const override { return error_ == ok; }
  bool isTimedOut() const override { return error_ == timed_out; }
  void getErrorText(char* buffer, size_t size) const override;
  const char* getAddress() const override { return address_; }
  void interrupt() override;
  bool shutdown() override;
  bool close() override;

  int32_t lastError() const { return error_; }

 private:
  static constexpr size_t read_buffer_size = 4096;

  bool connect_once(const struct sockaddr_in& target, int64_t timeout_ms);
  bool fill(int timeout_ms);
  size_t take(uint8_t* out, size_t wanted);
  void fail(int32_t code) { error_ = code; }

  int fd_ = -1;
  int32_t error_ = not_opened;
  char* address_ = nullptr;
  uint8_t* buffer_ = nullptr;
  size_t buffer_start_ = 0;
  size_t buffer_end_ = 0;
};

// A new connection to the address, owned by the caller, whether or not the
// connection was made: the caller asks isOk and deletes it when not.
win_socket* openTcpSocket(const char* address, int attempts, int delay);
