// A small HTTP/1.1 server on 127.0.0.1 and a free port, for tests of the web
// client: each connection is read up to the end of its request (headers and
// a sized body), recorded, and handed to the test's responder, which writes
// whatever bytes the case needs (sized, chunked, partial, or nothing).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv_web_test {

// Runs a throwaway HTTP server inside the test process. One acceptor thread takes connections and
// starts a worker thread for each, and the worker reads the request, records it, calls the
// responder and closes the socket. The responder therefore runs on a worker thread, possibly
// several at once, so state it shares with the test needs its own locking. Waits on sockets are
// cut into 20 ms polls that recheck a stop flag. Destroying the server sets that flag and joins
// the threads, so a responder has to return for the destructor to finish.
struct received_request {
  std::string method;
  std::string path;
  std::string head;  // the request line and headers as sent
  std::string body;
  // The header lines in order, without the request line.
  std::vector<std::string> header_lines() const {
    // Starts at the line break that ends the request line. "GET / HTTP/1.1\r\nHost: a\r\n" gives
    // the single entry "Host: a", and the search past its closing break finds nothing and stops.
    std::vector<std::string> out;
    size_t at = head.find("\r\n");
    while (at != std::string::npos) {
      size_t next = head.find("\r\n", at + 2);
      if (next == std::string::npos || next == at + 2) break;
      out.push_back(head.substr(at + 2, next - at - 2));
      at = next;
    }
    return out;
  }
};

class web_server;

// What a responder may do with its connection.
class connection {
 public:
  connection(int fd, web_server& server) : fd_(fd), server_(server) {}
  void send(const std::string& bytes) {
    // One call may take only part of the bytes, so the rest is sent from where it stopped.
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; a SIGPIPE would end the
    // whole test process.
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += size_t(n);
    }
  }
  // Holds the connection open without answering until the server stops or
  // the peer goes away.
  inline void stall();

 private:
  int fd_;
  web_server& server_;
};

inline std::string reply(int status, const std::string& reason, const std::string& body,
                         const std::string& extra_headers = "") {
  // The blank line follows extra_headers directly, so each header passed there must bring its own
  // "\r\n".
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

inline std::string chunked_reply(const std::vector<std::string>& chunks) {
  std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  char size[32];
  for (const std::string& c : chunks) {
    // Chunk sizes are hexadecimal: 26 bytes are announced as "1a". An empty string in chunks would
    // write the zero size that ends the body, so what follows it would no longer belong to the
    // reply.
    std::snprintf(size, sizeof size, "%zx\r\n", c.size());
    out += size + c + "\r\n";
  }
  return out + "0\r\n\r\n";
}

class web_server {
 public:
  using responder = std::function<void(const received_request&, connection&)>;

  explicit web_server(responder respond) : respond_(std::move(respond)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the system pick a free one; getsockname then reads back
    // which. The socket listens before the constructor returns, so a client may connect at once.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 16);
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~web_server() {
    stopping_ = true;
    // The acceptor is joined first because it alone adds to workers_; only then can the list be
    // walked without a race.
    acceptor_.join();
    for (std::thread& t : workers_) t.join();
    ::close(fd_);
  }

  int port() const { return port_; }
  bool stopping() const { return stopping_; }
  std::vector<received_request> requests() {
    // Returns a copy, as workers may still be appending. A request is recorded before its
    // responder runs, so a client holding an answer finds its request here.
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }

 private:
  void accept_loop() {
    while (!stopping_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int peer = ::accept(fd_, nullptr, nullptr);
      if (peer < 0) continue;
      workers_.emplace_back([this, peer] { serve(peer); });
    }
  }

  bool read_more(int peer, std::string& data) {
    while (!stopping_) {
      pollfd p{peer, POLLIN, 0};
      int r = ::poll(&p, 1, 20);
      if (r == 0) continue;
      if (r < 0) return false;
      char buffer[65536];
      ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      data.append(buffer, size_t(n));
      return true;
    }
    return false;
  }

  void serve(int peer) {
    std::string data;
    size_t end;
    while ((end = data.find("\r\n\r\n")) == std::string::npos)
      if (!read_more(peer, data)) return (void)::close(peer);
    received_request r;
    // Keeps the line break of the last header and drops the blank line, the form header_lines()
    // relies on.
    r.head = data.substr(0, end + 2);
    size_t length = 0;
    for (const std::string& line : r.header_lines())
      if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) length = std::stoul(line.substr(15));
    r.body = data.substr(end + 4);
    // If the peer closes early or the server stops, the shorter body is still recorded and handed
    // on.
    while (r.body.size() < length)
      if (!read_more(peer, r.body)) break;
    size_t space = r.head.find(' ');
    r.method = r.head.substr(0, space);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so two characters from position 4 are
    // taken.
    r.path = r.head.substr(space + 1, r.head.find(' ', space + 1) - space - 1);
    {
      // The lock is released before the responder runs, so a stalled one blocks neither other
      // workers nor requests().
      std::lock_guard<std::mutex> hold(lock_);
      requests_.push_back(r);
    }
    connection c(peer, *this);
    respond_(r, c);
    ::shutdown(peer, SHUT_WR);
    ::close(peer);
  }

  responder respond_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;  // the acceptor's own
  std::mutex lock_;
  std::vector<received_request> requests_;
};

void connection::stall() {
  while (!server_.stopping()) {
    pollfd p{fd_, POLLIN, 0};
    // Bytes that still arrive are read and dropped; a result of zero or less means the peer has
    // gone.
    if (::poll(&p, 1, 20) > 0) {
      char c;
      if (::recv(fd_, &c, 1, 0) <= 0) return;
    }
  }
}

}  // namespace qv_web_test
