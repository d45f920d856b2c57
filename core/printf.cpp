// The format walk of the printf engine and its outputs.
#include "core/printf.h"

#include <climits>
#include <type_traits>

namespace tool {

// The count grows even when nothing is stored, so it ends as the full length. With size 0 the
// buffer is not touched and may be null.
void vformat_put_wide(void* buffer, unsigned& count, unsigned size, int ch) {
  if (count < size) static_cast<char16_t*>(buffer)[count] = static_cast<char16_t>(ch);
  ++count;
}

void vformat_put_narrow(void* buffer, unsigned& count, unsigned size, int ch) {
  if (count < size) static_cast<char*>(buffer)[count] = static_cast<char>(ch);
  ++count;
}

// The size plays no part here. A character the sink refuses is left out of the count, but the walk
// goes on and offers the next one.
void vformat_put_stream(void* sink, unsigned& count, unsigned, int ch) {
  if (static_cast<printf_output_stream*>(sink)->put(ch)) ++count;
}

namespace {

enum class length_kind { none, h, l, ll, L };

struct spec {
  int width = 0;
  int precision = -1;
  length_kind length = length_kind::none;
  unsigned flags = 0;
};

bool is_digit(unsigned c) { return c >= '0' && c <= '9'; }

// Adds a digit without passing the bound, so no format can overflow.
int add_digit(int value, unsigned digit) {
  // A value at the bound stays there: 999999 followed by a 9 makes 9999999, cut to 1000000, and
  // further digits cannot lower it.
  long long next = static_cast<long long>(value) * 10 + (digit - '0');
  return next > printf_max_width ? printf_max_width : static_cast<int>(next);
}

// A '*' width: a negative one means left alignment, as in C.
int star_width(int width, unsigned& flags) {
  // Widened first, because the negated INT_MIN does not fit in an int.
  long long magnitude = width;
  if (magnitude < 0) {
    flags |= fmt_left;
    magnitude = -magnitude;
  }
  return magnitude > printf_max_width ? printf_max_width : static_cast<int>(magnitude);
}

// Walks one format string once. run emits plain characters itself; for a conversion the read_
// methods fill a spec, then convert takes the argument and writes it. args_ moves on with each
// va_arg, so arguments must be taken in the order the format names them. count_ is passed by
// reference to the outputs and writers, which keeps one running total.
template <class C>
class walker {
public:
  walker(vformat_output put, void* out, unsigned size, va_list args) : put_(put), out_(out), size_(size) {
    // A private copy leaves the caller's list where it was; the destructor ends the copy, and the
    // caller still ends its own.
    va_copy(args_, args);
  }
  ~walker() { va_end(args_); }
  walker(const walker&) = delete;
  walker& operator=(const walker&) = delete;

  int run(const C* f) {
    while (unit(f) != 0) {
      if (unit(f) != '%') {
        emit(unit(f++));
        continue;
      }
      spec s;
      // The innermost call runs first, so flags, width, precision and length are read in this
      // order, and a '*' takes its argument before the value: "%*.*f" reads int, int, double.
      f = read_length(read_precision(read_width(read_flags(f + 1, s), s), s), s);
      // A format that ends inside a conversion, such as "ab%5", stops here; going on would step
      // past its final 0.
      if (unit(f) == 0) break;
      f = convert(f, s);
    }
    terminate();
    return count_ > INT_MAX ? INT_MAX : static_cast<int>(count_);
  }

private:
  static constexpr bool narrow = sizeof(C) == 1;

  // Made unsigned so that a narrow byte above 0x7F is not sign-extended: 0xE9 stays 233 on its way
  // to the output.
  static unsigned unit(const C* f) { return static_cast<std::make_unsigned_t<C>>(*f); }
  void emit(unsigned c) { put_(out_, count_, size_, static_cast<int>(c)); }

  const C* read_flags(const C* f, spec& s) {
    for (;; ++f) {
      switch (unit(f)) {
        case ' ': s.flags |= fmt_space; break;
        case '#': s.flags |= fmt_alt; break;
        case '+': s.flags |= fmt_plus; break;
        case '-': s.flags |= fmt_left; break;
        // Zeros are flags only ahead of the width: in "%010d" the first is a flag, the second
        // belongs to the width 10.
        case '0': s.flags |= fmt_zero; break;
        default: return f;
      }
    }
  }

  const C* read_width(const C* f, spec& s) {
    for (;; ++f) {
      if (is_digit(unit(f))) {
        s.width = add_digit(s.width, unit(f));
      } else if (unit(f) == '*') {
        s.width = star_width(va_arg(args_, int), s.flags);
      } else {
        return f;
      }
    }
  }

  // A '.' without digits leaves the precision unset; a negative '*' too.
  const C* read_precision(const C* f, spec& s) {
    if (unit(f) != '.') return f;
    for (++f;; ++f) {
      if (is_digit(unit(f))) {
        // The first digit turns the unset -1 into 0 before it is added, so ".3" gives 3.
        s.precision = add_digit(s.precision < 0 ? 0 : s.precision, unit(f));
      } else if (unit(f) == '*') {
        int precision = va_arg(args_, int);
        s.precision = precision < 0 ? -1 : precision > printf_max_width ? printf_max_width : precision;
      } else {
        return f;
      }
    }
  }

  const C* read_length(const C* f, spec& s) {
    for (;; ++f) {
      switch (unit(f)) {
        case 'L': s.length = length_kind::L; break;
        case 'h': s.length = length_kind::h; break;
        case 'l': s.length = s.length == length_kind::l ? length_kind::ll : length_kind::l; break;
        default: return f;
      }
    }
  }

  int64_t signed_arg(const spec& s) {
    if (s.length == length_kind::ll) return va_arg(args_, long long);
    return va_arg(args_, int);
  }

  int64_t unsigned_arg(const spec& s) {
    if (s.length == length_kind::ll) return static_cast<int64_t>(va_arg(args_, unsigned long long));
    // Read as unsigned so that it widens with zeros: 0xFFFFFFFF becomes 4294967295, not -1.
    return va_arg(args_, unsigned);
  }

  void integer(int64_t value, int base, const spec& s, unsigned flags) {
    vformat_int(put_, out_, count_, size_, value, base, s.width, s.precision, s.flags | flags);
  }

  template <class T>
  void text(const spec& s) {
    const T* text = va_arg(args_, const T*);
    vformat_text(put_, out_, count_, size_, text, narrow, s.width, s.precision, s.flags);
  }

  void count_into(const spec& s) {
    if (s.length == length_kind::h)
      *va_arg(args_, short*) = static_cast<short>(count_);
    else if (s.length == length_kind::ll)
      *va_arg(args_, int64_t*) = count_;
    else
      *va_arg(args_, int*) = static_cast<int>(count_);
  }

  // The character of the other width: narrow output keeps a wide character
  // only when it has a one-byte form; wide output widens a byte.
  void other_char() {
    unsigned c = static_cast<unsigned>(va_arg(args_, int));
    if (!narrow)
      emit(c & 0xFF);
    else if ((c & 0xFFFF) <= 0xFF)
      emit(c & 0xFF);
  }

  const C* convert(const C* f, const spec& s) {
    using narrow_text = char;
    using wide_text = char16_t;
    using own_text = C;
    using other_text = std::conditional_t<narrow, wide_text, narrow_text>;
    switch (unit(f)) {
      case '%': emit('%'); break;
      case 'd':
      case 'i': integer(signed_arg(s), 10, s, 0); break;
      case 'u': integer(unsigned_arg(s), 10, s, fmt_unsigned); break;
      case 'x': integer(unsigned_arg(s), 16, s, fmt_unsigned); break;
      case 'X': integer(unsigned_arg(s), 16, s, fmt_unsigned | fmt_upper); break;
      case 'o': integer(unsigned_arg(s), 8, s, fmt_unsigned); break;
      case 'p': integer(reinterpret_cast<intptr_t>(va_arg(args_, const void*)), 16, s, 0); break;
      case 'c': emit(static_cast<unsigned>(va_arg(args_, int)) & (narrow ? 0xFF : 0xFFFF)); break;
      case 'C': other_char(); break;
      case 's': text<own_text>(s); break;
      case 'S': text<other_text>(s); break;
      case 'e':
      case 'f':
      case 'g':
        vformat_float(put_, out_, count_, size_, va_arg(args_, double), s.width, s.precision, s.flags);
        break;
      case 'E':
      case 'G':
        vformat_float(put_, out_, count_, size_, va_arg(args_, double), s.width, s.precision,
                      s.flags | fmt_upper);
        break;
      case 'n': count_into(s); break;
      case 'w':
        // Skips the character after it, but never the end of the format.
        if (unit(f + 1) != 0) ++f;
        break;
      // An unknown letter is dropped without output and takes no argument, so the next conversion
      // reads the argument that would have been its own.
      default: break;
    }
    return f + 1;
  }

  void terminate() {
    if (size_ == 0) return;
    // Works on a copy of the count, as the output function would otherwise add the 0 to the
    // result. With size 8, a count of 3 puts the 0 at index 3 and a count of 20 puts it at 7.
    unsigned at = count_ < size_ - 1 ? count_ : size_ - 1;
    put_(out_, at, size_, 0);
  }

  vformat_output put_;
  void* out_;
  unsigned size_;
  unsigned count_ = 0;
  va_list args_;
};

}  // namespace

int vformat(vformat_output put, void* out, unsigned size, const char* format, va_list args) {
  // A null format counts as empty, so a buffer still gets its terminating 0.
  if (format == nullptr) format = "";
  return walker<char>(put, out, size, args).run(format);
}

int vformat(vformat_output put, void* out, unsigned size, const char16_t* format, va_list args) {
  if (format == nullptr) format = u"";
  return walker<char16_t>(put, out, size, args).run(format);
}

int vprintf(printf_output_stream& sink, const char16_t* format, va_list args) {
  // Size 0 makes terminate return at once, so the sink receives no closing 0.
  return vformat(vformat_put_stream, &sink, 0, format, args);
}

int vswprintf(char16_t* buffer, int size, const char16_t* format, va_list args) {
  // A negative size would turn into a huge unsigned one, so it counts as 0 and nothing is written.
  return vformat(vformat_put_wide, buffer, size > 0 ? static_cast<unsigned>(size) : 0, format, args);
}

int vsnprintf(char* buffer, int size, const char* format, va_list args) {
  return vformat(vformat_put_narrow, buffer, size > 0 ? static_cast<unsigned>(size) : 0, format, args);
}

int snprintf(char* buffer, int size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

}  // namespace tool
