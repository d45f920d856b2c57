/*
 * Turns a failed transfer into an error number and builds the message line that goes with it. The
 * number comes from code_of; net_text looks its words up in a fixed table, system_text asks the C
 * library, and status_text takes them from the caller. Each line is built by formatted, so one
 * length limit covers label, number and text together.
 */
#include "services/net/web_errors.h"

#include <cstdarg>
#include <cstring>

#include "core/printf.h"

namespace web_error {

namespace {

struct net_message {
  int code;
  const char* text;
};

// The codes not_enough_memory and message_not_found have no row, so a lookup of either gives
// nullptr.
constinit const net_message net_messages[] = {
    {invalid_handle, "The handle is invalid."},
    {operation_aborted, "The I/O operation has been aborted because of either a thread exit or an application request."},
    {timeout, "The operation timed out"},
    {internal, "An internal error occurred in the network client."},
    {invalid_url, "The URL is invalid"},
    {unrecognized_scheme, "The URL does not use a recognized protocol"},
    {name_not_resolved, "The server name or address could not be resolved"},
    {cannot_connect, "A connection with the server could not be established"},
    {connection_aborted, "The connection with the server was terminated abnormally"},
    {invalid_authority, "The certificate authority is invalid or incorrect"},
    {secure_channel, "An error occurred in the secure channel support"},
};

const char* net_message_of(int code) {
  for (const net_message& m : net_messages)
    if (m.code == code) return m.text;
  return nullptr;
}

// The texts are cut to this many bytes rather than grown without bound by a
// long reason phrase from a server.
constexpr int max_text = 1000;

// The extra byte in the buffer is for the terminator. The result is copied into a string before
// the buffer goes out of scope.
std::string formatted(const char* format, ...) {
  char buffer[max_text + 1];
  va_list args;
  va_start(args, format);
  tool::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace

int code_of(http::failure kind, int system_code) {
  switch (kind) {
    case http::failure::none: return 0;
    case http::failure::refused_parts: return invalid_handle;
    case http::failure::resolve: return name_not_resolved;
    case http::failure::connect: return cannot_connect;
    case http::failure::timeout: return timeout;
    case http::failure::certificate: return invalid_authority;
    case http::failure::tls: return secure_channel;
    case http::failure::protocol: return unrecognized_scheme;
    case http::failure::receive: return connection_aborted;
    case http::failure::cancelled: return operation_aborted;
    // A system code other than 0 is passed through unchanged, so the result can be a number
    // outside the enum: 28 stays 28, while 0 becomes internal (12004).
    case http::failure::body:
    case http::failure::store: return system_code ? system_code : internal;
    case http::failure::other: return internal;
  }
  return internal;
}

std::string net_text(const char* label, int code, const std::string& detail) {
  const char* text = net_message_of(code);
  // The table wins over the detail, which is used only for a code without a row. With neither,
  // code 8 and label "Error" give "Inet error #317 while formatting message for #8 in Error".
  if (!text && !detail.empty()) text = detail.c_str();
  if (!text)
    return formatted("Inet error #%d while formatting message for #%d in %s", int(message_not_found), code, label);
  return formatted("%s (net error #%d) : %s", label, code, text);
}

std::string system_text(const char* label, int code) {
  // Zero and negative codes skip the lookup, since the library would describe 0 as "Success". An
  // unknown positive number gives null too and takes the same fallback.
  const char* text = code > 0 ? strerrordesc_np(code) : nullptr;
  if (!text)
    return formatted("System error #%d while formatting message for #%d in %s", int(message_not_found), code,
                        label);
  return formatted("%s (system error #%d) : %s", label, code, text);
}

std::string status_text(int status, const std::string& reason) {
  return formatted("Status Code: %d, Status Text: %s", status, reason.c_str());
}

}  // namespace web_error
