// Fuzz target: any bytes as the status line of a server's answer. Reading
// must never crash; a line that reads gives a three-digit code and a reason
// within its bound that holds no line break.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/http_status_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  http::status_line s;
  if (http::parse_status_line(std::string_view(reinterpret_cast<const char*>(data), size), s)) {
    if (s.code < 100 || s.code > 999) std::abort();
    if (s.reason.size() > http::max_reason) std::abort();
    if (s.reason.find_first_of("\r\n", 0) != std::string::npos) std::abort();
  }
  return 0;
}
