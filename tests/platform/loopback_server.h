#pragma once
// A listening TCP socket on the loopback interface, on a free port, for
// tests of the code that connects to it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace qvtest {

class loopback_server {
 public:
  loopback_server() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 4);
  }
  ~loopback_server() {
    if (peer_ >= 0) ::close(peer_);
    stop();
  }
  std::string address(const char* host = "127.0.0.1") const {
    return std::string(host) + ":" + std::to_string(port_);
  }
  // The next waiting connection; a connect completes before it is accepted.
  int accept_peer() { return peer_ = ::accept(fd_, nullptr, nullptr); }
  void send_text(const std::string& text) { ::send(peer_, text.data(), text.size(), 0); }
  std::string receive(size_t n) {
    std::string got(n, '\0');
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::recv(peer_, &got[done], n - done, 0);
      if (r <= 0) break;
      done += size_t(r);
    }
    got.resize(done);
    return got;
  }
  void close_peer(bool reset = false) {
    if (reset) {
      linger l{1, 0};
      setsockopt(peer_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    ::close(peer_);
    peer_ = -1;
  }
  // Stops listening, so that connects to the port are refused.
  void stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int peer_ = -1;
  int port_ = 0;
};

}  // namespace qvtest
