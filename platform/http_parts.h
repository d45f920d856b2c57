#pragma once
// The parts a request is made of, checked one by one before anything is
// sent: a URL is built from scheme, host, port and path (never by pasting
// text together), and header names and values that could end a header line
// or start a new one are refused.
#include <cstdint>
#include <string>
#include <string_view>

namespace http {

// A token as header names are (letters, digits and !#$%&'*+-.^_`|~).
bool is_token(std::string_view name);
// No CR, LF or NUL: the value stays inside its header line.
bool is_header_value(std::string_view value);
// A host name or address: not empty, no control characters, blanks or
// characters that end or redirect a URL's authority (/ ? # @ \ and the like);
// a bracketed IPv6 address is accepted as such.
bool is_host(std::string_view host);
// No control characters (below 0x20, and 0x7f).
bool is_path(std::string_view path);

// "http[s]://host:port/path", built through the URL parser from the parts;
// empty when the parts are refused. A path without a leading "/" gets one;
// blanks and bytes from 0x80 up are percent-encoded.
std::string build_url(bool secure, std::string_view host, uint16_t port, std::string_view path);

}  // namespace http
