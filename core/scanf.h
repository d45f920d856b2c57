#pragma once
// The system's own scanf engine: one walk over a wide format that pulls
// characters from a source with one character of push-back and hands each
// converted value to a receiver. Locale-independent; numbers are read with
// the project's own parsers.
//
// Conversions: d i o u x X b (integers, always delivered as an int; h keeps
// the low 16 bits), e f g E G (doubles; without l or L rounded to single
// precision), N (an int when the text has no '.' or exponent, else as e),
// s c [set] (text), n (characters consumed so far, not an assignment).
// '*' suppresses the assignment; a decimal width bounds the characters read.
#include <cstdint>

namespace tool {

// Character source. read answers false at the end of the input.
class scanf_input_stream {
 public:
  virtual ~scanf_input_stream() = default;
  virtual bool read(int& ch) = 0;

  // The character handed back to the next take (0 = none).
  int pushed_back = 0;
};

// Receiver of converted values. The narrower forms forward to the wider
// ones, so a receiver need only take text, doubles and ints.
class scanf_output_stream {
 public:
  virtual ~scanf_output_stream() = default;
  virtual void put_string(const char16_t* chars, int length) = 0;
  virtual void put_double(double v) = 0;
  virtual void put_float(float v) { put_double(v); }
  virtual void put_ulong(uint32_t v) { put_int(int32_t(v)); }
  virtual void put_int(int32_t v) = 0;
  virtual void put_long(int32_t v) { put_ulong(uint32_t(v)); }
  virtual void put_count(int32_t v) { put_int(v); }
  virtual void put_ushort(uint16_t v) { put_ulong(v); }
  virtual void put_short(int16_t v) { put_int(v); }
};

// Widths of numeric conversions never exceed this (also their default);
// text conversions default to scanf_text_width.
constexpr int scanf_number_width = 512;
constexpr int scanf_text_width = 65535;

// Scans the input by the NUL-terminated format; the number of values
// assigned. A mismatch, the end of the input where a value is due, or an
// unknown conversion ends the scan; what was delivered before stays.
int vscanf(scanf_input_stream& input, scanf_output_stream& output, const char16_t* format);

}  // namespace tool
