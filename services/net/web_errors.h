#pragma once
// The codes and texts of a web request's failures, as scripts read them in
// errorCode and errorMessage: network failures keep the numbers of the
// platform's Internet API (scripts test them), system failures their error
// numbers, and both texts keep the shape "LABEL (net error #N) : TEXT".
#include <string>

#include "platform/http_transfer.h"

namespace web_error {

// The numbers scripts may compare errorCode with.
enum code : int {
  not_enough_memory = 8,
  invalid_handle = 6,
  operation_aborted = 995,
  timeout = 12002,
  internal = 12004,
  invalid_url = 12005,
  unrecognized_scheme = 12006,
  name_not_resolved = 12007,
  cannot_connect = 12029,
  connection_aborted = 12030,
  invalid_authority = 12045,
  secure_channel = 12157,
  message_not_found = 317,
};

// The labels of the steps that fail.
inline constexpr const char* label_connect = "InternetConnect";
inline constexpr const char* label_open_request = "HttpOpenRequest";
inline constexpr const char* label_output_file = "Error creating output file";
inline constexpr const char* label_file_size = "GetFileSize";
inline constexpr const char* label_read_file = "ReadFile";
inline constexpr const char* label_write_file = "WriteFile";
inline constexpr const char* label_request = "Error";
inline constexpr const char* label_status = "Error getting status code!";

// The code a failed transfer reports (system_code for body and store
// failures, whose cause is a file or memory).
int code_of(http::failure kind, int system_code);

// "LABEL (net error #CODE) : TEXT" with the text of the code; a code without
// one gives the detail when there is one, else
// "Inet error #317 while formatting message for #CODE in LABEL".
std::string net_text(const char* label, int code, const std::string& detail = {});
// "LABEL (system error #CODE) : TEXT", or
// "System error #317 while formatting message for #CODE in LABEL".
std::string system_text(const char* label, int code);
// "Status Code: %d, Status Text: %s".
std::string status_text(int status, const std::string& reason);

}  // namespace web_error
