// The script class WebClient as scripts see it, in an application that uses
// "net": handlers looked up on the object and run by the host's loop,
// cancelling from inside a handler, properties and argument errors.
#include <chrono>
#include <future>
#include <thread>

#include "core/codepage.h"
#include "engine/vm.h"
#include "host/pending_call.h"
#include "host/script_errors.h"
#include "services/net/web_client.h"
#include "services/net/web_client_binding.h"
#include "services/service_groups.h"
#include "tests/host/script_app.h"
#include "tests/services/net/web_server.h"
#include "tests/scratch_folder.h"

namespace qv_web_test {
namespace {

class WebClientScriptTest : public ::testing::Test, protected qv_host_test::script_app {
 protected:
  WebClientScriptTest()
      : script_app({.uses = "net"}, [](const qvtest::scratch_folder&) {
          for (const char* name : {"http_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(name);
          installNetModule();
        }) {}
  // The first line a caught error printed (its stack follows).
  std::string caught(const std::u16string& code) {
    std::string text = run(u"try { " + code + u" } catch (e) { = e; }");
    return text.substr(0, text.find('\n'));
  }
  // Passes of the host's loop until the script sets `done` (a few seconds
  // at most).
  void loop_until_done() {
    for (int i = 0; i < 500; ++i) {
      session->host->processEvents();
      if (run(u"= done;") == "true") return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the request did not end";
  }
  std::u16string port_of(const web_server& s) {
    std::string p = std::to_string(s.port());
    return std::u16string(p.begin(), p.end());
  }
};

constexpr char16_t handlers[] =
    u"var log = \"\"; var done = false; var c = new WebClient();"
    u"c.onReceiving = function(s, n, t) { log += \"r\" + n + \",\" + t + \";\"; };"
    u"c.onReceived = function(s) { log += \"ok \" + (s == c) + \" \" + s.state + \" \" + (typeof s.data); done = true; };"
    u"c.onError = function(s) { log += \"error \" + s.errorCode + \" \" + s.errorMessage; done = true; };"
    u"c.onCancel = function(s) { log += \"cancel \" + s.state; done = true; };";

TEST_F(WebClientScriptTest, HandlersRunInTheLoopWithTheClientAndCounts) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", std::string(5000, 'x'))); });
  EXPECT_EQ(run(handlers + (u"c.open(\"127.0.0.1\", " + port_of(server) + u"); c.getData(\"/x\"); = c.state;")), "0");
  loop_until_done();
  EXPECT_EQ(run(u"= log;"), "r4096,0;r5000,0;ok true 7 Bytes");
  EXPECT_EQ(run(u"= c.receivingBytes + \" \" + c.sendingBytes;"), "5000 0");
}

// A post's progress handlers get the bytes so far and the body's size.
TEST_F(WebClientScriptTest, PostHandlersGetTheCountAndTheTotal) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", "ok")); });
  run(handlers + (u"c.onSending = function(s, n, t) { log += \"s\" + n + \",\" + t + \";\"; };"
                  u"c.open(\"127.0.0.1\", " + port_of(server) + u"); c.postData(\"/p\", new Bytes(5000));"));
  loop_until_done();
  EXPECT_EQ(run(u"= log;"), "s4096,5000;s5000,5000;r2,5000;ok true 7 Bytes");
}

// A progress handler gets the client and two numbers, an ending handler
// the client alone: nothing more.
TEST_F(WebClientScriptTest, HandlersGetNoMoreArgumentsThanTheirOwn) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", "ok")); });
  run(u"var log = \"\"; var done = false; var c = new WebClient();"
      u"c.onSending = function(s, n, t, more..) { log += \"s\" + more.length; };"
      u"c.onReceiving = function(s, n, t, more..) { log += \"r\" + more.length; };"
      u"c.onReceived = function(s, more..) { log += \"ok\" + more.length; done = true; };"
      u"c.open(\"127.0.0.1\", " + port_of(server) + u"); c.postData(\"/p\", \"x\");");
  loop_until_done();
  EXPECT_EQ(run(u"= log;"), "s0r0ok0");
}

TEST_F(WebClientScriptTest, LoopWithoutAWindowWaitsForARunningRequest) {
  web_server server([](const received_request&, connection& c) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c.send(reply(200, "OK", "late"));
  });
  run(handlers + (u"c.open(\"127.0.0.1\", " + port_of(server) + u"); c.getData(\"/\");"));
  session->host->runHeadless();
  EXPECT_EQ(run(u"= log;"), "r4,0;ok true 7 Bytes");
  EXPECT_EQ(PendingCall::openPromises(), 0);
}

TEST_F(WebClientScriptTest, StatusErrorReachesOnError) {
  web_server server([](const received_request&, connection& c) { c.send(reply(500, "Server Error", "")); });
  run(handlers + (u"c.open(\"127.0.0.1\", " + port_of(server) + u"); c.getData(\"/\");"));
  loop_until_done();
  EXPECT_EQ(run(u"= log;"), "error 500 Status Code: 500, Status Text: Server Error");
}

TEST_F(WebClientScriptTest, CancelInsideAProgressHandlerEndsWithOnCancel) {
  web_server server([](const received_request&, connection& c) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(4096, 'y'));
    c.stall();
  });
  run(handlers + (u"c.onReceiving = function(s, n, t) { log += \"r\" + n + \";\"; s.cancel(); };"
                  u"c.open(\"127.0.0.1\", " + port_of(server) + u"); c.getData(\"/\");"));
  loop_until_done();
  EXPECT_EQ(run(u"= log;"), "r4096;cancel 100");
}

// A request holds a link on its client from its start to its last event,
// whichever event that is, and a start refused holds none: a client that
// ran many requests holds no more links than one that ran none.
TEST_F(WebClientScriptTest, AClientHoldsALinkOnlyWhileARequestRuns) {
  web_server server([](const received_request& r, connection& c) {
    if (r.path == "/fail") {
      c.send(reply(500, "Server Error", ""));
    } else if (r.path == "/stall") {
      c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(4096, 'y'));
      c.stall();
    } else {
      c.send(reply(200, "OK", "x"));
    }
  });
  run(handlers + std::u16string(u"var stall = false; c.onReceiving = function(s) { if (stall) s.cancel(); };"));
  std::u16string open = u"c.open(\"127.0.0.1\", " + port_of(server) + u");";
  auto links = [&] { return webClientLinkCount(qv_host_test::global(*vm, "c").bits); };
  EXPECT_EQ(links(), 0u);
  struct ending {
    const char16_t* start;
    const char* log;
  };
  for (const ending& e : {ending{u"c.getData(\"/ok\");", "ok true 7 Bytes"},
                          ending{u"c.getData(\"/fail\");", "error 500 Status Code: 500, Status Text: Server Error"},
                          ending{u"stall = true; c.getData(\"/stall\");", "cancel 100"}}) {
    run(u"log = \"\"; done = false; stall = false;" + open + e.start);
    EXPECT_EQ(links(), 1u) << e.log;
    loop_until_done();
    EXPECT_EQ(run(u"= log;"), e.log);
    EXPECT_EQ(links(), 0u) << e.log;
  }
  // Not opened again: the start is refused at once.
  run(u"c.getData(\"/ok\");");
  EXPECT_EQ(run(u"= c.state;"), "-1");
  EXPECT_EQ(links(), 0u);
}

// The fourth argument of open is the proxy the request goes through: the
// server of the test plays it and sees the whole URL of a host that does
// not exist.
TEST_F(WebClientScriptTest, OpenSendsTheRequestThroughItsProxy) {
  web_server proxy([](const received_request&, connection& c) { c.send(reply(200, "OK", "via proxy")); });
  run(handlers + (u"c.open(\"origin.invalid\", 8080, false, \"127.0.0.1:" + port_of(proxy) + u"\"); c.getData(\"/x?y\");"));
  loop_until_done();
  EXPECT_EQ(run(u"= log;"), "r9,0;ok true 7 Bytes");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].path, "http://origin.invalid:8080/x?y");
}

TEST_F(WebClientScriptTest, PostDataSendsStringsAsUtf8AndRefusesOtherTypes) {
  web_server server([](const received_request& r, connection& c) { c.send(reply(200, "OK", r.body)); });
  std::u16string open = u"c.open(\"127.0.0.1\", " + port_of(server) + u");";
  run(handlers + open + u"c.postData(\"/p\", \"h\u00e9llo\");");
  loop_until_done();
  EXPECT_EQ(server.requests().at(0).body, "h\xc3\xa9llo");
  EXPECT_EQ(caught(u"c.postData(\"/p\", 5);"), "Error: Trying to post unsupported type!");
}

TEST_F(WebClientScriptTest, PropertiesAndTheirDefaults) {
  EXPECT_EQ(run(u"var c = new WebClient(); = c.host + \" \" + c.port + \" \" + c.secure + \" \" + c.timeout + \" \" + c.data;"),
            "localhost 80 false 120000 undefined");
  struct assignment {
    const char16_t* value;
    const char* stored;
  };
  for (const assignment& a : {assignment{u"500", "500"}, {u"\"x\"", "120000"}, {u"1.5", "120000"}}) {
    SCOPED_TRACE(a.stored);
    EXPECT_EQ(run(std::u16string(u"c.timeout = ") + a.value + u"; = c.timeout;"), a.stored);
  }
  EXPECT_EQ(run(u"c.open(\"example.test\", 8080, true); = c.host + \" \" + c.port + \" \" + c.secure;"),
            "example.test 8080 true");
  EXPECT_EQ(run(u"= c.addHeader(\"X-A\", \"1\") == c && c.removeAllHeaders() == c;"), "true");
}

TEST_F(WebClientScriptTest, ArgumentErrorsAndRefusalsStartNothing) {
  struct refusal {
    const char16_t* code;
    const char* error;
  };
  const refusal cases[] = {
      {u"c.open();", "parameter 0, expecting string"},
      {u"c.getData(5);", "parameter 0, expecting string"},
      {u"c.addHeader(\"X A\", \"v\");", "Header name is not a token!"},
      {u"c.addHeader(\"X-A\", \"v\\r\\nX-B: w\");", "Header value holds CR, LF or NUL!"},
  };
  run(u"var c = new WebClient();");
  for (const refusal& r : cases) {
    SCOPED_TRACE(r.error);
    EXPECT_EQ(caught(r.code), std::string("Error: ") + r.error);
  }
  std::string missing = caught(u"c.postFile(\"/\", \"data://nothing.bin\");");
  EXPECT_EQ(missing.rfind("Error: Error loading file! File '", 0), 0u) << missing;
  EXPECT_NE(missing.find("nothing.bin' not found!"), std::string::npos);
  EXPECT_EQ(run(u"= c.state;"), "0");
}

// The constructor run again on a client gives it a new native client; the
// last event of the old one's request, already queued, is still handled but
// ends nothing of the new client's request.
TEST_F(WebClientScriptTest, ConstructorRunAgainKeepsTheNewRequestApartFromTheOld) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", "x")); });
  std::u16string open = u"c.open(\"127.0.0.1\", " + port_of(server) + u");";
  run(u"var oks = 0, done = false; var c = new WebClient();"
      u"c.onReceived = function(s) { oks += 1; done = oks == 2; };" + open + u"c.getData(\"/a\");");
  // Both events of the first request wait in the host's queue.
  for (int i = 0; i < 500 && session->host->pendingCallCount() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(session->host->pendingCallCount(), 2u);
  run(u"WebClient[#this].call(c);" + open + u"c.getData(\"/b\");");
  loop_until_done();
  EXPECT_EQ(run(u"= oks;"), "2");
  EXPECT_EQ(server.requests().size(), 2u);
}

// Holds the transfer engine's one worker inside the first event of a
// request of its own until let go, so no other request moves meanwhile.
class worker_hold {
 public:
  explicit worker_hold(int port) {
    client_.open("127.0.0.1", port, false, "");
    client_.getData("/hold", "", gate_);
    gate_->entered.get_future().wait();
  }
  ~worker_hold() { gate_->leave.set_value(); }

 private:
  // Lives as long as the request holds it.
  struct gate final : web_event_sink {
    std::atomic<bool> first{true};
    std::promise<void> entered, leave;
    std::shared_future<void> left = leave.get_future().share();
    void post(web_event, int32_t, int32_t) override {
      if (!first.exchange(false)) return;
      entered.set_value();
      left.wait();
    }
  };
  std::shared_ptr<gate> gate_ = std::make_shared<gate>();
  WebClient client_{"localhost", {}};
};

size_t pinned_count(nlv::VM& vm) {
  size_t n = 0;
  for (nolvek_pvalue* p = vm.pinned_ring.next; p != &vm.pinned_ring; p = p->next) ++n;
  return n;
}

// A client given a new native client while its request runs lets go of
// everything that request pinned there and then, on the window thread: the
// worker, which may still hold the request, never touches the VM for it.
TEST_F(WebClientScriptTest, ANativeClientReplacedMidRequestUnpinsAtOnce) {
  web_server server([](const received_request& r, connection& c) {
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(r.path == "/hold" ? 10 : 1000, 'x'));
    c.stall();
  });
  run(handlers);
  size_t before = pinned_count(*vm);
  {
    worker_hold hold(server.port());
    run(u"c.open(\"127.0.0.1\", " + port_of(server) + u"); c.getData(\"/\");");
    EXPECT_EQ(pinned_count(*vm), before + 2);
    run(u"WebClient[#this].call(c);");
    EXPECT_EQ(pinned_count(*vm), before);
  }
  EXPECT_EQ(run(u"= log;"), "");
}

TEST_F(WebClientScriptTest, PostToAFileOutsideDataIsWarnedAbout) {
  web_server server([](const received_request&, connection& c) { c.send(reply(200, "OK", "saved")); });
  std::u16string out = tool::wide_of(folder.file("out.txt")).c_str();
  run(handlers + (u"c.open(\"127.0.0.1\", " + port_of(server) + u"); c.postData(\"/\", \"x\", \"" + out + u"\");"));
  loop_until_done();
  EXPECT_EQ(folder.read("out.txt"), "saved");
  EXPECT_NE(session->text().find("Log-W:\t0\tDestination should starts with 'data://'. Destination: '" +
                                 folder.file("out.txt") + "'"),
            std::string::npos);
  EXPECT_EQ(run(u"= c.data;"), "undefined");
}

}  // namespace
}  // namespace qv_web_test
