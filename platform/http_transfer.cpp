/*
 * Runs HTTP requests on one worker thread over curl's multi interface. start checks and prepares a
 * request on the caller's thread, queues it under the lock and wakes the worker, which hands it to
 * curl. Curl's callbacks then draw the request body from the transfer object and pass received
 * bytes to it. When curl reports the end, or a cancel is picked up, the transfer's finish gets the
 * outcome and the record is deleted. The worker calls the transfer's methods without holding the
 * lock.
 */
#include "platform/http_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/http_parts.h"
#include "platform/http_status_line.h"

namespace http {

namespace {

// Responses arrive in blocks of up to this size; callers cut them further.
constexpr long receive_block = 64 * 1024;
constexpr long max_redirects = 10;

// Setting bit 0x20 folds letter case: 'E' (0x45) and 'e' (0x65) both give 0x65. A carriage return
// would match '-' this way, but prepare has already refused names that are not tokens.
bool same_name(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) &&
         std::equal(a.begin(), a.end(), b, [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

failure failure_of(CURLcode code) {
  switch (code) {
    case CURLE_OK: return failure::none;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return failure::resolve;
    case CURLE_COULDNT_CONNECT: return failure::connect;
    case CURLE_OPERATION_TIMEDOUT: return failure::timeout;
    case CURLE_PEER_FAILED_VERIFICATION: return failure::certificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return failure::tls;
    case CURLE_UNSUPPORTED_PROTOCOL: return failure::protocol;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return failure::receive;
    case CURLE_WRITE_ERROR: return failure::store;
    default: return failure::other;
  }
}

}  // namespace

// One transfer while the worker drives it.
struct running {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::shared_ptr<transfer> target;
  status_line status;
  bool body_failed = false;
  // Curl writes its message here during the transfer, so the buffer must live as long as the easy
  // handle.
  char error[CURL_ERROR_SIZE] = {};

  ~running() {
    // The handle goes first because it still refers to the header list and the error buffer.
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }

  static size_t on_read(char* buffer, size_t size, size_t count, void* self) {
    auto* r = static_cast<running*>(self);
    long n = r->target->send_chunk(reinterpret_cast<uint8_t*>(buffer), size * count);
    // A negative count aborts the transfer, and the flag lets end_with tell this abort from
    // others. Zero tells curl that the body has ended.
    if (n < 0) {
      r->body_failed = true;
      return CURL_READFUNC_ABORT;
    }
    return size_t(n);
  }
  static size_t on_write(char* bytes, size_t size, size_t count, void* self) {
    auto* r = static_cast<running*>(self);
    size_t n = size * count;
    // Returning fewer bytes than were delivered makes curl stop with CURLE_WRITE_ERROR, which
    // failure_of reports as failure::store.
    return r->target->receive(reinterpret_cast<const uint8_t*>(bytes), n) ? n : 0;
  }
  static size_t on_header(char* bytes, size_t size, size_t count, void* self) {
    auto* r = static_cast<running*>(self);
    size_t n = size * count;
    status_line s;
    // Every response of a redirect chain starts with its status line; the
    // last one is the answer.
    if (parse_status_line(std::string_view(bytes, n), s)) {
      r->status = std::move(s);
    } else if (n <= 2 && r->status.code == 200) {
      // The blank line that ends the answer's headers.
      curl_off_t length = -1;
      // Curl gives -1 when the length is unknown, so expect is called only for a positive length.
      if (curl_easy_getinfo(r->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
        r->target->expect(uint64_t(length));
    }
    return n;
  }
};

struct engine::impl {
  // Guards the four members that follow, which callers and the worker share.
  std::mutex lock;
  std::deque<running*> incoming;
  std::vector<uint64_t> cancels;
  uint64_t next_id = 1;
  bool stopping = false;

  // The worker's own, never touched elsewhere once it runs.
  CURLM* multi = nullptr;
  CURLSH* cookies = nullptr;
  std::map<uint64_t, running*> active;
  std::thread worker;

  impl() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    // Session cookies are shared by every request of the process and never
    // written to disk.
    cookies = curl_share_init();
    curl_share_setopt(cookies, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    // Started last, since run uses the multi handle at once.
    worker = std::thread([this] { run(); });
  }

  ~impl() {
    {
      std::lock_guard<std::mutex> hold(lock);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    // Only after the join may this thread touch the worker's map and handles. Transfers still
    // queued or active are then released without a call to finish.
    worker.join();
    for (running* r : incoming) delete r;
    for (auto& [id, r] : active) {
      curl_multi_remove_handle(multi, r->easy);
      delete r;
    }
    curl_multi_cleanup(multi);
    curl_share_cleanup(cookies);
  }

  // Detaches the handle from curl before it is destroyed. The lock is not held here, so finish may
  // itself call start or cancel without a deadlock on it.
  void end(running* r, outcome result) {
    curl_multi_remove_handle(multi, r->easy);
    active.erase(r->id);
    r->target->finish(result);
    delete r;
  }

  void end_with(running* r, CURLcode code) {
    outcome result;
    result.kind = failure_of(code);
    // Without the flag a failed body source would be reported as failure::other.
    if (code == CURLE_ABORTED_BY_CALLBACK && r->body_failed) result.kind = failure::body;
    if (code != CURLE_OK) result.text = r->error[0] ? r->error : curl_easy_strerror(code);
    // The status is filled in on failure too; its code stays 0 when no status line arrived.
    result.status = r->status.code;
    result.reason = r->status.reason;
    end(r, std::move(result));
  }

  void run() {
    for (;;) {
      std::deque<running*> adding;
      std::vector<uint64_t> ending;
      {
        std::lock_guard<std::mutex> hold(lock);
        if (stopping) return;
        // Swapping empties both queues in one short hold of the lock.
        adding.swap(incoming);
        ending.swap(cancels);
      }
      // New transfers are added before cancels are applied, so a request started and cancelled
      // within the same round is found in the map.
      for (running* r : adding) {
        active[r->id] = r;
        curl_multi_add_handle(multi, r->easy);
      }
      for (uint64_t id : ending) {
        auto at = active.find(id);
        // The transfer has already ended, so a late cancel does nothing.
        if (at == active.end()) continue;
        outcome result;
        result.kind = failure::cancelled;
        end(at->second, std::move(result));
      }
      int still = 0;
      curl_multi_perform(multi, &still);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        running* r = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        // The result is passed by value, because msg is no longer valid once end removes the
        // handle.
        if (r) end_with(r, msg->data.result);
      }
      // Sleeps until there is network activity, a wakeup or one second has passed. A wakeup sent
      // before this call is remembered, so a request queued since the swap does not wait out the
      // second.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  // Builds the record on the caller's thread, or returns null when a part is refused or curl gives
  // no handle; finish is not called then.
  running* prepare(const request& q, std::shared_ptr<transfer> t) {
    std::string url = build_url(q.secure, q.host, q.port, q.path);
    if (url.empty()) return nullptr;
    for (auto& [name, value] : q.headers)
      if (!is_token(name) || !is_header_value(value)) return nullptr;
    auto r = std::make_unique<running>();
    r->target = std::move(t);
    r->easy = curl_easy_init();
    if (!r->easy) return nullptr;
    CURL* e = r->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // This pointer leads run from a finished easy handle back to its record.
    curl_easy_setopt(e, CURLOPT_PRIVATE, r.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->error);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, max_redirects);
    // HTTP/1.1, whose status lines carry the reason phrase.
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_SHARE, cookies);
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, receive_block);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, q.accept_unknown_authority ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!q.authority_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, q.authority_file.c_str());
    if (!q.proxy.empty()) curl_easy_setopt(e, CURLOPT_PROXY, q.proxy.c_str());
    // The time-out bounds each wait for the connection, not the whole
    // transfer: a long download that keeps moving goes on.
    long seconds = std::max(1L, (long(q.timeout_ms) + 999) / 1000);
    // Zero would select curl's own default time-out, hence the minimum of 1.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(q.timeout_ms, 1)));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounded up to whole seconds: 1500 ms gives 2, and 0 gives 1. Together with the limit above,
    // a transfer that averages under one byte per second for that long times out.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &running::on_write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &running::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, r.get());
    if (q.method == verb::post) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(q.body_size));
      curl_easy_setopt(e, CURLOPT_READFUNCTION, &running::on_read);
      curl_easy_setopt(e, CURLOPT_READDATA, r.get());
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    // Only the caller's headers go out: the library's own Expect, Accept and
    // form Content-Type are dropped unless the caller sets them.
    bool has_expect = false, has_accept = false, has_type = false;
    for (auto& [name, value] : q.headers) {
      has_expect |= same_name(name, "Expect");
      has_accept |= same_name(name, "Accept");
      has_type |= same_name(name, "Content-Type");
      // "Name:" would remove the header; "Name;" sends it empty.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      r->headers = curl_slist_append(r->headers, line.c_str());
    }
    if (!has_expect) r->headers = curl_slist_append(r->headers, "Expect:");
    if (!has_accept) r->headers = curl_slist_append(r->headers, "Accept:");
    if (!has_type && q.method == verb::post) r->headers = curl_slist_append(r->headers, "Content-Type:");
    // Curl does not copy the list, so the record keeps it until its destructor.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->headers);
    // Ownership passes to start, then to the queue, and ends with the worker or the destructor of
    // impl.
    return r.release();
  }
};

engine& engine::shared() {
  static engine one;
  return one;
}

engine::engine() : impl_(std::make_unique<impl>()) {}
engine::~engine() = default;

uint64_t engine::start(const request& r, std::shared_ptr<transfer> t) {
  running* run = impl_->prepare(r, std::move(t));
  // Ids count from 1, which leaves 0 to mean refused.
  if (!run) return 0;
  uint64_t id;
  {
    std::lock_guard<std::mutex> hold(impl_->lock);
    // The id is copied out under the lock, because once it is released the worker may finish and
    // delete the record.
    id = run->id = impl_->next_id++;
    impl_->incoming.push_back(run);
  }
  curl_multi_wakeup(impl_->multi);
  return id;
}

// Only queues the wish and returns; the worker later calls finish with failure::cancelled, unless
// the transfer has ended by then.
void engine::cancel(uint64_t id) {
  {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->cancels.push_back(id);
  }
  curl_multi_wakeup(impl_->multi);
}

}  // namespace http
