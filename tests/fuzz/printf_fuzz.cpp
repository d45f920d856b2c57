// printf formats, narrow and wide, into a buffer and into a sink. The
// arguments are chosen so that every conversion may read any of them: the
// doubles fill the floating-point registers, and every integer or pointer
// argument points at a zeroed, aligned block, which reads as an empty
// string of either width, as a number, and takes a %n store.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/printf.h"

namespace {

alignas(16) int64_t block[64];

class null_sink : public tool::printf_output_stream {
 public:
  bool put(int) override { return ++count_ < 100000; }

 private:
  int count_ = 0;
};

int sink_printf(tool::printf_output_stream& sink, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = tool::vprintf(sink, format, args);
  va_end(args);
  return n;
}

int wide_printf(char16_t* buffer, int size, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = tool::vswprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

template <class F>
int with_arguments(F f) {
  void* p = block;
  return f(1.5, -2.0, 1e300, 0.0, -1e-300, 3.25, 123456.789, -0.5, p, p, p, p, p, p, p, p, p, p, p, p, p,
           p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p, p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 512) return 0;
  // Each conversion reads at most one argument: 40 pointers are more than
  // any accepted format reads.
  // Widths of four digits or more, and '*' widths (which read a pointer),
  // only make the output long: the unit tests cover their bounds, and the
  // fuzzer keeps its speed for the format walk.
  size_t reads = 0, digits = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '*') return 0;
    reads += data[i] == '%';
    digits = data[i] >= '0' && data[i] <= '9' ? digits + 1 : 0;
    if (digits > 3) return 0;
  }
  if (reads > 38) return 0;
  std::string narrow(reinterpret_cast<const char*>(data), size);
  std::u16string wide(narrow.begin(), narrow.end());

  std::memset(block, 0, sizeof block);
  char buffer[256];
  with_arguments([&](auto... a) { return tool::snprintf(buffer, sizeof buffer, narrow.c_str(), a...); });
  std::memset(block, 0, sizeof block);
  null_sink sink;
  with_arguments([&](auto... a) { return sink_printf(sink, wide.c_str(), a...); });
  std::memset(block, 0, sizeof block);
  char16_t wide_buffer[256];
  with_arguments([&](auto... a) { return wide_printf(wide_buffer, 256, wide.c_str(), a...); });
  return 0;
}
