// What the HTTP layer reads from servers and checks before sending: status
// lines, header names and values, and URLs built from their parts.
#include <gtest/gtest.h>

#include "platform/http_parts.h"
#include "platform/http_status_line.h"
#include "tests/case_name.h"

namespace {

// One row: the bytes handed to the parser, whether it must accept them, and what it must then
// report. The code and reason of a refused row are never compared, so 0 and "" there are only
// fillers.
struct status_case {
  const char* line;
  bool reads;
  int code;
  const char* reason;
};

// A code needs exactly three digits and no leading zero: 20, 099 and 2000 are all refused. The
// reason may be missing altogether, and it ends at the first control byte, so "Bad\x01Reason"
// gives "Bad" without failing the line.
const status_case status_cases[] = {
    {"HTTP/1.1 200 OK\r\n", true, 200, "OK"},
    {"HTTP/1.0 404 Not Found\r\n", true, 404, "Not Found"},
    {"HTTP/2 301\r\n", true, 301, ""},
    {"HTTP/1.1 500 Bad\x01Reason\r\n", true, 500, "Bad"},
    {"HTTP/1.1 20 OK\r\n", false, 0, ""},
    {"HTTP/1.1 099 Low\r\n", false, 0, ""},
    {"HTTP/1.1 2000 OK\r\n", false, 0, ""},
    {"Content-Type: text/html\r\n", false, 0, ""},
    {"HTTP/x 200 OK\r\n", false, 0, ""},
    {"", false, 0, ""},
};

class StatusLineTest : public ::testing::TestWithParam<status_case> {};

TEST_P(StatusLineTest, ReadsOnlyWellFormedLines) {
  const status_case& c = GetParam();
  http::status_line s;
  ASSERT_EQ(http::parse_status_line(c.line, s), c.reads);
  if (!c.reads) return;
  EXPECT_EQ(s.code, c.code);
  EXPECT_EQ(s.reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Lines, StatusLineTest, ::testing::ValuesIn(status_cases),
                         [](const ::testing::TestParamInfo<status_case>& info) {
                           // GoogleTest wants unique names of letters, digits and underscores, so
                           // the raw line, with its spaces and slashes, cannot serve as the name
                           // by itself.
                           return qvtest::case_name(info.param.line, info.index);
                         });

TEST(StatusLine, LongReasonIsCutToItsBound) {
  http::status_line s;
  // No line end follows the 10000 letters: an overlong reason is shortened, not refused.
  ASSERT_TRUE(http::parse_status_line("HTTP/1.1 418 " + std::string(10000, 'x'), s));
  EXPECT_EQ(s.reason.size(), http::max_reason);
}

TEST(HttpParts, UrlsAreBuiltFromCheckedParts) {
  struct url_case {
    bool secure;
    const char* host;
    uint16_t port;
    const char* path;
    const char* url;  // empty: refused
  };
  // The port is written even when it is the scheme's default, a missing leading slash is added,
  // and a space or non-ASCII byte becomes a lower-case %xx while ?, & and = stay. Colons in a host
  // pass only inside brackets, so "[::1]" is accepted and "host:99" is not.
  const url_case cases[] = {
      {false, "example.test", 80, "/a/b?x=1&y=2", "http://example.test:80/a/b?x=1&y=2"},
      {true, "example.test", 8443, "index.html", "https://example.test:8443/index.html"},
      {false, "127.0.0.1", 8080, "/with space/\xc3\xa9", "http://127.0.0.1:8080/with%20space/%c3%a9"},
      {false, "[::1]", 81, "/", "http://[::1]:81/"},
      {false, "a.example/x?@b", 80, "/", ""},
      {false, "user@host", 80, "/", ""},
      {false, "host:99", 80, "/", ""},
      {false, "", 80, "/", ""},
      {false, "host", 80, "/a\r\nHost: other", ""},
      {false, "host", 0, "/", ""},
  };
  for (const url_case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.path);
    EXPECT_EQ(http::build_url(c.secure, c.host, c.port, c.path), c.url);
  }
}

TEST(HttpParts, HeaderNamesAreTokensAndValuesStayOnTheirLine) {
  for (const char* good : {"X-Custom", "User-Agent", "a!#$%&'*+.^_`|~9"}) EXPECT_TRUE(http::is_token(good)) << good;
  for (const char* bad : {"", "Two Words", "Colon:", "New\nLine", "(paren)"}) EXPECT_FALSE(http::is_token(bad)) << bad;
  EXPECT_TRUE(http::is_header_value("any text: even \"quoted\" and \t tabs"));
  EXPECT_TRUE(http::is_header_value(""));
  // The length 3 keeps the zero byte inside the string; without it the string would end at "a",
  // which is a valid value.
  for (std::string bad : {std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3)})
    EXPECT_FALSE(http::is_header_value(bad));
}

}  // namespace
