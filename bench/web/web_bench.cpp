// Times a 100 MB download from a server on 127.0.0.1 through the web client,
// into memory and into a file, next to the curl tool fetching the same URL
// in the same run, and prints each rate and the ratio (ours / curl).
//   qv_web_bench [FOLDER]      (default: the system's temporary folder)
// Each side runs twice and keeps its better time.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "bench/best_time.h"
#include "platform/process.h"
#include "services/net/web_client.h"
#include "tests/services/net/web_server.h"

namespace {

using qv_bench::best_seconds;

constexpr size_t body_bytes = 100u << 20;

// Counts the progress events as a script's queue would receive them and
// wakes the bench at the end.
class counting_sink final : public web_event_sink {
 public:
  void post(web_event e, int32_t, int32_t) override {
    std::lock_guard<std::mutex> hold(lock_);
    ++events_;
    if (e == web_event::received || e == web_event::error || e == web_event::cancel) {
      ended_ = true;
      done_.notify_all();
    }
  }
  void wait() {
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return ended_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable done_;
  bool ended_ = false;
  long events_ = 0;
};

void download(int port, const std::string& output) {
  WebClient client("localhost", web_identity{});
  client.open("127.0.0.1", port, false, "");
  auto sink = std::make_shared<counting_sink>();
  client.getData("/big", output, sink);
  sink->wait();
  if (client.state() != WebClient::finished) std::fprintf(stderr, "download failed: %s\n", client.errorMessage().c_str());
}

void curl_tool(const std::string& url, const std::string& output) {
  if (!runAndWait("curl", {"-s", "-o", output, url}, "")) std::fprintf(stderr, "could not run curl\n");
}

void report(const char* what, double ours, double theirs) {
  double mb = double(body_bytes) / (1 << 20);
  std::printf("%-20s %8.1f MB/s   curl %8.1f MB/s   ratio %5.2f\n", what, mb / ours, mb / theirs, ours / theirs);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path();
  const std::string body(body_bytes, 'q');
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  qv_web_test::web_server server([&](const qv_web_test::received_request&, qv_web_test::connection& c) {
    c.send(head);
    c.send(body);
  });
  std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/big";
  std::string ours_file = (folder / "qv_web_bench.out").string();
  std::string curl_file = (folder / "qv_web_bench.curl").string();
  report("to memory", best_seconds([&] { download(server.port(), ""); }),
         best_seconds([&] { curl_tool(url, "/dev/null"); }));
  report("to a file", best_seconds([&] { download(server.port(), ours_file); }),
         best_seconds([&] { curl_tool(url, curl_file); }));
  std::filesystem::remove(ours_file);
  std::filesystem::remove(curl_file);
  return 0;
}
