/*
 * Connects scripts to TCP sockets and moves the data one byte at a time. open_socket_stream checks
 * the VM's permission, connects and passes the socket to a new socket_stream, whose close deletes
 * it. After that, reads answer -1 and writes are refused.
 */
#include "engine/stream_socket.h"

#include "core/codepage.h"
#include "engine/error.h"
#include "engine/vm.h"
#include "platform/socket.h"

namespace nlv {

int socket_stream::read_byte() {
  tool::byte b;
  if (socket_ && socket_->readTimed(&b, 1, 1, timeout_) == 1) return b;
  // Both answers are negative, so loops that read until a negative value stop on a time-out too.
  return socket_ && socket_->isTimedOut() ? -2 : -1;
}

bool socket_stream::write_byte(tool::byte b) { return socket_ && socket_->write(&b, 1); }

bool socket_stream::close() {
  delete socket_;
  socket_ = nullptr;
  return true;
}

stream* open_socket_stream(VM& vm, const char16_t* address, int timeout, int attempts) {
  if (!(vm.flags & vm_allow_sockets)) return nullptr;
  tool::string text = tool::ansi_from_wide(address ? address : u"", -1);
  if (text.length() > 127) text.set_length(127, true);
  win_socket* socket = openTcpSocket(text.c_str(), attempts, timeout);
  if (socket->isOk()) return new socket_stream(socket, timeout);
  char reason[512];
  // The text is copied out before the socket is deleted, as throw_error leaves the function.
  socket->getErrorText(reason, sizeof reason);
  delete socket;
  vm.throw_error(error_io, reason);
}

}  // namespace nlv
