#include "services/net/web_client.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/byte_block.h"
#include "platform/file_kind.h"
#include "platform/http_parts.h"
#include "platform/http_transfer.h"
#include "services/net/web_errors.h"

namespace {

constexpr uint64_t max_reserve = uint64_t(256) << 20;

constexpr const char* event_names[] = {"onSending", "onReceiving", "onReceived", "onError", "onCancel"};

struct file_closer {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

}  // namespace

const char* web_event_name(int32_t event) {
  if (event < 0 || event >= int32_t(std::size(event_names))) return nullptr;
  return event_names[event];
}

struct WebClient::shared {
  std::atomic<int32_t> state{get_pending};
  std::atomic<int32_t> error_code{0};
  std::atomic<uint32_t> receiving{0};
  std::atomic<uint32_t> sending{0};

  mutable std::mutex lock;
  // Under the lock.
  std::string error_message;
  std::shared_ptr<const byte_block> response;
  bool opened = false;         // a connection handle waits for the next request
  // The serial of the request that runs, 0 when none; changed under the
  // lock, read without it by the worker to stop a request let go of.
  std::atomic<uint64_t> running{0};
  uint64_t transfer_id = 0;    // its transfer in the engine
  uint64_t next_serial = 1;

  void set_error(int32_t code, std::string message) {
    std::lock_guard<std::mutex> hold(lock);
    error_code = code;
    error_message = std::move(message);
    state = failed;
  }
};

// Where a POST's body comes from: bytes of the script's or an open file.
// The size is announced before the body is sent, so the body is exactly
// that long: a file that grows meanwhile is read up to it, and one cut
// short fails (ENODATA) rather than end early, which would leave the server
// waiting for the missing bytes.
struct WebClient::body_source {
  std::vector<uint8_t> bytes;
  size_t cursor = 0;
  file_ptr file;
  uint64_t size = 0;
  uint64_t done = 0;  // bytes of the file read

  // The count read, 0 at the end, -1 with errno set.
  long read(uint8_t* out, size_t max) {
    if (file) {
      if (done == size) return 0;
      size_t n = std::fread(out, 1, size_t(std::min<uint64_t>(max, size - done)), file.get());
      if (n == 0) {
        // A read error has set errno; a file cut short has not.
        if (!std::ferror(file.get())) errno = ENODATA;
        return -1;
      }
      done += n;
      return long(n);
    }
    size_t n = std::min(max, bytes.size() - cursor);
    std::memcpy(out, bytes.data() + cursor, n);
    cursor += n;
    return long(n);
  }
};

namespace {

// One request while the engine's worker runs it.
class web_request final : public http::transfer {
 public:
  web_request(std::shared_ptr<WebClient::shared> s, uint64_t serial, std::shared_ptr<web_event_sink> sink,
              std::unique_ptr<WebClient::body_source> body, file_ptr output, int32_t total)
      : s_(std::move(s)), serial_(serial), sink_(std::move(sink)), body_(std::move(body)),
        output_(std::move(output)), total_(total) {
    if (!output_) memory_ = std::make_shared<byte_block>();
  }

  long send_chunk(uint8_t* buffer, size_t max) override {
    if (!current()) return -1;
    advance(WebClient::body_read);
    long n = body_ ? body_->read(buffer, std::min(max, size_t(WebClient::chunk_size))) : 0;
    if (n < 0) {
      system_error_ = errno;
      return -1;
    }
    if (n == 0) {
      body_.reset();
      advance(WebClient::body_done);
      return 0;
    }
    advance(WebClient::body_write);
    uint32_t sent = s_->sending += uint32_t(n);
    post(web_event::sending, int32_t(sent), total_);
    return n;
  }

  // Room for an announced body up front, so a large response is not copied
  // at every growth step; within a bound, since the announcement is the
  // server's word.
  void expect(uint64_t bytes) override {
    if (memory_ && memory_->empty()) memory_->reserve(size_t(std::min<uint64_t>(bytes, max_reserve)));
  }

  bool receive(const uint8_t* bytes, size_t count) override {
    while (count > 0) {
      if (!current()) return false;
      size_t n = std::min(count, size_t(WebClient::chunk_size));
      advance(WebClient::response_store);
      if (!store(bytes, n)) return false;
      uint32_t received = s_->receiving += uint32_t(n);
      post(web_event::receiving, int32_t(received), total_);
      advance(WebClient::response_read);
      bytes += n;
      count -= n;
    }
    return true;
  }

  void finish(const http::outcome& result) override {
    http::outcome ended = result;
    // The file's last bytes reach the disk only as it is closed: a response
    // is received when they did.
    if (output_ && std::fclose(output_.release()) != 0 && ended.kind == http::failure::none) {
      ended.kind = http::failure::store;
      system_error_ = errno ? errno : EIO;
    }
    body_.reset();
    web_event event;
    {
      std::lock_guard<std::mutex> hold(s_->lock);
      if (s_->running != serial_) {
        // Only a cancel lets go of a request before its end; the client
        // may already run a newer one, whose state is not this one's.
        event = web_event::cancel;
      } else {
        s_->running = 0;
        s_->transfer_id = 0;
        s_->opened = false;
        event = settle(ended);
      }
    }
    post(event, 0, 0);
  }

 private:
  // False once cancelled: nothing of this request may touch the client's
  // state any more, which may already be a newer request's.
  bool current() const { return s_->running.load() == serial_; }

  // The step to the next state, under the lock that a cancel takes too, so
  // a cancel is never overwritten and a request let go of never writes.
  void advance(int32_t to) {
    std::lock_guard<std::mutex> hold(s_->lock);
    if (current()) s_->state = to;
  }

  bool store(const uint8_t* bytes, size_t n) {
    if (output_) {
      if (std::fwrite(bytes, 1, n, output_.get()) == n) return true;
      system_error_ = errno ? errno : EIO;
      return false;
    }
    if (memory_->size() + n > WebClient::max_memory_response) {
      system_error_ = ENOMEM;
      return false;
    }
    if (memory_->append(bytes, n)) return true;
    system_error_ = ENOMEM;
    return false;
  }

  // The outcome into the shared block (its lock held); the event to post.
  web_event settle(const http::outcome& result) {
    s_->response = memory_;
    if (result.kind == http::failure::none && result.status == 200) {
      s_->state = WebClient::finished;
      return web_event::received;
    }
    int32_t code;
    std::string message;
    if (result.kind == http::failure::none && result.status == 0) {
      code = web_error::internal;
      message = web_error::net_text(web_error::label_status, code);
    } else if (result.kind == http::failure::none) {
      code = result.status;
      message = web_error::status_text(result.status, result.reason);
    } else {
      code = web_error::code_of(result.kind, system_error_);
      std::string detail = result.text;
      if (system_error_ && (result.kind == http::failure::body || result.kind == http::failure::store))
        detail = strerrordesc_np(system_error_) ? strerrordesc_np(system_error_) : detail;
      message = web_error::net_text(web_error::label_request, code, detail);
    }
    s_->error_code = code;
    s_->error_message = std::move(message);
    s_->state = WebClient::failed;
    return web_event::error;
  }

  void post(web_event event, int32_t a, int32_t b) {
    if (sink_) sink_->post(event, a, b);
  }

  std::shared_ptr<WebClient::shared> s_;
  uint64_t serial_;
  std::shared_ptr<web_event_sink> sink_;
  std::unique_ptr<WebClient::body_source> body_;
  file_ptr output_;
  std::shared_ptr<byte_block> memory_;
  int32_t total_;
  int system_error_ = 0;
};

}  // namespace

WebClient::WebClient(std::string host, web_identity identity, web_security security)
    : host_(std::move(host)), identity_(std::move(identity)), security_(std::move(security)),
      shared_(std::make_shared<shared>()) {
  setDefaultHeaders();
}

WebClient::~WebClient() { cancel(); }

void WebClient::open(std::string host, int port, bool secure, std::string proxy) {
  host_ = std::move(host);
  port_ = port;
  secure_ = secure;
  proxy_ = std::move(proxy);
  std::lock_guard<std::mutex> hold(shared_->lock);
  shared_->opened = true;
}

bool WebClient::getData(const std::string& path, const std::string& outputFile,
                        std::shared_ptr<web_event_sink> sink) {
  return start(http::verb::get, path, nullptr, outputFile, std::move(sink));
}

bool WebClient::postData(const std::string& path, std::vector<uint8_t> body, const std::string& outputFile,
                         std::shared_ptr<web_event_sink> sink) {
  auto source = std::make_unique<body_source>();
  source->size = body.size();
  source->bytes = std::move(body);
  return start(http::verb::post, path, std::move(source), outputFile, std::move(sink));
}

bool WebClient::postFile(const std::string& path, const std::string& inputFile, const std::string& outputFile,
                         std::shared_ptr<web_event_sink> sink) {
  if (isRunning()) return false;
  shared_->state = post_pending;
  // A missing input file is an error, never an empty body.
  auto source = std::make_unique<body_source>();
  // Only a regular file: a FIFO would hold the caller's thread while it
  // waits for a writer, and a device has no size to send.
  source->file.reset(openRegularFile(inputFile));
  if (!source->file) return refuse_system(web_error::label_output_file);
  if (std::fseek(source->file.get(), 0, SEEK_END) != 0) return refuse_system(web_error::label_file_size);
  long size = std::ftell(source->file.get());
  if (size < 0 || std::fseek(source->file.get(), 0, SEEK_SET) != 0)
    return refuse_system(web_error::label_file_size);
  source->size = uint64_t(size);
  return start(http::verb::post, path, std::move(source), outputFile, std::move(sink));
}

bool WebClient::start(http::verb method, const std::string& path, std::unique_ptr<body_source> body,
                      const std::string& outputFile, std::shared_ptr<web_event_sink> sink) {
  if (isRunning()) return false;
  shared_->state = method == http::verb::get ? get_pending : post_pending;
  file_ptr output;
  if (!outputFile.empty()) {
    output.reset(std::fopen(outputFile.c_str(), "wb"));
    if (!output) return refuse_system(web_error::label_output_file);
  }
  http::request request;
  request.secure = secure_;
  request.host = host_;
  request.port = uint16_t(port_);
  request.path = path;
  request.method = method;
  request.headers = headers_;
  request.proxy = proxy_;
  request.timeout_ms = timeout_;
  request.accept_unknown_authority = security_.acceptUnknownAuthority;
  request.authority_file = security_.authorityFile;
  if (body) request.body_size = body->size;
  // The connection needs the handle that open() made for this request.
  bool opened;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    opened = shared_->opened;
  }
  if (!opened) return refuse_net(web_error::label_connect, web_error::invalid_handle);
  if (port_ < 1 || port_ > 65535 || !http::is_host(host_))
    return refuse_net(web_error::label_connect, web_error::invalid_url);
  if (!http::is_path(path))
    return refuse_net(web_error::label_open_request, web_error::invalid_url);

  uint64_t serial;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    serial = shared_->next_serial++;
    shared_->running = serial;
  }
  int32_t total = int32_t(uint32_t(request.body_size));
  auto transfer = std::make_shared<web_request>(shared_, serial, std::move(sink), std::move(body), std::move(output),
                                                method == http::verb::get ? 0 : total);
  uint64_t id = http::engine::shared().start(request, std::move(transfer));
  std::lock_guard<std::mutex> hold(shared_->lock);
  if (id == 0) {
    shared_->running = 0;
    shared_->error_code = web_error::invalid_url;
    shared_->error_message = web_error::net_text(web_error::label_open_request, web_error::invalid_url);
    shared_->state = failed;
    return false;
  }
  if (shared_->running == serial) shared_->transfer_id = id;
  return true;
}

void WebClient::cancel() {
  uint64_t id;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    int32_t now = shared_->state;
    if (!shared_->running || now == failed || now == finished || now == cancelled) return;
    shared_->state = cancelled;
    shared_->running = 0;
    shared_->opened = false;
    id = shared_->transfer_id;
    shared_->transfer_id = 0;
  }
  // The worker ends the transfer and posts "onCancel"; nothing here waits.
  if (id) http::engine::shared().cancel(id);
}

bool WebClient::isRunning() const {
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->running != 0;
}

bool WebClient::addHeader(const std::string& name, const std::string& value) {
  if (!http::is_token(name) || !http::is_header_value(value)) return false;
  for (auto& header : headers_) {
    if (header.first == name) {
      header.second = value;
      return true;
    }
  }
  headers_.emplace_back(name, value);
  return true;
}

void WebClient::setDefaultHeaders() {
  headers_.clear();
  // The identity texts come from settings: a value that could not travel in
  // a header line is sent empty rather than split.
  auto add = [this](const char* name, const std::string& value) {
    if (!addHeader(name, value)) addHeader(name, "");
  };
  add("User-Agent", agent);
  add("x-quorvin-pk", identity_.publicKey);
  add("x-quorvin-did", identity_.deviceId);
  add("x-quorvin-aid", identity_.applicationId);
  add("x-quorvin-os", identity_.osName);
}

int32_t WebClient::state() const { return shared_->state; }
int32_t WebClient::errorCode() const { return shared_->error_code; }
int32_t WebClient::receivingBytes() const { return int32_t(shared_->receiving.load()); }
int32_t WebClient::sendingBytes() const { return int32_t(shared_->sending.load()); }

std::string WebClient::errorMessage() const {
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->error_message;
}

bool WebClient::response(std::vector<uint8_t>& out) const {
  std::shared_ptr<const byte_block> r = responseBlock();
  if (!r) return false;
  out.assign(r->data(), r->data() + r->size());
  return true;
}

std::shared_ptr<const byte_block> WebClient::responseBlock() const {
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->response;
}

void WebClient::setError(int32_t code, std::string message) { shared_->set_error(code, std::move(message)); }

bool WebClient::refuse_system(const char* label) {
  int code = errno;
  setError(code, web_error::system_text(label, code));
  return false;
}

bool WebClient::refuse_net(const char* label, int32_t code) {
  setError(code, web_error::net_text(label, code));
  return false;
}
