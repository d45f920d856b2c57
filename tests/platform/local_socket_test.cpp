// Local connections between two processes of the test: the listening end
// here, the other end in a child process; the socket folder's permissions,
// names that try to leave it, time-outs, a peer that goes away, and the
// factory's choice between local and TCP.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/local_socket.h"

namespace {

class LocalSocketTest : public ::testing::Test {
 protected:
  LocalSocketTest() {
    char name[] = "/tmp/qv-local-XXXXXX";
    runtime_ = mkdtemp(name);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  ~LocalSocketTest() override {
    for (pid_t child : children_) waitpid(child, nullptr, 0);
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtime_);
  }
  // Runs the body in a child process, which exits with the body's answer.
  void child(std::function<int()> body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    children_.push_back(pid);
  }
  int wait_child() {
    int status = -1;
    waitpid(children_.back(), &status, 0);
    children_.pop_back();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string error_text(const socket_t& s) {
    char text[256];
    s.getErrorText(text, sizeof text);
    return text;
  }

  std::string runtime_;
  std::vector<pid_t> children_;
};

TEST_F(LocalSocketTest, BytesTravelBothWaysBetweenTwoProcesses) {
  local_win_socket listener("echo.service");
  ASSERT_TRUE(listener.listen()) << error_text(listener);
  // The child connects, sends 20000 bytes (more than a socket buffer holds
  // at once) and checks that the same bytes come back.
  child([] {
    local_win_socket end("echo.service");
    if (!end.connect(5, 1)) return 10;
    std::string out(20000, '\0');
    for (size_t i = 0; i < out.size(); ++i) out[i] = char(i * 7);
    if (!end.write(out.data(), out.size())) return 11;
    std::string back(out.size(), '\0');
    size_t done = 0;
    if (!end.readAll(back.data(), back.size(), &done) || back != out) return 12;
    return 0;
  });
  std::unique_ptr<local_win_socket> server(listener.accept());
  ASSERT_NE(server, nullptr) << error_text(listener);
  std::string got(20000, '\0');
  size_t done = 0;
  ASSERT_TRUE(server->readAll(got.data(), got.size(), &done));
  EXPECT_EQ(done, got.size());
  EXPECT_TRUE(server->write(got.data(), got.size()));
  EXPECT_EQ(wait_child(), 0);
  // The child is gone: the next read reports the broken connection.
  char c;
  EXPECT_EQ(server->readTimed(&c, 1, 1, 2), -1);
  EXPECT_EQ(error_text(*server), "connection is broken");
}

TEST_F(LocalSocketTest, SilentPeerTimesOutAndInterruptWakesABlockedRead) {
  local_win_socket listener("quiet");
  ASSERT_TRUE(listener.listen());
  child([] {
    local_win_socket end("quiet");
    if (!end.connect(5, 1)) return 10;
    char c;
    end.readTimed(&c, 1, 1, 5);  // until the parent closes
    return 0;
  });
  std::unique_ptr<local_win_socket> server(listener.accept());
  ASSERT_NE(server, nullptr);
  char c;
  EXPECT_EQ(server->readTimed(&c, 1, 1, 1), 0);
  EXPECT_TRUE(server->isTimedOut());
  EXPECT_EQ(error_text(*server), "connection timeout expired");
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server->interrupt();
  });
  EXPECT_EQ(server->readTimed(&c, 1, 1, -1), -1);
  waker.join();
  server.reset();
  EXPECT_EQ(wait_child(), 0);
}

TEST_F(LocalSocketTest, ConnectWithoutAListenerTimesOut) {
  local_win_socket end("nobody");
  EXPECT_FALSE(end.connect(1, 0));
  EXPECT_EQ(error_text(end), "connection timeout expired");
  char c;
  EXPECT_EQ(end.readTimed(&c, 1, 1, 1), -1);
  EXPECT_EQ(error_text(end), "socket not opened");
}

TEST_F(LocalSocketTest, SocketsLiveInAFolderOnlyTheUserEnters) {
  for (const char* name : {"plain", "../../escape", "/etc/passwd", "..", "a/b"}) {
    SCOPED_TRACE(name);
    std::string path = local_win_socket::pathOf(name);
    ASSERT_FALSE(path.empty());
    std::filesystem::path p(path);
    EXPECT_EQ(p.parent_path(), std::filesystem::path(runtime_) / "quorvin");
    EXPECT_EQ(p.filename().string().find('/'), std::string::npos);
    EXPECT_NE(p.filename().string().rfind("..", 0), 0u);
  }
  struct stat st;
  ASSERT_EQ(stat((runtime_ + "/quorvin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A folder others can enter is not used.
  chmod((runtime_ + "/quorvin").c_str(), 0755);
  local_win_socket listener("plain");
  EXPECT_FALSE(listener.listen());
  EXPECT_EQ(listener.lastError(), EACCES);
}

TEST_F(LocalSocketTest, SecondListenerIsRefusedAndTheNameIsFreedByClose) {
  local_win_socket first("shared.name");
  ASSERT_TRUE(first.listen());
  local_win_socket second("shared.name");
  EXPECT_FALSE(second.listen());
  EXPECT_EQ(second.lastError(), EADDRINUSE);
  first.close();
  EXPECT_TRUE(second.listen());
}

TEST_F(LocalSocketTest, FactoryChoosesLocalForNamesAndLocalhost) {
  local_win_socket listener("localhost:9");
  ASSERT_TRUE(listener.listen());
  std::unique_ptr<socket_t> local(createSocket("localhost:9", 0, 1, 1));
  EXPECT_TRUE(local->isOk());
  EXPECT_NE(dynamic_cast<local_win_socket*>(local.get()), nullptr);
  std::unique_ptr<socket_t> tcp(createSocket("127.0.0.1:1", 0, 1, 0));
  EXPECT_NE(dynamic_cast<win_socket*>(tcp.get()), nullptr);
  EXPECT_FALSE(tcp->isOk());
}

}  // namespace
