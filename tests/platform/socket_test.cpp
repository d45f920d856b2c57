/*
 * Drives the TCP client socket against a loopback server in the same process, checking results,
 * states and error texts. The fixture connects first and accepts afterwards, which works on one
 * thread because the kernel completes the connection from the listen queue. Tests then make the
 * server send, stay silent, close or reset, and look at what the client reports. The remaining
 * tests open sockets of their own to cover refused ports, malformed addresses, name lookup and
 * short error buffers.
 */
#include "platform/socket.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "tests/platform/loopback_server.h"

namespace qvtest {

namespace {

// The size is passed on separately from the real buffer so that a test can claim a smaller one; it
// must not exceed 512.
std::string error_text(const win_socket& s, size_t size = 512) {
  char buffer[512];
  s.getErrorText(buffer, size);
  return buffer;
}

using socket_ptr = std::unique_ptr<win_socket>;

struct Connected : ::testing::Test {
  void SetUp() override {
    client.reset(openTcpSocket(server.address().c_str(), 1, 1));
    ASSERT_TRUE(client->isOk()) << error_text(*client);
    ASSERT_GE(server.accept_peer(), 0);
  }
  // Folds byte and failure into one int: a byte gives 0 to 255, a time-out (0 read) gives -100,
  // and an error (-1) gives -99, so the three never overlap.
  int read_one(int64_t timeout) {
    unsigned char c;
    int n = client->readTimed(&c, 1, 1, timeout);
    return n == 1 ? c : -100 - n;
  }
  loopback_server server;
  socket_ptr client;
};

TEST_F(Connected, BytesTravelBothWays) {
  EXPECT_TRUE(client->write("ping", 4));
  EXPECT_EQ(server.receive(4), "ping");
  EXPECT_EQ(std::string(client->getAddress()), server.address());

  server.send_text("hello world");
  EXPECT_EQ(read_one(5), 'h');
  EXPECT_EQ(read_one(5), 'e');
  char rest[16] = {};
  // Of the 11 bytes sent, two are already read, which leaves 9. The 3 is the least to wait for,
  // not a limit.
  EXPECT_EQ(client->readTimed(rest, 3, 16, 5), 9);  // everything that has arrived
  EXPECT_STREQ(rest, "llo world");

  server.send_text("abc");
  char all[3];
  size_t done = 0;
  EXPECT_TRUE(client->readAll(all, 3, &done));
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(std::string(all, 3), "abc");
  EXPECT_TRUE(client->isOk());
}

TEST_F(Connected, SilentPeerTimesOutWithoutLosingLaterBytes) {
  EXPECT_EQ(read_one(0), -100);  // 0 bytes read
  EXPECT_TRUE(client->isTimedOut());
  EXPECT_EQ(error_text(*client), "timeout expired");
  server.send_text("x");
  EXPECT_EQ(read_one(5), 'x');
}

TEST_F(Connected, ClosedPeerBreaksTheConnectionAfterTheBufferedBytes) {
  server.send_text("ab");
  server.close_peer();
  EXPECT_EQ(read_one(5), 'a');
  EXPECT_EQ(read_one(5), 'b');
  EXPECT_EQ(read_one(5), -99);  // -1
  EXPECT_FALSE(client->isTimedOut());
  EXPECT_EQ(error_text(*client), "connection is broken");

  char all[4];
  // Starts at a wrong value to show that readAll sets the count even when it fails.
  size_t done = 9;
  EXPECT_FALSE(client->readAll(all, 4, &done));
  EXPECT_EQ(done, 0u);
}

TEST_F(Connected, WritingToAResetPeerFailsInsteadOfKillingTheProcess) {
  // The reset makes the next read fail with an error instead of an orderly end of stream. Writing
  // to such a connection raises SIGPIPE by default, which would end the whole test run.
  server.close_peer(true);
  EXPECT_EQ(read_one(5), -99);
  EXPECT_EQ(error_text(*client), "Connection reset by peer");
  bool sent = true;
  for (int i = 0; i < 4 && sent; ++i) sent = client->write("x", 1);
  EXPECT_FALSE(sent);
  EXPECT_FALSE(client->isOk());
}

TEST_F(Connected, ClosedOrInterruptedSocketRefusesWork) {
  // The read has no time limit, so only the interrupt can end it. Whether the interrupt comes
  // before or after the reader blocks, the result must be -1; otherwise join would hang.
  std::thread reader([&] {
    unsigned char c;
    EXPECT_EQ(client->readTimed(&c, 1, 1, -1), -1);
  });
  client->interrupt();
  reader.join();
  EXPECT_EQ(client->state(), socket_t::shut_down);

  EXPECT_TRUE(client->close());
  EXPECT_EQ(client->state(), socket_t::closed);
  EXPECT_FALSE(client->write("x", 1));
  EXPECT_EQ(error_text(*client), "socket not opened");
  EXPECT_EQ(read_one(1), -99);
  EXPECT_FALSE(client->shutdown());
}

TEST(SocketConnect, RefusedConnectionExceedsTheAttempts) {
  std::string address;
  {
    // The server lives just long enough to obtain a free port; leaving the block closes it, so
    // connects to that port are refused.
    loopback_server closed_port;
    address = closed_port.address();
  }
  for (int attempts : {0, 1, 2}) {
    socket_ptr s(openTcpSocket(address.c_str(), attempts, 0));
    EXPECT_FALSE(s->isOk());
    EXPECT_FALSE(s->isTimedOut());
    EXPECT_EQ(error_text(*s), "exceed limit of attempts of connection to server") << attempts;
    EXPECT_EQ(s->state(), socket_t::closed);
  }
}

TEST(SocketConnect, BadAddresses) {
  loopback_server server;
  std::string long_host(256, 'a');
  // In turn: no port, an empty port, a trailing letter, one past the highest port, a negative
  // port, an empty host and a host of 256 letters.
  for (std::string address :
       {std::string("127.0.0.1"), std::string("127.0.0.1:"), std::string("127.0.0.1:8x"),
        std::string("127.0.0.1:65536"), std::string("127.0.0.1:-1"), std::string(":80"),
        long_host + ":80"}) {
    socket_ptr s(openTcpSocket(address.c_str(), 1, 0));
    EXPECT_FALSE(s->isOk()) << address;
    EXPECT_EQ(error_text(*s), "bad _address") << address;
  }
  socket_ptr none(openTcpSocket(nullptr, 1, 0));
  EXPECT_EQ(error_text(*none), "bad _address");
}

TEST(SocketConnect, HostNamesResolve) {
  loopback_server server;
  socket_ptr s(openTcpSocket(server.address("localhost").c_str(), 1, 0));
  EXPECT_TRUE(s->isOk()) << error_text(*s);
  EXPECT_EQ(error_text(*s), "ok");
}

TEST(SocketErrors, TextsAreCutToTheBuffer) {
  socket_ptr s(openTcpSocket("nowhere", 1, 0));
  // Five bytes hold four characters and the terminator, so "bad _address" becomes "bad ".
  EXPECT_EQ(error_text(*s, 5), "bad ");
  char untouched[2] = {'z', 0};
  // With size 0 there is no room even for a terminator, so nothing may be written.
  s->getErrorText(untouched, 0);
  EXPECT_EQ(untouched[0], 'z');
}

}  // namespace

}  // namespace qvtest
