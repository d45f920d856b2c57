// Date texts: the mail-style reader and the date-text parser with its ISO
// fall-back. A reader that succeeds gives fields in their ranges, and the
// parser's ticks stay within the Dates' range.
#include <cstdint>
#include <string>

#include "runtime/date_class.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::u16string text = qv_fuzz::wide(std::string(reinterpret_cast<const char*>(data), size));

  nlv::rfc_date d;
  if (nlv::parse_rfc_date(text.c_str(), d)) {
    if (d.day < 1 || d.day > 31 || d.month < 1 || d.month > 12 || d.hour > 23 || d.minute > 59 ||
        d.second > 59 || d.year < 0 || d.year > 9999 || d.zone_minutes < -6039 || d.zone_minutes > 6039)
      __builtin_trap();
  }
  int64_t ticks = 0;
  if (nlv::parse_date_text(text.data(), int32_t(text.size()), ticks)) {
    if (ticks > nlv::max_date_ticks + 864'000'000'000 || ticks < -nlv::max_date_ticks - 864'000'000'000)
      __builtin_trap();
  }
  return 0;
}
