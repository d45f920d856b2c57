// Building the text of an error message from its format and arguments.
#include <charconv>
#include <cstring>

#include "core/utf8.h"
#include "engine/error.h"
#include "engine/stream.h"
#include "engine/stream_string.h"
#include "engine/symbol.h"
#include "engine/vector.h"

namespace nlv {

namespace {

// Reads the arguments in order. Printing a value may run the collector, so
// the values wait on the operand stack, where they are kept current.
class arg_reader {
 public:
  // end_ keeps the stack pointer from before the pushes. One cell per argument is an upper bound
  // for the check, as only arguments of kind val are pushed.
  arg_reader(VM& vm, std::span<const error_arg> args) : vm_(vm), args_(args), end_(vm.sp) {
    vm.check_stack(args.size());
    for (const error_arg& a : args)
      if (a.kind == error_arg::val) vm.push(a.v);
    values_ = vm.sp;
  }
  // Putting the pointer back drops all the waiting values at once, also when printing one of them
  // throws.
  ~arg_reader() { vm_.sp = end_; }
  arg_reader(const arg_reader&) = delete;
  arg_reader& operator=(const arg_reader&) = delete;

  const error_arg* take() { return next_ < args_.size() ? &args_[next_++] : nullptr; }
  // The current form of the value argument just taken.
  value taken_value() const {
    // The stack grows downwards, so the last value pushed is values_[0] and a value's index is the
    // number of values after it in the list. With the arguments value, text, value, taking the
    // first leaves one later value, so it is values_[1].
    size_t later = 0;
    for (size_t i = next_; i < args_.size(); ++i) later += args_[i].kind == error_arg::val;
    return values_[later];
  }

 private:
  VM& vm_;
  std::span<const error_arg> args_;
  size_t next_ = 0;
  value* end_;
  value* values_;
};

// Converted as a whole first, so that a multi-byte sequence goes out as one character and not as
// its bytes. The text must not be null.
void put_utf8(stream& out, const char* text) {
  tool::wstring wide = tool::utf8_to_wstring(text, int(std::strlen(text)));
  out.put_chars(wide.begin(), wide.end());
}

// Wide text with every control character and space written as a space.
void put_blanked(stream& out, const char16_t* text) {
  tool::wchars rest(text);
  while (rest.length > 0) {
    tool::uint c = tool::utf16_get(rest);
    out.put(c <= 32 ? ' ' : int(c));
  }
}

// Sixteen chars hold the ten digits of the largest uint32_t in base 10 and its eight in base 16,
// so the result of to_chars needs no error test; base 2 would not fit. With base 16 and two digits
// at least, 10 gives "0a".
void put_number(stream& out, uint32_t n, int base, int min_digits) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, n, base).ptr;
  for (int pad = min_digits - int(end - digits); pad > 0; --pad) out.put('0');
  for (const char* p = digits; p < end; ++p) out.put(*p);
}

// The sign is taken off in unsigned arithmetic, because negating the lowest int32_t would
// overflow: 0u - 2147483648u is 2147483648.
void put_int(stream& out, int32_t i) {
  if (i < 0) out.put('-');
  put_number(out, i < 0 ? 0u - uint32_t(i) : uint32_t(i), 10, 1);
}

// A symbol by its name; anything else printed, a colon and its type.
void put_value_directive(VM& vm, stream& out, value v) {
  if (is_symbol(v)) {
    put_utf8(out, symbol_name_chars(v));
    return;
  }
  // The type is read before printing: that may run the collector, after which v, a plain copy, may
  // be out of date.
  const char* type = is_array(v) ? live_vector(v)->record->name : value_type_name(v);
  print_value(vm, v, out);
  out.put(':');
  put_utf8(out, type);
}

// An argument of the wrong kind is used up and writes nothing, so later directives still get their
// own. take() must come before taken_value(), which counts from the argument after the one taken.
void put_directive(VM& vm, stream& out, char letter, arg_reader& args) {
  const error_arg* a = nullptr;
  switch (letter) {
    case 'V':
      if ((a = args.take()) && a->kind == error_arg::val)
        put_value_directive(vm, out, args.taken_value());
      return;
    case 'S':
      if ((a = args.take()) && a->kind == error_arg::wide && a->w) put_blanked(out, a->w);
      return;
    case 's':
      if ((a = args.take()) && a->kind == error_arg::narrow && a->s) put_utf8(out, a->s);
      return;
    case 'i':
      if ((a = args.take()) && a->kind == error_arg::integer) put_int(out, a->i);
      return;
    case 'b':
      if ((a = args.take()) && a->kind == error_arg::integer) put_number(out, uint32_t(a->i), 16, 2);
      return;
    case 'L':
      put_int(out, compile_position_source() ? compile_position_source()(vm).line : 0);
      return;
    case 'M':
      if (compile_position_source()) {
        tool::wstring name = compile_position_source()(vm).input_name;
        out.put_chars(name.begin(), name.end());
      }
      return;
    default:
      return;
  }
}

}  // namespace

compile_position_fn& compile_position_source() {
  static compile_position_fn source = nullptr;
  return source;
}

void format_error_message(VM& vm, stream& out, const char* format,
                          std::span<const error_arg> args) {
  arg_reader reader(vm, args);
  for (const char* p = format; *p; ++p) {
    // A percent sign that ends the format is written as itself, which also keeps the ++p below
    // from stepping past the terminator.
    if (*p != '%' || p[1] == 0) {
      out.put(static_cast<unsigned char>(*p));
      continue;
    }
    put_directive(vm, out, *++p, reader);
  }
}

tool::wstring error_message_text(VM& vm, int code, std::span<const error_arg> args) {
  string_stream text;
  format_error_message(vm, text, error_message_format(code), args);
  return text.text();
}

}  // namespace nlv
