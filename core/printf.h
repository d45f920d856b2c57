#pragma once
// The system's own printf engine: one format walk, character outputs through
// a callback, so that the same code fills a wide buffer, a narrow buffer or a
// character sink. Locale-independent; every float conversion is fixed-point.
//
// Argument types read per conversion (never `long`, which is 64-bit here):
//   d i u x X o c C   int; with "ll" an int64_t ("l" and "h" still mean int)
//   p                 a pointer (const void*), printed as signed hexadecimal
//   e f g E G         double
//   s                 text of the format's width (const char* or const char16_t*)
//   S                 text of the other width
//   n                 int* (h: short*, ll: int64_t*)
#include <cstdarg>
#include <cstdint>

namespace tool {

// Character sink: put answers whether the character was taken.
class printf_output_stream {
public:
  virtual ~printf_output_stream() = default;
  virtual bool put(int ch) = 0;
};

// Output callback: buffer or sink, running count, buffer size, character.
using vformat_output = void (*)(void* out, unsigned& count, unsigned size, int ch);

void vformat_put_wide(void* buffer, unsigned& count, unsigned size, int ch);
void vformat_put_narrow(void* buffer, unsigned& count, unsigned size, int ch);
void vformat_put_stream(void* sink, unsigned& count, unsigned size, int ch);

// Conversion flags.
enum : unsigned {
  fmt_left = 0x01,      // '-'
  fmt_plus = 0x02,      // '+'
  fmt_space = 0x04,     // ' '
  fmt_alt = 0x08,       // '#', no visible effect
  fmt_zero = 0x10,      // '0'
  fmt_upper = 0x20,     // upper-case digits
  fmt_unsigned = 0x40,  // value taken as unsigned
};

// Widths and precisions are bounded so that a format taken from outside can
// neither overflow the arithmetic nor ask for unbounded output; anything
// larger counts as this value.
constexpr int printf_max_width = 1000000;

// Formats; the result is the number of characters produced (for buffers also
// those that did not fit, for a sink those it took). A narrow format produces
// narrow output, a wide format wide output. When size is not 0 the buffer is
// terminated within its size.
int vformat(vformat_output put, void* out, unsigned size, const char* format, va_list args);
int vformat(vformat_output put, void* out, unsigned size, const char16_t* format, va_list args);

int vprintf(printf_output_stream& sink, const char16_t* format, va_list args);
int vswprintf(char16_t* buffer, int size, const char16_t* format, va_list args);
int vsnprintf(char* buffer, int size, const char* format, va_list args);
int snprintf(char* buffer, int size, const char* format, ...);

// The conversion writers behind the walk; narrow says whether the output is
// narrow (characters above U+00FF then have no form).
void vformat_int(vformat_output put, void* out, unsigned& count, unsigned size, int64_t value,
                 int base, int width, int precision, unsigned flags);
// The same integer conversion written into a buffer of `room` units: the
// number of units written, or -1 (nothing written) when they would not fit.
// (core/printf_int.h has it in two steps, measure then write, inline.)
int format_int_units(char16_t* buffer, int room, int64_t value, int base, int width, int precision,
                     unsigned flags);
void vformat_float(vformat_output put, void* out, unsigned& count, unsigned size, double value,
                   int width, int precision, unsigned flags);
void vformat_text(vformat_output put, void* out, unsigned& count, unsigned size,
                  const char* text, bool narrow, int width, int precision, unsigned flags);
void vformat_text(vformat_output put, void* out, unsigned& count, unsigned size,
                  const char16_t* text, bool narrow, int width, int precision, unsigned flags);

}  // namespace tool
