// Numbers and dates: the decimal, integer and C-library style number
// parsers in every base, and the ISO 8601 date readers with the text that
// emitting a parsed date gives.
#include <cstdint>

#include "core/date_time.h"
#include "core/number_parse.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1024) return 0;
  int base = data[0] % 38;  // 0 and 2..36 are bases; 1 and 37 must be refused cleanly
  std::string narrow(reinterpret_cast<const char*>(data + 1), size - 1);
  std::u16string wide = qv_fuzz::wide(narrow);

  const char16_t* end = nullptr;
  (void)tool::parse_double(wide.c_str(), &end);
  if (end < wide.c_str() || end > wide.c_str() + wide.size()) __builtin_trap();
  (void)tool::parse_int(wide.c_str(), &end);
  if (end < wide.c_str() || end > wide.c_str() + wide.size()) __builtin_trap();
  tool::slice<char16_t> text(wide.data(), int(wide.size()));
  int32_t value = 0;
  if (base != 1 && base != 37) (void)tool::parse_integer(text, base, value);
  const char* stop = nullptr;
  (void)tool::parse_long(narrow.data(), narrow.data() + narrow.size(), &stop, base);
  (void)tool::parse_ulong(narrow.data(), narrow.data() + narrow.size(), &stop, base);

  int flags = 0;
  tool::date_time d = tool::date_time::parse(tool::slice<char16_t>(wide.data(), int(wide.size())), flags);
  if (flags) (void)d.emit(flags);
  flags = 0;
  tool::date_time e = tool::date_time::parse_iso(narrow.c_str(), flags);
  if (flags) (void)e.emit(flags);
  return 0;
}
