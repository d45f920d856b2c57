#pragma once
// The native half of the script class WebClient: one HTTP request at a time
// over the process's transfer engine, its body taken from memory or a file
// in chunks of 4096 bytes, its response kept in memory or written to a file,
// and its progress and outcome told to an event sink.
//
// Threads: the window thread makes the client, starts, cancels and reads it;
// the transfer engine's worker runs the request. Everything the worker
// changes lives in a state block shared with the request, so a client that
// goes away while its request winds down leaves nothing dangling. Plain
// numbers are atomic; the error text and the response are handed over under
// the block's lock. Cancelling never waits for the worker.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/http_transfer.h"

class byte_block;

enum class web_event : int32_t { sending = 0, receiving = 1, received = 2, error = 3, cancel = 4 };
// "onSending", "onReceiving", "onReceived", "onError", "onCancel"; null for
// any other number.
const char* web_event_name(int32_t event);

// Where a request's events go; post may be called on any thread and must
// not call scripts.
class web_event_sink {
 public:
  virtual ~web_event_sink() = default;
  virtual void post(web_event event, int32_t a, int32_t b) = 0;
};

// The default headers' values besides "User-Agent".
struct web_identity {
  std::string publicKey;
  std::string deviceId;
  std::string applicationId;
  std::string osName;
};

struct web_security {
  // Certificates from authorities outside the trusted store pass (the
  // server's name is still checked). Off unless the settings turn it on.
  bool acceptUnknownAuthority = false;
  std::string authorityFile;  // a bundle of trusted certificates used instead of the system's
};

class WebClient {
 public:
  enum request_state : int32_t {
    get_pending = 0,
    post_pending = 1,
    body_read = 2,
    body_write = 3,
    body_done = 4,
    response_read = 5,
    response_store = 6,
    finished = 7,
    cancelled = 100,
    failed = -1,
  };
  static constexpr int chunk_size = 4096;
  static constexpr int default_port = 80;
  static constexpr int default_timeout = 120000;
  static constexpr const char* agent = "Quorvin.WebClient";
  // A response kept in memory that would grow past this fails the request.
  static constexpr size_t max_memory_response = size_t(1) << 30;

  WebClient(std::string host, web_identity identity, web_security security = {});
  // Cancels a running request without waiting for it.
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Stores host, port and secure and makes the connection handle that the
  // next request uses (and closes when it ends).
  void open(std::string host, int port, bool secure, std::string proxy);
  // Start a request; the output file (UTF-8 path) receives the body, or the
  // body stays in memory when it is empty. A failure while the request is
  // made sets the error (state -1), posts nothing and answers false; true
  // when the request runs and its events will follow.
  bool getData(const std::string& path, const std::string& outputFile, std::shared_ptr<web_event_sink> sink);
  bool postData(const std::string& path, std::vector<uint8_t> body, const std::string& outputFile,
                std::shared_ptr<web_event_sink> sink);
  // The input file must be a regular file (EINVAL otherwise, before any
  // request is made). Its size when the post starts is the body's: a file
  // that grows meanwhile sends that many bytes, one cut short ends the
  // request with "onError" and ENODATA.
  bool postFile(const std::string& path, const std::string& inputFile, const std::string& outputFile,
                std::shared_ptr<web_event_sink> sink);
  // Ends the running request as cancelled; "onCancel" follows once the
  // transfer has let go of it. Nothing when no request runs.
  void cancel();
  bool isRunning() const;

  // False when the name is not a token or the value could leave its line.
  // An existing name (same case) keeps its place and takes the value.
  bool addHeader(const std::string& name, const std::string& value);
  void setDefaultHeaders();
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }

  const std::string& host() const { return host_; }
  int port() const { return port_; }
  bool secure() const { return secure_; }
  int timeout() const { return timeout_; }
  void setTimeout(int ms) { timeout_ = ms; }
  int32_t state() const;
  int32_t errorCode() const;
  std::string errorMessage() const;
  // Bytes of responses received and bodies sent since the client was made.
  int32_t receivingBytes() const;
  int32_t sendingBytes() const;
  // A copy of the last response kept in memory; false when there is none.
  bool response(std::vector<uint8_t>& out) const;
  // The same without the copy: null when there is none.
  std::shared_ptr<const byte_block> responseBlock() const;
  void setError(int32_t code, std::string message);

  struct shared;       // the block shared with the running request
  struct body_source;  // a POST's body

 private:
  bool start(http::verb method, const std::string& path, std::unique_ptr<body_source> body, const std::string& outputFile,
             std::shared_ptr<web_event_sink> sink);
  // A failure while a request is made: the error set, false answered.
  bool refuse_system(const char* label);  // from errno
  bool refuse_net(const char* label, int32_t code);

  std::string host_;
  int port_ = default_port;
  bool secure_ = false;
  int timeout_ = default_timeout;
  std::string proxy_;
  web_identity identity_;
  web_security security_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::shared_ptr<shared> shared_;
};
