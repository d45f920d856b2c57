// The destination warning of the file-writing natives.
#include "runtime/destination_warning.h"

#include "host/base/flags.h"
#include "host/base/host.h"

namespace nlv {

tool::string log_safe_text(const tool::wstring& text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  tool::string utf8 = text.utf8();
  tool::string out;
  for (char c : utf8) {
    // Plain char may be signed, and then the bytes of a non-ASCII character would be negative,
    // pass the test below 0x20 and index hex out of range.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // A newline, byte 0x0A, becomes the four characters \x0A: the high half picks '0', the low
      // half 'A'.
      const char escaped[] = {'\\', 'x', hex[byte >> 4], hex[byte & 15], 0};
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

void warn_unless_data_path(const tool::wstring& path) {
  if (noWarnings) return;
  static constexpr char16_t data_scheme[] = u"data://";
  // The length is tested first so that the loop never indexes past a path shorter than the
  // seven-unit scheme.
  bool in_data = path.length() >= 7;
  for (int i = 0; in_data && i < 7; ++i) in_data = path[i] == data_scheme[i];
  if (in_data) return;
  Host* host = Host::instance();
  if (!host) return;
  tool::string line("Log-W:\t0\tDestination should starts with 'data://'. Destination: '");
  line += log_safe_text(path);
  line += "'\n";
  host->logMessage(line.c_str());
}

}  // namespace nlv
