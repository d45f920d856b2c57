#pragma once
// HTTP requests over libcurl, run by one worker thread that drives every
// transfer of the process. Callers describe a request by its parts and get
// the body asked for, the response handed over and the outcome told through
// a transfer object, whose operations all run on the worker thread. A
// transfer can be cancelled from any thread without waiting for the worker.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace http {

enum class verb { get, post };

// Why a transfer failed, in the terms callers map to their own codes.
enum class failure {
  none,
  refused_parts,  // host, path or headers refused before sending
  resolve,        // the host name could not be resolved
  connect,        // no connection could be made
  timeout,        // nothing moved for the time-out
  certificate,    // the server's certificate was not accepted
  tls,            // the secure channel could not be set up
  protocol,       // not a scheme this client speaks
  receive,        // the connection broke or nothing came back
  cancelled,      // cancel() was called
  body,           // the body source failed (send_chunk answered -1)
  store,          // the response could not be stored (receive answered false)
  other,
};

struct request {
  bool secure = false;
  std::string host;
  uint16_t port = 80;
  std::string path;  // path and query, as the script gave them
  verb method = verb::get;
  // Sent in this order; an empty value is sent as such.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string proxy;  // empty: the environment's proxies
  // No byte moving for this long ends the transfer (also the connect limit).
  int timeout_ms = 120000;
  // Certificates from authorities outside the trusted store pass; the
  // server's name is still checked.
  bool accept_unknown_authority = false;
  std::string authority_file;  // a bundle of trusted certificates used instead of the system's
  uint64_t body_size = 0;      // for a POST
};

struct outcome {
  failure kind = failure::none;
  std::string text;  // the library's own text for a failure
  int status = 0;    // the last response's status code
  std::string reason;
};

// What a running transfer calls back, on the worker thread.
class transfer {
 public:
  virtual ~transfer() = default;
  // Fills at most max bytes of the body; the count, 0 at its end, -1 when
  // the body cannot be read.
  virtual long send_chunk(uint8_t* buffer, size_t max) = 0;
  // The size the server announced for the response body, before its first
  // byte (not called when it announced none). Only a hint: servers lie.
  virtual void expect(uint64_t /*bytes*/) {}
  // Stores bytes of the response; false ends the transfer.
  virtual bool receive(const uint8_t* bytes, size_t count) = 0;
  // The last call: the transfer ended (also after a cancel).
  virtual void finish(const outcome& result) = 0;
};

class engine {
 public:
  static engine& shared();
  ~engine();
  engine(const engine&) = delete;
  engine& operator=(const engine&) = delete;

  // Starts the transfer; its id, or 0 when the parts were refused (nothing
  // runs then and finish is not called).
  uint64_t start(const request& r, std::shared_ptr<transfer> t);
  // Ends a running transfer with failure::cancelled, at once and without
  // waiting; nothing when it already ended.
  void cancel(uint64_t id);

 private:
  engine();
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace http
