/*
 * Checks the parts of a request and joins the URL parts through curl's URL interface. build_url
 * refuses a bad host, path or port first, then splits off the query, percent-encodes both pieces
 * and lets curl assemble the text.
 */
#include "platform/http_parts.h"

#include <curl/curl.h>

#include <cstring>

namespace http {

namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Blanks and 8-bit bytes percent-encoded, everything else as the script
// wrote it.
std::string encoded(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    // A percent sign passes unchanged, so "%20" in the input is not encoded twice, while a blank
    // becomes "%20" and the byte 0xE9 becomes "%E9".
    if (c == ' ' || c >= 0x80) {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// Frees the curl handle on every return path of build_url.
struct url_handle {
  CURLU* u = curl_url();
  ~url_handle() { curl_url_cleanup(u); }
};

}  // namespace

bool is_token(std::string_view name) {
  if (name.empty()) return false;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && !std::strchr("!#$%&'*+-.^_`|~", c)) return false;
    // strchr also finds the string's terminating zero, so a NUL byte passes the test above and has
    // to be refused here.
    if (c == 0) return false;
  }
  return true;
}

bool is_header_value(std::string_view value) {
  // The explicit length of 3 keeps the NUL in the set; a plain literal would end before it.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool is_host(std::string_view host) {
  if (host.empty() || host.size() > 255) return false;
  if (host.front() == '[') {
    // At least one character must stand between the brackets, so "[]" is refused. What is inside
    // is checked by character only, not as a well-formed address.
    if (host.back() != ']' || host.size() < 3) return false;
    for (char c : host.substr(1, host.size() - 2))
      if (!std::strchr("0123456789abcdefABCDEF:.", c) || c == 0) return false;
    return true;
  }
  for (char ch : host) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (is_control(c) || c == ' ' || std::strchr("/?#@\\:[]%", c)) return false;
  }
  return true;
}

bool is_path(std::string_view path) {
  for (char ch : path)
    if (is_control(static_cast<unsigned char>(ch))) return false;
  return true;
}

std::string build_url(bool secure, std::string_view host, uint16_t port, std::string_view path) {
  if (!is_host(host) || !is_path(path) || port == 0) return {};
  std::string query;
  std::string_view plain = path;
  size_t mark = path.find('?');
  // Only the first "?" splits: "a?b?c" gives the path "a" and the query "b?c".
  if (mark != std::string_view::npos) {
    plain = path.substr(0, mark);
    query = encoded(path.substr(mark + 1));
  }
  url_handle url;
  if (!url.u) return {};
  std::string host_text(host), port_text = std::to_string(port), path_text = encoded(plain);
  // With "?x=1" the path piece is empty and becomes "/".
  if (path_text.empty() || path_text.front() != '/') path_text.insert(path_text.begin(), '/');
  if (curl_url_set(url.u, CURLUPART_SCHEME, secure ? "https" : "http", 0) != CURLUE_OK ||
      curl_url_set(url.u, CURLUPART_HOST, host_text.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.u, CURLUPART_PORT, port_text.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.u, CURLUPART_PATH, path_text.c_str(), 0) != CURLUE_OK)
    return {};
  if (mark != std::string_view::npos && curl_url_set(url.u, CURLUPART_QUERY, query.c_str(), 0) != CURLUE_OK)
    return {};
  char* text = nullptr;
  if (curl_url_get(url.u, CURLUPART_URL, &text, 0) != CURLUE_OK) return {};
  std::string out(text);
  curl_free(text);
  return out;
}

}  // namespace http
