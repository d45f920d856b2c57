#include "platform/http_status_line.h"

namespace http {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool parse_status_line(std::string_view line, status_line& out) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // "HTTP/" digit "." digit, or "HTTP/" digit alone (HTTP/2 answers "HTTP/2 200").
  constexpr std::string_view prefix = "HTTP/";
  if (line.substr(0, prefix.size()) != prefix) return false;
  size_t at = prefix.size();
  if (at >= line.size() || !is_digit(line[at])) return false;
  ++at;
  if (at < line.size() && line[at] == '.') {
    ++at;
    if (at >= line.size() || !is_digit(line[at])) return false;
    ++at;
  }
  if (at >= line.size() || line[at] != ' ') return false;
  ++at;
  if (line.size() - at < 3 || !is_digit(line[at]) || !is_digit(line[at + 1]) || !is_digit(line[at + 2]))
    return false;
  int code = (line[at] - '0') * 100 + (line[at + 1] - '0') * 10 + (line[at + 2] - '0');
  if (code < 100) return false;
  at += 3;
  std::string_view reason;
  if (at < line.size()) {
    if (line[at] != ' ') return false;
    reason = line.substr(at + 1);
  }
  // Control characters other than tabs have no place in a reason phrase;
  // they end it so nothing of them reaches a message.
  size_t keep = 0;
  while (keep < reason.size() && keep < max_reason) {
    unsigned char c = static_cast<unsigned char>(reason[keep]);
    if ((c < 0x20 && c != '\t') || c == 0x7f) break;
    ++keep;
  }
  out.code = code;
  out.reason.assign(reason.substr(0, keep));
  return true;
}

}  // namespace http
