#pragma once
// A stream over a TCP connection, and opening one for a script.
#include "engine/stream.h"

class win_socket;

namespace nlv {

class socket_stream : public stream {
 public:
  // Owns the connection; timeout is in seconds for every byte read.
  socket_stream(win_socket* socket, int timeout) : socket_(socket), timeout_(timeout) {}
  ~socket_stream() override { close(); }

  // The byte, -1 at the end or on an error, -2 when the time-out passed.
  int read_byte() override;
  bool write_byte(tool::byte b) override;
  bool close() override;
  bool delete_on_close() override { return true; }

 private:
  win_socket* socket_;
  int timeout_;
};

// Null without the VM's socket permission. A connection that cannot be made
// raises error_io with the connection's error text.
stream* open_socket_stream(VM& vm, const char16_t* address, int timeout, int attempts);

}  // namespace nlv
