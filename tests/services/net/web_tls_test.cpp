// HTTPS against a server started by the test with a certificate made at test
// time (the openssl tool's own test server): a certificate from an
// authority outside the trusted store is refused unless the settings accept
// such authorities or name the certificate as trusted.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "services/net/web_client.h"
#include "services/net/web_settings.h"
#include "tests/host/host_fixture.h"
#include "tests/scratch_folder.h"

// Fetches a page over TLS from a child process and checks how the client's security settings
// decide the outcome. The fixture makes a key and certificate, starts the server on a free port
// and waits until it accepts connections; each fetch then builds a new client and blocks on a sink
// until an ending event arrives. The client outlives the fetch so that its error code and text can
// be read. A last test needs no server and checks how the settings are read from an ini file.
extern char** environ;

namespace qv_web_test {
namespace {

// Gives the exit code, or -1 when the program could not be started or was ended by a signal. With
// background set it returns 0 as soon as the child is spawned, and the caller must end and reap
// it.
int run(std::vector<std::string> argv, pid_t* background = nullptr) {
  std::vector<char*> args;
  // The pointers refer into argv, which is taken by value so that the strings are writable and
  // live through the spawn. The list must end in a null pointer.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  if (background) {
    *background = pid;
    return 0;
  }
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  // The socket held the port just to learn its number; it is closed so that the server can bind
  // it.
  close(fd);
  return ntohs(a.sin_port);
}

bool accepts_connections(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  // A plain TCP connection without a handshake is enough to tell that the server is listening.
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

class end_sink final : public web_event_sink {
 public:
  void post(web_event e, int32_t, int32_t) override {
    std::lock_guard<std::mutex> hold(lock_);
    // Other events are progress and do not wake the waiter.
    if (e == web_event::received || e == web_event::error || e == web_event::cancel) {
      last_ = e;
      ended_ = true;
      changed_.notify_all();
    }
  }
  web_event wait() {
    std::unique_lock<std::mutex> hold(lock_);
    // The condition also covers an end posted before the wait began. After 10 seconds without one,
    // the initial cancel is returned, which matches neither outcome the tests expect, so they fail
    // and do not hang.
    changed_.wait_for(hold, std::chrono::seconds(10), [this] { return ended_; });
    return last_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool ended_ = false;
  web_event last_ = web_event::cancel;
};

class WebTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cert_ = folder_.file("cert.pem");
    std::string key = folder_.file("key.pem");
    if (run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", key, "-out", cert_, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1"}) != 0)
      GTEST_SKIP() << "the openssl tool is not installed";
    port_ = free_port();
    run({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port_), "-cert", cert_, "-key", key, "-www",
         "-quiet"},
        &server_);
    // Up to 200 tries 10 ms apart, about two seconds, since the child needs time to start.
    for (int i = 0; i < 200 && !accepts_connections(port_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void TearDown() override {
    // When SetUp skipped the test, server_ is still 0, and kill with 0 would signal the test's own
    // process group.
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }
  // The end of one GET with these settings; the client is kept for its error.
  web_event fetch(const web_security& security) {
    client_ = std::make_unique<WebClient>("localhost", web_identity{}, security);
    client_->open("127.0.0.1", port_, true, "");
    auto sink = std::make_shared<end_sink>();
    client_->getData("/", "", sink);
    return sink->wait();
  }

  qvtest::scratch_folder folder_;
  std::string cert_;
  int port_ = 0;
  pid_t server_ = 0;
  std::unique_ptr<WebClient> client_;
};

TEST_F(WebTlsTest, UnknownAuthorityIsRefusedByDefault) {
  EXPECT_EQ(fetch(web_security{}), web_event::error);
  EXPECT_EQ(client_->errorCode(), 12045);
  EXPECT_EQ(client_->errorMessage(), "Error (net error #12045) : The certificate authority is invalid or incorrect");
}

TEST_F(WebTlsTest, SettingsCanAcceptUnknownAuthoritiesOrTrustTheCertificate) {
  web_security accept_all;
  accept_all.acceptUnknownAuthority = true;
  EXPECT_EQ(fetch(accept_all), web_event::received) << client_->errorMessage();
  web_security trusted;
  // A self-signed certificate is its own authority, so the same file serves as the trusted one.
  trusted.authorityFile = cert_;
  EXPECT_EQ(fetch(trusted), web_event::received) << client_->errorMessage();
}

TEST(WebSettings, DefaultsAndTheWebSection) {
  qvtest::scratch_folder folder;
  web_settings none = read_web_settings(folder.file("missing.ini"));
  EXPECT_EQ(none.defaultHost, "localhost");
  EXPECT_FALSE(none.security.acceptUnknownAuthority);
  // The ini key is plural, acceptUnknownAuthorities, while the field it fills is singular.
  folder.write("q.ini", "[web]\ndefaultHost=files.example\nacceptUnknownAuthorities=1\nauthorityFile=/x/ca.pem\n");
  web_settings s = read_web_settings(folder.file("q.ini"));
  EXPECT_EQ(s.defaultHost, "files.example");
  EXPECT_TRUE(s.security.acceptUnknownAuthority);
  EXPECT_EQ(s.security.authorityFile, "/x/ca.pem");
}

}  // namespace
}  // namespace qv_web_test
