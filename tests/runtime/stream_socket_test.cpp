// Stream.openSocket as scripts use it: lines both ways over a loopback
// connection, a peer that sends nothing giving error 27 (also through the
// UTF-8 encoder), and a refused connection giving error 26.
#include <string>

#include "tests/platform/loopback_server.h"
#include "tests/runtime/script_fixture.h"

namespace qv_runtime_test {

namespace {

class StreamSocket : public script_fixture {
 protected:
  std::string open_call(int timeout) {
    return "Stream.openSocket(\"" + server.address() + "\", " + std::to_string(timeout) + ")";
  }
  qvtest::loopback_server server;
};

TEST_F(StreamSocket, CarriesLinesBothWays) {
  EXPECT_EQ(run("var s = " + open_call(1) + "; = s instanceof Stream; = s.println(\"hello\", 2);"), "truetrue");
  ASSERT_GE(server.accept_peer(), 0);
  EXPECT_EQ(server.receive(8), "hello 2\n");
  server.send_text("first\r\nsecond\n");
  server.close_peer();
  EXPECT_EQ(run("= s.readln(); = \"|\"; = s.readln(); = \"|\"; = s.readln(); = \"|\"; = s.close(true);"),
            "first|second|undefined|");
}

TEST_F(StreamSocket, APeerThatSendsNothingTimesOut) {
  EXPECT_EQ(run("var s = " + open_call(1) + "; s.encoding = \"utf8\"; = s.getc();"), "error 27: IO timeout");
}

TEST_F(StreamSocket, ARefusedConnectionIsAnIoError) {
  server.stop();
  std::string answer = run("= " + open_call(0) + ";");
  EXPECT_EQ(answer.rfind("error 26: IO error - ", 0), 0u) << answer;
}

}  // namespace

}  // namespace qv_runtime_test
