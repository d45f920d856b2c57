// Script errors: the codes, their message formats, the formatter, and the
// exception that carries a raised error to the nearest try body or native
// entry. The error value itself travels in result register 0.
#pragma once

#include <cstdint>
#include <span>

#include "core/str.h"
#include "core/wstr.h"
#include "engine/vm.h"

namespace nlv {

class stream;

struct error_event {
  int code;
  explicit error_event(int c) : code(c) {}
};

enum error_code : int {
  error_exit = 0,
  error_no_memory = 1,
  error_stack_overflow = 2,
  error_too_many_args = 3,
  error_wrong_arg_count = 4,
  error_wrong_type = 5,
  error_wrong_type_expected = 6,
  error_variable_not_found = 7,
  error_index_out_of_bounds = 8,
  error_no_method = 9,
  error_bad_opcode = 10,
  error_restart = 11,
  error_writing_file = 12,
  error_bad_parse_code = 13,
  error_internal = 14,
  error_cannot_index = 15,
  error_read_only = 16,
  error_write_only = 17,
  error_file_not_found = 18,
  error_cannot_instantiate = 19,
  error_no_property = 20,
  error_stack_empty = 21,
  error_bad_bytecode = 22,
  error_bad_version = 23,
  error_bad_value = 24,
  error_regexp = 25,
  error_io = 26,
  error_io_timeout = 27,
  error_not_supported = 28,
  error_not_available = 29,
  error_already_defined = 30,
  error_text = 31,
  error_native_text = 32,
  error_assertion = 35,
  error_assertion_when = 36,
  error_division_by_zero = 37,
  error_syntax = 4096,
  error_store_constant = 4097,
  error_too_much_code = 4098,
  error_too_many_literals = 4099,
  error_not_lvalue = 4100,
  error_uncaught = 8192,
};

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
