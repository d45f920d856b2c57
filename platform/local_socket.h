#pragma once
// Connections between two processes of the same user on this machine: the
// local kind of socket_t, over AF_UNIX stream sockets. A connection's name
// maps to a socket file in a folder only the user can enter (0700, checked
// to belong to the user), every character of the name outside letters,
// digits, '-' and '_' escaped so a name never leaves that folder, and both
// ends check that the peer runs as the same user.
//
// The listening end is made with listen(); connect() waits for one to
// appear for attempts x delay seconds. One thread uses a connection at a
// time, except that interrupt() and shutdown() may come from another thread
// to wake a blocked accept or read.
#include <string>

#include "platform/socket.h"

class local_win_socket : public socket_t {
 public:
  enum error_code : int32_t {
    ok = 0,
    not_opened = -1,
    broken = -2,
    timed_out = -3,
  };

  explicit local_win_socket(const char* name);
  ~local_win_socket() override;

  // The listening end of the name; false with the system error when the
  // folder or the socket cannot be made (a live listener keeps the name).
  bool listen();
  // Waits up to attempts x delay seconds for a listener of the name.
  bool connect(int attempts, int delay);
  // The next connection of a process of this user; none on failure or when
  // interrupted.
  local_win_socket* accept();

  bool readAll(void* buffer, size_t count, size_t* done) override;
  int readTimed(void* buffer, int minimum, int maximum, int64_t timeout) override;
  bool write(const void* bytes, size_t count) override;
  bool isOk() const override { return error_ == ok; }
  bool isTimedOut() const override { return error_ == timed_out; }
  void getErrorText(char* buffer, size_t size) const override;
  const char* getAddress() const override { return name_.c_str(); }
  void interrupt() override;
  bool shutdown() override;
  bool close() override;

  int32_t lastError() const { return error_; }
  // The socket file a name maps to (empty when the folder cannot be made).
  static std::string pathOf(const std::string& name);

 private:
  local_win_socket(const std::string& name, int fd);
  // Waits for the descriptor to be ready for events, at most timeout_ms
  // (negative: no limit); false with the error set on a time-out, an
  // interrupt or a failure.
  bool wait(short events, int timeout_ms);
  bool peer_is_same_user(int fd);

  std::string name_;
  std::string path_;  // the socket file while listening
  int fd_ = -1;
  int wake_[2] = {-1, -1};  // a byte written to wake_[1] ends a wait
  int32_t error_ = not_opened;
};

// A connection chosen by the address: mode 1 local (named by the address),
// mode 2 TCP, mode 0 local when the address has no ':' or its host part is
// "localhost" or this machine's name, TCP otherwise. Connected with the
// attempts and delay, and returned whether or not that worked.
socket_t* createSocket(const char* address, int mode, int attempts, int delay);
