#pragma once
// Reading the status line a server answers with ("HTTP/1.1 404 Not Found"):
// the three-digit code and the reason phrase. The line is outside input, so
// anything that is not exactly that shape reads as no status, and the reason
// is cut to a bound rather than kept whole.
#include <cstddef>
#include <string>
#include <string_view>

namespace http {

struct status_line {
  int code = 0;        // 100..999
  std::string reason;  // without the line break; at most max_reason bytes
};

constexpr size_t max_reason = 4095;

// True when the line (a header line as the server sent it, line break
// included or not) is a status line; out is then filled.
bool parse_status_line(std::string_view line, status_line& out);

}  // namespace http
