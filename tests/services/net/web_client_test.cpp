// The web request engine against servers of the test on 127.0.0.1: bodies
// and their chunk events, posts with their byte counts, statuses, failures
// with their codes and texts, cancelling, and the parts and headers that
// are refused before anything is sent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>

#include "services/net/web_client.h"
#include "tests/file_size_limit.h"
#include "tests/host/host_fixture.h"
#include "tests/scratch_folder.h"
#include "tests/services/net/web_server.h"

namespace qv_web_test {
namespace {

struct event {
  web_event kind;
  int32_t a, b;
  bool operator==(const event&) const = default;
};

std::ostream& operator<<(std::ostream& os, const event& e) {
  return os << web_event_name(int32_t(e.kind)) << "(" << e.a << "," << e.b << ")";
}

// Keeps the events; the test waits for the last one of a request.
class recording_sink final : public web_event_sink {
 public:
  // Called on the worker when an event arrives, before it is kept.
  std::function<void(const event&)> on_event;

  void post(web_event kind, int32_t a, int32_t b) override {
    event e{kind, a, b};
    if (on_event) on_event(e);
    std::lock_guard<std::mutex> hold(lock_);
    events_.push_back(e);
    changed_.notify_all();
  }
  // The events up to the request's end (at most a few seconds' wait).
  std::vector<event> wait_end() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait_for(hold, std::chrono::seconds(10), [this] {
      return !events_.empty() && (events_.back().kind == web_event::received ||
                                  events_.back().kind == web_event::error || events_.back().kind == web_event::cancel);
    });
    return events_;
  }
  std::vector<event> events() {
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<event> events_;
};

web_identity test_identity() { return {"PK", "DID", "AID", "Linux"}; }

class WebClientTest : public ::testing::Test {
 protected:
  WebClientTest() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(name);
  }
  void open(WebClient& c, const web_server& s) { c.open("127.0.0.1", s.port(), false, ""); }
  std::string response(const WebClient& c) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(c.response(bytes));
    return std::string(bytes.begin(), bytes.end());
  }

  WebClient client{"localhost", test_identity()};
  std::shared_ptr<recording_sink> sink = std::make_shared<recording_sink>();
};

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char('a' + i % 26);
  return s;
}

TEST_F(WebClientTest, SizedAndChunkedBodiesArriveInChunksOf4096) {
  const std::string body = pattern(10000);
  for (bool chunked : {false, true}) {
    SCOPED_TRACE(chunked ? "chunked" : "sized");
    web_server server([&](const received_request&, connection& c) {
      c.send(chunked ? chunked_reply({body.substr(0, 3000), body.substr(3000)}) : reply(200, "OK", body));
    });
    WebClient c("localhost", test_identity());
    auto events = std::make_shared<recording_sink>();
    open(c, server);
    c.getData("/file", "", events);
    std::vector<event> got = events->wait_end();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), (event{web_event::received, 0, 0}));
    // However the bytes come off the connection, no event covers more
    // than 4096 of them, and the counts add up to the body.
    int32_t last = 0;
    for (size_t i = 0; i + 1 < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, web_event::receiving);
      EXPECT_LE(got[i].a - last, 4096);
      EXPECT_EQ(got[i].b, 0);
      last = got[i].a;
    }
    EXPECT_EQ(last, 10000);
    EXPECT_EQ(c.state(), WebClient::finished);
    EXPECT_EQ(c.receivingBytes(), 10000);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(c.response(bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), body);
  }
}

// Before its first request a client has no error to tell.
TEST_F(WebClientTest, ANewClientHasNoError) {
  EXPECT_EQ(client.errorCode(), 0);
  EXPECT_EQ(client.errorMessage(), "");
}

TEST_F(WebClientTest, EmptyBodyEndsWithReceivedAloneAndAnEmptyResponse) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", "")); });
  open(client, server);
  client.getData("/", "", sink);
  EXPECT_EQ(sink->wait_end(), (std::vector<event>{{web_event::received, 0, 0}}));
  EXPECT_EQ(response(client), "");
}

TEST_F(WebClientTest, StatusOtherThan200IsAnErrorWithTheServersText) {
  web_server server([](const received_request&, connection& c) { c.send(reply(404, "Not Found", "nope")); });
  open(client, server);
  client.getData("/missing", "", sink);
  EXPECT_EQ(sink->wait_end().back(), (event{web_event::error, 0, 0}));
  EXPECT_EQ(client.state(), WebClient::failed);
  EXPECT_EQ(client.errorCode(), 404);
  EXPECT_EQ(client.errorMessage(), "Status Code: 404, Status Text: Not Found");
}

TEST_F(WebClientTest, RedirectIsFollowedToTheAnswer) {
  web_server server([](const received_request& r, connection& c) {
    if (r.path == "/old") c.send(reply(302, "Found", "", "Location: /new\r\n"));
    else c.send(reply(200, "OK", "moved here"));
  });
  open(client, server);
  client.getData("/old", "", sink);
  EXPECT_EQ(sink->wait_end().back().kind, web_event::received);
  EXPECT_EQ(response(client), "moved here");
}

TEST_F(WebClientTest, PostsCountTheirChunksAcrossRequestsWithTheBodyAsTotal) {
  const std::string body = pattern(10000);
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", "thanks")); });
  open(client, server);
  client.postData("/upload", std::vector<uint8_t>(body.begin(), body.end()), "", sink);
  std::vector<event> expected = {{web_event::sending, 4096, 10000},
                                 {web_event::sending, 8192, 10000},
                                 {web_event::sending, 10000, 10000},
                                 {web_event::receiving, 6, 10000},
                                 {web_event::received, 0, 0}};
  EXPECT_EQ(sink->wait_end(), expected);
  auto second = std::make_shared<recording_sink>();
  open(client, server);
  client.postData("/upload", std::vector<uint8_t>(body.begin(), body.end()), "", second);
  std::vector<event> got = second->wait_end();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], (event{web_event::sending, 14096, 10000}));
  EXPECT_EQ(got[2], (event{web_event::sending, 20000, 10000}));
  EXPECT_EQ(client.sendingBytes(), 20000);
  std::vector<received_request> seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, body);
  EXPECT_NE(seen[0].head.find("Content-Length: 10000\r\n"), std::string::npos);
}

// The state a request is in when each of its progress events is posted:
// writing the body while it sends, storing the response while it receives.
TEST_F(WebClientTest, ProgressEventsArePostedInTheStateOfTheirStep) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", pattern(5000))); });
  open(client, server);
  std::vector<std::pair<web_event, int32_t>> states;
  sink->on_event = [&](const event& e) { states.emplace_back(e.kind, client.state()); };
  std::string body = pattern(5000);
  client.postData("/upload", std::vector<uint8_t>(body.begin(), body.end()), "", sink);
  sink->wait_end();
  ASSERT_GE(states.size(), 4u);
  for (const auto& [kind, state] : states) {
    if (kind == web_event::sending) EXPECT_EQ(state, WebClient::body_write);
    if (kind == web_event::receiving) EXPECT_EQ(state, WebClient::response_store);
    if (kind == web_event::received) EXPECT_EQ(state, WebClient::finished);
  }
}

TEST_F(WebClientTest, DefaultHeadersGoOutInOrderAndNothingOfTheLibrarysOwn) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", "")); });
  open(client, server);
  EXPECT_TRUE(client.addHeader("User-Agent", "Changed"));
  EXPECT_TRUE(client.addHeader("X-Empty", ""));
  client.postData("/", {'x'}, "", sink);
  sink->wait_end();
  std::vector<std::string> lines = server.requests().at(0).header_lines();
  std::vector<std::string> ours;
  for (const std::string& l : lines)
    if (l.rfind("Host:", 0) != 0 && l.rfind("Content-Length:", 0) != 0) ours.push_back(l);
  EXPECT_EQ(ours, (std::vector<std::string>{"User-Agent: Changed", "x-quorvin-pk: PK", "x-quorvin-did: DID",
                                            "x-quorvin-aid: AID", "x-quorvin-os: Linux", "X-Empty:"}));
}

TEST_F(WebClientTest, HeadersThatCouldSplitTheRequestAreRefused) {
  struct refused {
    const char* name;
    std::string value;
  };
  const refused cases[] = {{"X-A\r\nX-B", "v"}, {"Bad Name", "v"}, {"", "v"}, {"X-A", "a\r\nX-B: b"},
                           {"X-A", "a\nb"},    {"X-A", std::string("a\0b", 3)}};
  for (const refused& r : cases) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(client.addHeader(r.name, r.value));
  }
  EXPECT_EQ(client.headers().size(), 5u);
  client.setDefaultHeaders();
  EXPECT_EQ(client.headers().front(), (std::pair<std::string, std::string>{"User-Agent", "Quorvin.WebClient"}));
}

// Going back to the default headers drops what the app added or changed.
TEST_F(WebClientTest, DefaultHeadersReplaceTheAppsOwn) {
  auto defaults = client.headers();
  EXPECT_TRUE(client.addHeader("X-Custom", "1"));
  EXPECT_TRUE(client.addHeader("User-Agent", "Changed"));
  client.setDefaultHeaders();
  EXPECT_EQ(client.headers(), defaults);
}

TEST_F(WebClientTest, RequestsFailAtTheConnectionUnlessOpenedForEach) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", "x")); });
  client.getData("/", "", sink);
  EXPECT_EQ(client.state(), WebClient::failed);
  EXPECT_EQ(client.errorCode(), 6);
  EXPECT_EQ(client.errorMessage(), "InternetConnect (net error #6) : The handle is invalid.");
  open(client, server);
  client.getData("/", "", sink);
  EXPECT_EQ(sink->wait_end().size(), 2u);
  client.getData("/", "", sink);
  EXPECT_EQ(client.errorCode(), 6);
  // The failures made while the request was being made posted nothing.
  EXPECT_EQ(sink->events().size(), 2u);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(WebClientTest, PartsThatWouldChangeTheUrlAreRefusedBeforeConnecting) {
  struct parts {
    const char* host;
    const char* path;
    const char* label;
  };
  const parts cases[] = {{"a.example/x?@b", "/", "InternetConnect"},
                         {"evil@127.0.0.1", "/", "InternetConnect"},
                         {"127.0.0.1", "/a\r\nX-Injected: 1", "HttpOpenRequest"},
                         {"127.0.0.1", "/a\tb", "HttpOpenRequest"}};
  for (const parts& p : cases) {
    SCOPED_TRACE(p.host + std::string(p.path));
    client.open(p.host, 80, false, "");
    client.getData(p.path, "", sink);
    EXPECT_EQ(client.state(), WebClient::failed);
    EXPECT_EQ(client.errorCode(), 12005);
    EXPECT_EQ(client.errorMessage(), std::string(p.label) + " (net error #12005) : The URL is invalid");
  }
  EXPECT_TRUE(sink->events().empty());
}

// Ports 1 to 65535 are tried (nothing listens on these here, so the
// request ends in its network error); 0, -1 and 65536 are refused before any
// request is made.
TEST_F(WebClientTest, PortsFromOneTo65535AreTriedAndOthersRefused) {
  struct port_case {
    int port;
    bool tried;
  };
  for (port_case c : {port_case{0, false}, {1, true}, {65535, true}, {65536, false}, {-1, false}}) {
    SCOPED_TRACE(c.port);
    auto ends = std::make_shared<recording_sink>();
    client.open("127.0.0.1", c.port, false, "");
    EXPECT_EQ(client.getData("/", "", ends), c.tried);
    if (c.tried) {
      EXPECT_EQ(ends->wait_end().back().kind, web_event::error);
    }
    EXPECT_EQ(client.errorCode() == 12005, !c.tried) << client.errorMessage();
  }
}

TEST_F(WebClientTest, RefusedConnectionEndsWithItsNetworkError) {
  int port;
  { web_server gone([](const received_request&, connection&) {}); port = gone.port(); }
  client.open("127.0.0.1", port, false, "");
  client.getData("/", "", sink);
  EXPECT_EQ(sink->wait_end(), (std::vector<event>{{web_event::error, 0, 0}}));
  EXPECT_EQ(client.errorCode(), 12029);
  EXPECT_EQ(client.errorMessage(), "Error (net error #12029) : A connection with the server could not be established");
}

// A time-out at or below the engine's floor (a millisecond to connect, a
// second without bytes) is that floor: never no limit, never a failure
// before the server had its chance.
TEST_F(WebClientTest, SilentServerTimesOutEvenWithATimeOutAtOrBelowTheFloor) {
  web_server server([](const received_request&, connection& c) { c.stall(); });
  for (int timeout : {1000, 1, 0, -5}) {
    SCOPED_TRACE(timeout);
    WebClient c{"localhost", test_identity()};
    auto events = std::make_shared<recording_sink>();
    open(c, server);
    c.setTimeout(timeout);
    c.getData("/", "", events);
    EXPECT_EQ(events->wait_end(), (std::vector<event>{{web_event::error, 0, 0}}));
    EXPECT_EQ(c.errorCode(), 12002);
    EXPECT_EQ(c.errorMessage(), "Error (net error #12002) : The operation timed out");
  }
}

// The time-out bounds each wait for bytes, not the whole transfer: a body
// that keeps coming, a part well within each time-out, outlasts it.
TEST_F(WebClientTest, ABodyThatKeepsComingOutlastsTheTimeOut) {
  web_server server([](const received_request&, connection& c) {
    const std::string body = "a slow body.";
    c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n");
    for (char part : body) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      c.send(std::string(1, part));
    }
  });
  open(client, server);
  client.setTimeout(2000);
  client.getData("/", "", sink);
  EXPECT_EQ(sink->wait_end().back().kind, web_event::received);
  EXPECT_EQ(client.errorCode(), 0);
  EXPECT_EQ(response(client), "a slow body.");
}

TEST_F(WebClientTest, CancelDuringADownloadEndsWithCancelAlone) {
  web_server server([](const received_request&, connection& c) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + pattern(5000));
    c.stall();
  });
  open(client, server);
  std::atomic<bool> first{false};
  sink->on_event = [&](const event& e) {
    if (e.kind == web_event::receiving) first = true;
  };
  client.getData("/", "", sink);
  while (!first) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  client.cancel();
  EXPECT_EQ(client.state(), WebClient::cancelled);
  std::vector<event> got = sink->wait_end();
  EXPECT_EQ(got.back().kind, web_event::cancel);
  for (const event& e : got) {
    EXPECT_NE(e.kind, web_event::received);
    EXPECT_NE(e.kind, web_event::error);
  }
  EXPECT_EQ(client.state(), WebClient::cancelled);
  EXPECT_FALSE(client.isRunning());
  // Cancelling again, or with nothing running, does nothing.
  client.cancel();
  EXPECT_EQ(sink->events().size(), got.size());
}

TEST_F(WebClientTest, CancelAfterTheEndDoesNothing) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", "x")); });
  open(client, server);
  client.getData("/", "", sink);
  sink->wait_end();
  client.cancel();
  EXPECT_EQ(client.state(), WebClient::finished);
  EXPECT_EQ(sink->events().size(), 2u);
}

TEST_F(WebClientTest, FilesTakeTheResponseAndGiveThePostBody) {
  qvtest::scratch_folder folder;
  folder.write("in.bin", pattern(5000));
  web_server server([](const received_request& r, connection& c) { c.send(reply(200, "OK", "echo:" + r.body)); });
  // A response in memory first, so the file's request visibly drops it.
  open(client, server);
  client.getData("/", "", sink);
  sink->wait_end();
  auto second = std::make_shared<recording_sink>();
  open(client, server);
  client.postFile("/", folder.file("in.bin"), folder.file("out.bin"), second);
  EXPECT_EQ(second->wait_end().back().kind, web_event::received);
  EXPECT_EQ(folder.read("out.bin"), "echo:" + pattern(5000));
  std::vector<uint8_t> none;
  EXPECT_FALSE(client.response(none));
  EXPECT_EQ(second->events().front(), (event{web_event::sending, 4096, 5000}));
}

// The smallest file is a body too: an empty file posts an empty body.
TEST_F(WebClientTest, AnEmptyFilePostsAnEmptyBody) {
  qvtest::scratch_folder folder;
  folder.write("empty.bin", "");
  web_server server([](const received_request& r, connection& c) { c.send(reply(200, "OK", "got " + r.body)); });
  open(client, server);
  EXPECT_TRUE(client.postFile("/", folder.file("empty.bin"), "", sink));
  EXPECT_EQ(sink->wait_end().back().kind, web_event::received);
  EXPECT_EQ(response(client), "got ");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests()[0].head.find("Content-Length: 0\r\n"), std::string::npos);
}

// The size announced is the file's when the post starts. A file cut short
// while it is sent fails the request at once (the server would wait for
// the missing bytes until one side times out); a file that grows sends the
// announced bytes and no more.
TEST_F(WebClientTest, AnInputFileThatChangesWhileSentKeepsItsAnnouncedSize) {
  qvtest::scratch_folder folder;
  web_server server([](const received_request& r, connection& c) { c.send(reply(200, "OK", "got " + r.body)); });
  struct change {
    const char* name;
    size_t new_size;  // after the first chunk was read
    web_event end;
    int32_t last_sent;
  };
  const change cases[] = {{"cut to the first chunk", 4096, web_event::error, 4096},
                          {"cut within the second chunk", 6000, web_event::error, 6000},
                          {"grown", 12000, web_event::received, 10000}};
  for (const change& k : cases) {
    SCOPED_TRACE(k.name);
    folder.write("in.bin", pattern(10000));
    auto ends = std::make_shared<recording_sink>();
    ends->on_event = [&](const event& e) {
      if (e.kind == web_event::sending && e.a == 4096) {
        if (k.new_size > 10000) folder.write("in.bin", pattern(k.new_size));
        else ASSERT_EQ(::truncate(folder.file("in.bin").c_str(), off_t(k.new_size)), 0);
      }
    };
    WebClient c("localhost", test_identity());
    c.setTimeout(5000);
    open(c, server);
    // Each case posts to a path of its own: a server worker still reading a
    // request cut short may record it after the next one.
    std::string path = "/case" + std::to_string(&k - cases);
    ASSERT_TRUE(c.postFile(path, folder.file("in.bin"), "", ends));
    std::vector<event> got = ends->wait_end();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().kind, k.end);
    event sent{};
    for (const event& e : got)
      if (e.kind == web_event::sending) sent = e;
    EXPECT_EQ(sent, (event{web_event::sending, k.last_sent, 10000}));
    if (k.end == web_event::error) {
      EXPECT_EQ(c.state(), WebClient::failed);
      EXPECT_EQ(c.errorCode(), ENODATA);
      EXPECT_EQ(c.errorMessage(), "Error (net error #61) : No data available");
    } else {
      std::vector<received_request> got_requests = server.requests();
      auto posted = std::find_if(got_requests.begin(), got_requests.end(),
                                 [&](const received_request& r) { return r.path == path; });
      ASSERT_NE(posted, got_requests.end());
      EXPECT_EQ(posted->body.size(), 10000u);
      EXPECT_TRUE(posted->body == pattern(10000));
    }
  }
}

TEST_F(WebClientTest, MissingInputFileAndUncreatableOutputFailBeforeSending) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", "")); });
  qvtest::scratch_folder folder;
  open(client, server);
  client.postFile("/", folder.file("missing.bin"), "", sink);
  EXPECT_EQ(client.state(), WebClient::failed);
  EXPECT_EQ(client.errorCode(), ENOENT);
  EXPECT_EQ(client.errorMessage(), "Error creating output file (system error #2) : No such file or directory");
  // The input file is not made as a side effect.
  EXPECT_FALSE(folder.exists("missing.bin"));
  client.getData("/", folder.file("no/such/folder.bin"), sink);
  EXPECT_EQ(client.errorCode(), ENOENT);
  EXPECT_TRUE(sink->events().empty());
  EXPECT_TRUE(server.requests().empty());
}

// A response file that the disk cannot hold ends the request in an error,
// never in received: whether a write fails while the body arrives or the
// whole body waited in the file's buffer until the file was closed.
TEST_F(WebClientTest, AResponseFileOntoAFullDiskEndsInAnError) {
  qvtest::scratch_folder folder;
  const struct {
    const char* fails;
    size_t body;
  } cases[] = {{"as the file is closed", 100}, {"while the body arrives", 100000}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.fails);
    const std::string body = pattern(k.body);
    web_server server([&](const received_request&, connection& c) { c.send(reply(200, "OK", body)); });
    WebClient c("localhost", test_identity());
    auto ends = std::make_shared<recording_sink>();
    open(c, server);
    std::vector<event> got;
    {
      qvtest::file_size_limit disk(50);
      ASSERT_TRUE(c.getData("/", folder.file("out.bin"), ends));
      got = ends->wait_end();
    }
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().kind, web_event::error);
    EXPECT_EQ(c.state(), WebClient::failed);
    EXPECT_EQ(c.errorCode(), EFBIG);
    EXPECT_EQ(c.errorMessage(), "Error (net error #27) : File too large");
  }
}

// A FIFO with no writer would hold the thread that posts it for ever; a
// folder has no content to send.
TEST_F(WebClientTest, InputThatIsNoRegularFileIsRefused) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", "")); });
  qvtest::scratch_folder folder;
  ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(folder.file("sub").c_str(), 0700), 0);
  for (const char* name : {"pipe", "sub"}) {
    open(client, server);
    EXPECT_FALSE(client.postFile("/", folder.file(name), "", sink)) << name;
    EXPECT_EQ(client.state(), WebClient::failed) << name;
    EXPECT_EQ(client.errorCode(), EINVAL) << name;
  }
  EXPECT_TRUE(sink->events().empty());
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace qv_web_test
