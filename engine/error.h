// Script errors: the codes (engine/error_table.h), the formatter, and the
// exception that carries a raised error to the nearest try body or native
// entry. The error value itself travels in result register 0.
#pragma once

#include <cstdint>
#include <span>

#include "core/str.h"
#include "core/wstr.h"
#include "engine/error_table.h"
#include "engine/vm.h"

namespace nlv {

class stream;

struct error_event {
  int code;
  explicit error_event(int c) : code(c) {}
};

#define QV_ERROR_CODE_ENUM(name, code, format) error_##name = code,
enum error_code : int { QV_SCRIPT_ERRORS(QV_ERROR_CODE_ENUM) };
#undef QV_ERROR_CODE_ENUM

// The format of a code; "Unknown error" for a code without one.
const char* error_message_format(int code);

// One argument of a message, read in order by the directives that take one:
// %V a value, %S wide text, %s narrow text, %i and %b an integer.
struct error_arg {
  enum kind_t : uint8_t { none, val, wide, narrow, integer };
  kind_t kind = none;
  union {
    value v;
    const char16_t* w;
    const char* s;
    int32_t i;
  };

  error_arg() : i(0) {}
  error_arg(value x) : kind(val), v(x) {}
  error_arg(const char16_t* x) : kind(wide), w(x) {}
  error_arg(const tool::wstring& x) : kind(wide), w(x.c_str()) {}
  error_arg(const char* x) : kind(narrow), s(x) {}
  error_arg(const tool::string& x) : kind(narrow), s(x.c_str()) {}
  error_arg(int32_t x) : kind(integer), i(x) {}
};

// Where the compiler stands, for the %L and %M directives of syntax errors.
struct compile_position {
  int line = 0;
  tool::wstring input_name;
};
using compile_position_fn = compile_position (*)(VM& vm);
// The compiler installs its reader here at start-up; without one, %L prints 0
// and %M nothing.
compile_position_fn& compile_position_source();

// Writes the message built from `format` and the arguments to the stream.
void format_error_message(VM& vm, stream& out, const char* format,
                          std::span<const error_arg> args);

// The message of a code with its arguments, as a wide string.
tool::wstring error_message_text(VM& vm, int code, std::span<const error_arg> args);

// Formats the message, stores the Error object in result register 0 and
// throws error_event; stack overflow writes its line to the error stream and
// leaves null instead.
[[noreturn]] void raise_error(VM& vm, int code, std::span<const error_arg> args);

// The call-stack lines of the running code and its frames, as every Error
// object keeps them.
void write_stack_trace(VM& vm, stream& out);

template <class... Args>
void VM::throw_error(int code, const Args&... args) {
  const error_arg list[sizeof...(Args) + 1] = {error_arg(args)...};
  raise_error(*this, code, std::span<const error_arg>(list, sizeof...(Args)));
}

}  // namespace nlv
