// Reading the input line by line, token look-back, and the messages.
#include "compiler/tokenizer.h"

#include "compiler/token_names.h"
#include "core/printf.h"
#include "engine/error.h"
#include "engine/roots.h"
#include "engine/stream.h"
#include "engine/stream_string.h"
#include "engine/string_obj.h"
#include "engine/struct.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// The tokenizer whose syntax error is being raised, for the message's input
// name and line.
thread_local const tokenizer* raising = nullptr;

compile_position raising_position(VM&) {
  compile_position at;
  if (raising) {
    at.line = raising->line;
    at.input_name = raising->input_name();
  }
  return at;
}

}  // namespace

void tokenizer::attach_input(stream* s) {
  input = s;
  line_buffer.clear();
  read_pos = 0;
  new_line = false;
  line = 1;
  pushed_token = -1;
  pushed_char = 0;
  end_of_input = false;
  int c = input->get();
  if (c == 0xFEFF) c = input->get();
  int second = c == '#' ? input->get() : 0;
  if (c == '#' && second == '!') {
    while ((c = input->get()) > 0 && c != '\n') {
    }
    end_of_input = c <= 0;
    line_buffer.push_or_throw(0);
    return;
  }
  // The characters taken so far begin the first line, so that every line,
  // the first included, is counted when it is read.
  if (append_line_char(c) && (c != '#' || append_line_char(second))) read_rest_of_line();
  line_buffer.push_or_throw(0);
  new_line = true;
}

// False when the line ends with c: at a newline (kept in the line), or at
// the end of the input, which a NUL marks as the end of the stream does.
bool tokenizer::append_line_char(int c) {
  if (c <= 0) {
    end_of_input = true;
    return false;
  }
  line_buffer.push_or_throw(char16_t(c));
  return c != '\n';
}

// The characters go to the line in pieces, each copied at once.
void tokenizer::read_rest_of_line() {
  constexpr int piece_size = 128;
  char16_t piece[piece_size];
  int n = 0;
  for (;;) {
    int c = input->get();
    if (c > 0 && c != '\n' && n < piece_size) {
      piece[n++] = char16_t(c);
      continue;
    }
    if (n == piece_size) {
      line_buffer.push_or_throw(piece, n);
      n = 0;
    }
    if (c > 0) piece[n++] = char16_t(c);
    if (c > 0 && c != '\n') continue;
    if (c <= 0) end_of_input = true;
    line_buffer.push_or_throw(piece, n);
    return;
  }
}

// Only characters make a line: an input that ends with a newline has no
// empty line after it, and a last line without a newline gets none, so
// template text and line numbers stay those of the source.
bool tokenizer::fill_line() {
  if (end_of_input) return false;
  line_buffer.clear();
  read_rest_of_line();
  bool got = line_buffer.size() > 0;
  line_buffer.push_or_throw(0);
  read_pos = 0;
  if (!got) return false;
  new_line = true;
  ++line;
  return true;
}

int tokenizer::read_char_slowly() {
  if (pushed_char) {
    int c = pushed_char;
    pushed_char = 0;
    return c;
  }
  while (line_buffer[read_pos] == 0)
    if (!fill_line()) return -1;
  return line_buffer[read_pos++];
}

int tokenizer::peek_char() {
  int c = read_char();
  push_back_char(c);
  return c;
}

const char16_t* tokenizer::input_name() const {
  const char16_t* name = input ? input->name() : nullptr;
  return name ? name : u"";
}

const char* tokenizer::token_name(int code) {
  static char single[2];
  switch (code) {
    case tok_eof: return "<eof>";
    case tok_string: return "<string>";
    case tok_identifier: return "<identifier>";
    case tok_integer: return "<integer>";
    case tok_float: return "<float>";
    case tok_symbol: return "<symbol>";
    case tok_template: return "%>...<%";
  }
  if (const char* text = token_text_of(code)) return text;
  single[0] = char(code);
  single[1] = 0;
  return single;
}

void tokenizer::syntax_error(const char* message) {
  compile_position_source() = raising_position;
  struct guard {
    explicit guard(const tokenizer* t) { raising = t; }
    ~guard() { raising = nullptr; }
  } during(this);
  vm->throw_error(error_syntax, message);
}

void tokenizer::warning(const char* message) {
  if (vm && vm->error) stream_printf(*vm->error, u"%s(%d) : warning :%S\n", input_name(), line, message);
}

void tokenizer::place_error(int code) {
  value e = vm->registers[0];
  if (code == error_syntax || !is_error(e)) return;
  protect1 keep(*vm, &e);
  try {
    string_stream place;
    stream_printf(place, u"\t%s\t%d\n", input_name(), line);
    value trace = structure_field(e, 2);
    if (is_string(trace)) place.put_value(*vm, trace);
    set_structure_field(e, 2, make_string_from_tool(*vm, place.text()));
  } catch (const error_event&) {
    // No memory for the longer trace: the error goes on as it was raised.
  }
  vm->registers[0] = e;
}

void tokenizer::expect(int code) { check(next_token(), code); }

void tokenizer::expect_either(int code1, int code2) { check_either(next_token(), code1, code2); }

// Each name is copied before the next is asked for: single characters share
// one buffer.
void tokenizer::check(int found, int code) {
  if (found == code) return;
  char wanted[16], got[16], message[64];
  tool::snprintf(wanted, sizeof wanted, "%s", token_name(code));
  tool::snprintf(got, sizeof got, "%s", token_name(found));
  tool::snprintf(message, sizeof message, "Expecting '%s', found '%s'", wanted, got);
  syntax_error(message);
}

void tokenizer::check_either(int found, int code1, int code2) {
  if (found == code1 || found == code2) return;
  char first[16], second[16], got[16], message[80];
  tool::snprintf(first, sizeof first, "%s", token_name(code1));
  tool::snprintf(second, sizeof second, "%s", token_name(code2));
  tool::snprintf(got, sizeof got, "%s", token_name(found));
  tool::snprintf(message, sizeof message, "Expecting '%s' or '%s', found '%s'", first, second, got);
  syntax_error(message);
}

}  // namespace nlv
