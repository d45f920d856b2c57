// The script printf walk and the scanf adapters. The format and the values
// are read from the native's argument cells at each step, which the
// collector keeps current, so text made for %s may allocate freely.
#include "runtime/script_printf.h"

#include <cstdarg>
#include <string>

#include "core/printf.h"
#include "core/printf_int.h"
#include "core/scanf.h"
#include "engine/convert.h"
#include "engine/roots.h"
#include "engine/stream.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vector.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"
#include "runtime/value_emitter.h"
#include "runtime/wide_text_stream.h"

namespace nlv {

namespace {

// The printf engine's sink: stops taking characters at the first refusal.
class refusal_sink : public tool::printf_output_stream {
 public:
  explicit refusal_sink(stream& s) : out(s) {}
  bool put(int ch) override { return !refused && !(refused = !out.put(ch)); }
  stream& out;
  bool refused = false;
};

bool format_piece(stream& out, const std::u16string& conversion, ...) {
  refusal_sink sink(out);
  va_list args;
  va_start(args, conversion);
  tool::vprintf(sink, conversion.c_str(), args);
  va_end(args);
  return !sink.refused;
}

// The conversion read as the engine reads it, for the conversions the walk
// makes most: '%', the flags '-' and '0', a width, a '.' and a precision, the letter.
// Any other shape goes through the engine's own walk.
struct plain_conversion {
  int width = 0;
  int precision = -1;
  unsigned flags = 0;
};

// Reads flags, width and precision from units[i], leaving i on the first
// unit past them. The format itself has no '-' flag (a '-' there ends the
// conversion as an unknown letter); only a negative '*' width brings one.
void read_shape(const char16_t* units, size_t& i, size_t end, bool minus, plain_conversion& p) {
  auto digit = [&] { return i < end && units[i] >= u'0' && units[i] <= u'9'; };
  auto add = [&](int n) { return n >= tool::printf_max_width / 10 ? tool::printf_max_width : n * 10 + (units[i] - u'0'); };
  for (; i < end && ((minus && units[i] == u'-') || units[i] == u'0'); ++i)
    p.flags |= units[i] == u'-' ? tool::fmt_left : tool::fmt_zero;
  for (; digit(); ++i) p.width = add(p.width);
  if (i < end && units[i] == u'.') {
    ++i;
    if (digit()) p.precision = 0;
    for (; digit(); ++i) p.precision = add(p.precision);
  }
}

// A conversion built up in text ('%', its flags, width and precision, its letter).
bool read_plain_conversion(const std::u16string& conversion, plain_conversion& p) {
  size_t i = 1, end = conversion.size() - 1;
  read_shape(conversion.data(), i, end, true, p);
  return i == end;
}

bool put_text(stream& out, const std::u16string& text) {
  const char16_t* p = text.data();
  return out.put_chars(p, p + text.size());
}

// The text %s writes for a value that is not a String.
std::u16string text_for(VM& vm, value v) {
  if (is_symbol(v)) {
    tool::wstring name = text_of(v);
    return std::u16string(name.c_str(), size_t(name.length()));
  }
  wide_text_stream text;
  print_value(vm, v, text);
  return text.text();
}

// The engine's writer into a text stream of units, which refuses nothing
// that UTF-16 can hold.
void put_wide(void* sink, unsigned& count, unsigned, int ch) {
  if (static_cast<wide_text_stream*>(sink)->put(ch)) ++count;
}

// With a text stream of units as its target (String.printf) the walk writes
// into it directly: runs of plain format text in one copy and no virtual
// call per character. Any other stream takes characters through its put.
class printf_walk {
 public:
  printf_walk(VM& vm, stream& out, wide_text_stream* wide, int format_arg)
      : vm_(vm), a_(vm), out_(out), wide_(wide), format_(format_arg), next_(format_arg + 1) {}

  bool run() {
    if (!is_string(a_[format_])) return true;
    int32_t n = string_length(a_[format_]);
    for (int32_t i = 0; i < n;) {
      // Nothing before a conversion allocates, so the format's units stay put.
      const char16_t* units = string_chars(a_[format_]);
      if (wide_) {
        int32_t end = i;
        while (end < n && units[end] != u'%') ++end;
        wide_->append(units + i, end - i);
        if (end == n) break;
        i = end;
      }
      char16_t c = units[i++];
      if (c != u'%') {
        int ch = c;
        if (c >= 0xD800 && c <= 0xDBFF && i < n && units[i] >= 0xDC00 && units[i] <= 0xDFFF)
          ch = 0x10000 + ((c - 0xD800) << 10) + (units[i++] - 0xDC00);
        if (!put(ch)) return false;
        continue;
      }
      if (i < n && units[i] == u'%') {
        ++i;
        if (!put('%')) return false;
        continue;
      }
      if (!conversion(units, i, n)) return false;
    }
    return true;
  }

 private:
  void append_decimal(int32_t n) {
    char digits[16];
    tool::snprintf(digits, sizeof digits, "%d", n);
    for (const char* p = digits; *p; ++p) conversion_.push_back(char16_t(*p));
  }

  bool put(int ch) { return wide_ ? wide_->put(ch) : out_.put(ch); }

  // Runs one of the engine's writers, given as f(output, sink, count),
  // into the target; false when the target refused a character.
  template <class writer>
  bool write_with(writer&& f) {
    unsigned count = 0;
    if (wide_) {
      f(&put_wide, static_cast<void*>(wide_), count);
      return true;
    }
    refusal_sink sink(out_);
    f(&tool::vformat_put_stream, static_cast<void*>(&sink), count);
    return !sink.refused;
  }

  value next_value() { return a_[next_++]; }
  bool nan() {
    for (const char* p = "<NaN>"; *p; ++p)
      if (!put(*p)) return false;
    return true;
  }

  // One conversion from after its '%'; the end of the format inside it ends the
  // walk without writing it. The plain shapes are read in place (nothing
  // allocates until the letter is read, so the format's units stay put); any
  // other is built up in conversion_ for the engine's walk.
  bool conversion(const char16_t* units, int32_t& i, int32_t n) {
    auto shape_unit = [&](size_t at) { return (units[at] >= u'0' && units[at] <= u'9') || units[at] == u'.'; };
    plain_conversion p;
    size_t at = size_t(i);
    if (at < size_t(n) && shape_unit(at)) read_shape(units, at, size_t(n), false, p);
    if (at < size_t(n) && units[at] != u'*' && !shape_unit(at)) {
      char16_t k = units[at];
      if (kind letter = letter_kind(k); letter != other) {
        i = int32_t(at + 1);
        return convert(letter, k, &p);
      }
    }
    conversion_.assign(1, u'%');
    for (;;) {
      if (i >= n) return true;
      char16_t k = units[i++];
      if (k == u'*') {
        value v = next_value();
        append_decimal(is_int(v) ? int_of(v) : 1);
        continue;
      }
      if ((k >= u'0' && k <= u'9') || k == u'.') {
        conversion_.push_back(k);
        continue;
      }
      kind letter = letter_kind(k);
      if (letter == other) {
        conversion_.push_back(k);
        return put_text(out_, conversion_);
      }
      if (letter == value_letter) return convert(letter, k, nullptr);
      // The engine knows %S as %s: the walk escapes the text itself.
      conversion_.push_back(letter == text_letter ? u's' : letter == character ? u'c' : k);
      bool plain = read_plain_conversion(conversion_, p = plain_conversion());
      return convert(letter, k, plain ? &p : nullptr);
    }
  }

  enum kind { text_letter, character, integer_letter, float_letter, value_letter, other };
  static kind letter_kind(char16_t k) {
    switch (k) {
      case u's':
      case u'S': return text_letter;
      case u'c':
      case u'C': return character;
      case u'd':
      case u'i':
      case u'o':
      case u'x':
      case u'X':
      case u'b':
      case u'u': return integer_letter;
      case u'f':
      case u'g':
      case u'G':
      case u'e':
      case u'E': return float_letter;
      case u'v':
      case u'V': return value_letter;
      default: return other;
    }
  }

  // The conversion of letter k (of the kind given) with its shape read (null when it is not plain:
  // conversion_ then holds it for the engine's walk).
  bool convert(kind letter, char16_t k, const plain_conversion* p) {
    switch (letter) {
      case text_letter: return text(k == u'S', p);
      case character: {
        value v = next_value();
        return is_int(v) ? integer(int_of(v), u'c', p) : nan();
      }
      case integer_letter: {
        value v = next_value();
        if (is_int(v)) return integer(int_of(v), k, p);
        if (is_float(v)) return integer(float_to_int(float_of(v)), k, p);
        return nan();
      }
      case float_letter: {
        value v = next_value();
        if (is_int(v) || is_float(v)) return floating(number_of(v), k, p);
        return nan();
      }
      case value_letter: return emit_value(vm_, next_value(), out_, k == u'V');
      default: return true;
    }
  }

  bool text(bool escape, const plain_conversion* p) {
    value v = next_value();
    if (!escape && is_string(v)) return text_piece(string_chars(v), p);
    std::u16string own;
    if (!is_string(v)) own = text_for(vm_, v);
    if (escape) {
      tool::wstring escaped = is_string(v) ? html_escape(string_chars(v), string_length(v))
                                           : html_escape(own.data(), int(own.size()));
      return text_piece(escaped.c_str(), p);
    }
    return text_piece(is_string(v) ? string_chars(v) : own.c_str(), p);
  }

  // Each piece straight to the engine's conversion writer when the
  // conversion has the plain shape, else through the engine's format walk.
  bool integer(int32_t v, char16_t letter, const plain_conversion* p) {
    if (!p) return format_piece(out_, conversion_, v);
    int64_t n = uint32_t(v);
    int base = 10;
    unsigned flags = p->flags | tool::fmt_unsigned;
    switch (letter) {
      case u'c': return put(int(uint32_t(v) & 0xFFFF));
      case u'd':
      case u'i':
        n = v;
        flags = p->flags;
        break;
      case u'u': break;
      case u'x': base = 16; break;
      case u'X':
        base = 16;
        flags |= tool::fmt_upper;
        break;
      case u'o': base = 8; break;
      default: return true;  // b: the engine has no such conversion
    }
    if (wide_) {
      // Measured first, then written in place at the text's end.
      tool::int_conversion c = tool::lay_out_int(n, base, p->width, p->precision, flags);
      tool::write_int(c, wide_->extend(c.length()));
      return true;
    }
    return write_with([&](tool::vformat_output put, void* sink, unsigned& count) {
      tool::vformat_int(put, sink, count, 0, n, base, p->width, p->precision, flags);
    });
  }

  bool floating(double d, char16_t letter, const plain_conversion* p) {
    if (!p) return format_piece(out_, conversion_, d);
    unsigned upper = letter == u'E' || letter == u'G' ? unsigned(tool::fmt_upper) : 0u;
    return write_with([&](tool::vformat_output put, void* sink, unsigned& count) {
      tool::vformat_float(put, sink, count, 0, d, p->width, p->precision, p->flags | upper);
    });
  }

  bool text_piece(const char16_t* text, const plain_conversion* p) {
    if (!p) return format_piece(out_, conversion_, text);
    if (wide_ && p->width == 0 && p->precision < 0) {
      // Neither padded nor cut: the text up to its first zero unit, as the
      // engine would write it, in one copy.
      int32_t n = 0;
      while (text[n] != 0) ++n;
      wide_->append(text, n);
      return true;
    }
    return write_with([&](tool::vformat_output put, void* sink, unsigned& count) {
      tool::vformat_text(put, sink, count, 0, text, false, p->width, p->precision, p->flags);
    });
  }

  VM& vm_;
  rt::native_args a_;
  stream& out_;
  wide_text_stream* wide_;
  int format_;
  int next_;
  std::u16string conversion_;
};

class stream_scanf_input : public tool::scanf_input_stream {
 public:
  explicit stream_scanf_input(stream& s) : in(s) {}
  bool read(int& ch) override {
    ch = in.get();
    return ch >= 0;
  }
  stream& in;
};

// Appends each value to a pinned Array; the cell is made first, so the
// value is stored the moment it exists.
class array_scanf_output : public tool::scanf_output_stream {
 public:
  explicit array_scanf_output(VM& vm) : vm_(vm), array_(&vm, make_array(vm, 0)) {}

  void put_string(const char16_t* chars, int length) override {
    int32_t at = grow();
    value s = make_string(vm_, chars, length);
    array_set(vm_, array_.get(), at, s);
  }
  void put_double(double v) override {
    int32_t at = grow();
    array_set(vm_, array_.get(), at, float_value(v));
  }
  void put_int(int32_t v) override {
    int32_t at = grow();
    array_set(vm_, array_.get(), at, int_value(v));
  }

  value result() const { return array_.get(); }

 private:
  int32_t grow() {
    int32_t at = array_size(vm_, array_.get());
    array_resize(vm_, array_.get(), at + 1);
    return at;
  }

  VM& vm_;
  pinned array_;
};

}  // namespace

bool script_printf(VM& vm, stream& out, int format_arg) { return printf_walk(vm, out, nullptr, format_arg).run(); }

bool script_printf(VM& vm, wide_text_stream& out, int format_arg) {
  return printf_walk(vm, out, &out, format_arg).run();
}

value script_scanf(VM& vm, stream& in, const char16_t* format) {
  stream_scanf_input input(in);
  array_scanf_output output(vm);
  tool::vscanf(input, output, format);
  return output.result();
}

}  // namespace nlv
