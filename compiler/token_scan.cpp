// The scanners: operators, numbers, names, symbols, strings, character
// literals and template text, and the regular-expression and stringizer
// pieces that the parser starts.
#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <limits>

#include "compiler/token_names.h"
#include "compiler/tokenizer.h"
#include "core/number_parse.h"

namespace nlv {

namespace {

// Pushed back by the number scanner in place of the two dots of "1..5".
constexpr int range_marker = 1;

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A float token's value, correctly rounded (the nearest double, ties to
// even). Text beyond the double range reads as infinity, text below it as
// zero, as the decimal conversion of the language has it.
double decimal_to_double(const char* text, const char* end) {
  double d = 0;
  auto [stop, ec] = std::from_chars(text, end, d, std::chars_format::general);
  if (ec != std::errc::result_out_of_range) return d;
  // Out of range: with at most 255 digits a token gets there only by its
  // exponent, too small when negative and too large otherwise.
  const char* e = std::find_if(text, stop, [](char c) { return c == 'e' || c == 'E'; });
  bool negative_exponent = e + 1 < stop && e[1] == '-';
  return negative_exponent ? 0.0 : std::numeric_limits<double>::infinity();
}

// The value of c as a digit of base, or -1.
int digit_value(int c, int base) {
  int d = is_digit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
  return d < base ? d : -1;
}

struct operator_step {
  int from, next, code;
};

constexpr operator_step operator_steps[] = {
    {'!', '=', tok_ne},           {tok_ne, '=', tok_not_identical},
    {'%', '=', tok_mod_assign},   {'%', '~', tok_tail_cut_last},
    {'%', '>', tok_template},     {'&', '&', tok_and},
    {'&', '=', tok_and_assign},   {'*', '=', tok_mul_assign},
    {'+', '+', tok_inc},          {'+', '=', tok_add_assign},
    {'-', '-', tok_dec},          {'-', '=', tok_sub_assign},
    {'/', '=', tok_div_assign},   {'/', '~', tok_head_cut_last},
    {'<', '=', tok_le},           {'<', '<', tok_shl},
    {tok_shl, '=', tok_shl_assign}, {tok_shl, '<', tok_ushl},
    {tok_ushl, '=', tok_ushl_assign}, {'=', '=', tok_eq},
    {tok_eq, '=', tok_identical}, {'>', '=', tok_ge},
    {'>', '>', tok_shr},          {tok_shr, '=', tok_shr_assign},
    {tok_shr, '>', tok_ushr},     {tok_ushr, '=', tok_ushr_assign},
    {'^', '=', tok_xor_assign},   {'|', '|', tok_or},
    {'|', '=', tok_or_assign},    {'~', '%', tok_tail_cut},
    {'~', '/', tok_head_cut},
};

// The characters that lengthen some operator: after any other character an
// operator is complete without a look at the table.
struct char_set {
  uint64_t bits[2] = {};
  constexpr bool has(int c) const { return c >= 0 && c < 128 && (bits[c >> 6] >> (c & 63) & 1); }
};

constexpr char_set make_continuations() {
  char_set set;
  for (const operator_step& step : operator_steps) set.bits[step.next >> 6] |= uint64_t(1) << (step.next & 63);
  return set;
}

constexpr char_set continuations = make_continuations();

// Gathers the characters of a wide text, which goes to the tokenizer's wide
// text a piece at a time; finish ends it with the NUL behind the text.
class wide_pieces {
 public:
  explicit wide_pieces(tool::array<char16_t>& text) : text_(text) { text_.clear(); }
  void put(int c) {
    if (n_ == piece_size) flush();
    piece_[n_++] = char16_t(c);
  }
  void finish() {
    flush();
    text_.push_or_throw(0);
    text_.truncate(text_.size() - 1);
  }

 private:
  void flush() {
    text_.push_or_throw(piece_, n_);
    n_ = 0;
  }
  static constexpr int piece_size = 64;
  tool::array<char16_t>& text_;
  char16_t piece_[piece_size];
  int n_ = 0;
};

}  // namespace

void tokenizer::set_text(const char* text) {
  std::strncpy(token_text, text, token_text_size - 1);
  token_text[token_text_size - 1] = 0;
}

// Stores c at position n of the token text; the 256th character raises the
// given message, so the text never overflows.
void tokenizer::put_text(int& n, int c, const char* too_long) {
  if (n >= token_text_size - 1) syntax_error(too_long);
  token_text[n++] = char(c);
  token_text[n] = 0;
}

int tokenizer::scan() {
  for (;;) {
    int c;
    // The blanks of the current line are passed over in place.
    if (!pushed_char) {
      const char16_t* text = line_buffer.head();
      while (is_space(text[read_pos])) ++read_pos;
    }
    while (is_space(c = read_char())) {
    }
    if (c < 0) return tok_eof;
    if (c == '/') {
      int n = read_char();
      if (n == '/') {
        while ((c = read_char()) >= 0 && c != '\n') {
        }
        continue;
      }
      if (n == '*') {
        skip_block_comment();
        continue;
      }
      push_back_char(n);
    }
    if (c == range_marker) {
      set_text("..");
      return tok_range;
    }
    if (c == '.') {
      int n = read_char();
      if (is_digit(n)) {
        push_back_char(n);
        return scan_number('.', true);
      }
      if (n == '.') {
        set_text("..");
        return tok_range;
      }
      push_back_char(n);
      set_text(".");
      return '.';
    }
    if (c == '"' || c == '`') return scan_string(c);
    if (c == '\'') return scan_char_literal();
    if (c == '#') return scan_symbol();
    if (is_digit(c)) return scan_number(c, false);
    if (is_identifier_char(c)) return scan_identifier(c);
    if (c >= 128) syntax_error("invalid character");
    return scan_operator(c);
  }
}

void tokenizer::skip_block_comment() {
  for (int c = read_char(); c >= 0;) {
    int n = read_char();
    if (c == '*' && n == '/') return;
    c = n;
  }
}

// Operators grow one character at a time, longest first: a token (or a
// first character) followed by the character becomes the longer token.
int tokenizer::scan_operator(int c) {
  int code = c;
  for (;;) {
    int n = read_char();
    int longer = 0;
    if (continuations.has(n)) {
      for (const operator_step& step : operator_steps)
        if (step.from == code && step.next == n) longer = step.code;
    }
    if (!longer) {
      push_back_char(n);
      break;
    }
    code = longer;
    if (code == tok_template) return scan_template();
  }
  if (const char* text = token_text_of(code)) {
    set_text(text);
  } else {
    token_text[0] = char(code);
    token_text[1] = 0;
  }
  return code;
}

int tokenizer::scan_number(int c, bool after_dot) {
  if (c == '0') {
    int n = read_char();
    if (n == 'b' || n == 'B') return scan_prefixed(2);
    if (n == 'x' || n == 'X') return scan_prefixed(16);
    push_back_char(n);
    if (digit_value(n, 8) >= 0) return scan_prefixed(8);
  }
  const char* too_long = "number too long";
  int len = 0;
  bool is_float = after_dot;
  put_text(len, c, too_long);
  while (is_digit(c = read_char())) put_text(len, c, too_long);
  if (c == '.' && !after_dot) {
    c = read_char();
    if (c == '.') {
      c = range_marker;
    } else {
      put_text(len, '.', too_long);
      while (is_digit(c)) put_text(len, c, too_long), c = read_char();
      is_float = true;
    }
  }
  if (c == 'e' || c == 'E') {
    put_text(len, c, too_long);
    c = read_char();
    if (c == '+' || c == '-') put_text(len, c, too_long), c = read_char();
    while (is_digit(c)) put_text(len, c, too_long), c = read_char();
    is_float = true;
  }
  push_back_char(c);
  if (is_float) {
    float_value = decimal_to_double(token_text, token_text + len);
    return tok_float;
  }
  integer_value = tool::parse_long(token_text, token_text + len, nullptr, 10);  // saturates
  return tok_integer;
}

// Digits of base 2, 8 or 16 (the octal ones still to be read); the value
// wraps around in 32 bits.
int tokenizer::scan_prefixed(int base) {
  uint32_t value = 0;
  int len = 0, c, d;
  while ((d = digit_value(c = read_char(), base)) >= 0) {
    put_text(len, c >= 'a' ? c - 'a' + 'A' : c, "number too long");
    value = value * uint32_t(base) + uint32_t(d);
  }
  push_back_char(c);
  integer_value = int32_t(value);
  return tok_integer;
}

// A name never goes on past its line, whose characters are read in place;
// the character after it is read and pushed back, as read_char would. The
// first character was just read, so nothing is pushed back.
int tokenizer::scan_identifier(int c) {
  assert(!pushed_char);
  const char16_t* text = line_buffer.head();
  int at = read_pos, len = 0;
  for (;;) {
    if (len >= token_text_size - 1) {
      read_pos = at;
      token_text[len] = 0;
      syntax_error("identifier too long");
    }
    token_text[len++] = char(c);
    c = text[at];
    if (!is_identifier_char(c)) break;
    ++at;
  }
  read_pos = at;
  token_text[len] = 0;
  push_back_char(read_char());
  int code = keyword_code(token_text, len);
  return code ? code : tok_identifier;
}

int tokenizer::scan_symbol() {
  int len = 0, c;
  token_text[0] = 0;
  while (is_identifier_char(c = read_char()) || c == '-' || c == '+')
    put_text(len, c, "identifier is too long");
  push_back_char(c);
  return tok_symbol;
}

// The character after a backslash; the backslash itself at the end of input.
int tokenizer::scan_escape() {
  int c = read_char();
  switch (c) {
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case -1: push_back_char(-1); return '\\';
  }
  int base = 0, digits = 0, value = 0;
  if (c >= '0' && c <= '7') base = 8, digits = 2, value = c - '0';
  if (c == 'u') base = 16, digits = 4;
  if (c == 'x') base = 16, digits = 2;
  if (!base) return c;
  for (int d; digits > 0; --digits) {
    int n = read_char();
    if ((d = digit_value(n, base)) < 0) {
      push_back_char(n);
      break;
    }
    value = value * base + d;
  }
  return value;
}

int tokenizer::scan_string(int delimiter) {
  wide_pieces text(wide_text);
  for (int c; (c = read_char()) != delimiter;) {
    if (c < 0) syntax_error("end of file in literal string");
    text.put(c == '\\' ? scan_escape() : c);
  }
  text.finish();
  return tok_string;
}

int tokenizer::scan_char_literal() {
  int c = read_char();
  if (c == '\\') c = scan_escape();
  integer_value = c;
  token_text[0] = char(c);
  token_text[1] = 0;
  if (read_char() != '\'') syntax_error("Expecting a closing single quote");
  return tok_integer;
}

int tokenizer::scan_template() {
  wide_pieces text(wide_text);
  int c;
  while ((c = read_char()) == '\n' || c == '\r') {
  }
  for (; c >= 0; c = read_char()) {
    if (c == '<') {
      int n = read_char();
      if (n == '%') break;
      text.put('<');
      if (n < 0) break;
      text.put(n);
      continue;
    }
    text.put(c == '\\' ? scan_escape() : c);
  }
  text.finish();
  set_text("%>...<%");
  return tok_template;
}

void tokenizer::scan_regexp() {
  wide_pieces text(wide_text);
  for (int c; (c = read_char()) != '/';) {
    if (c < 0) syntax_error("end of file in literal regexp");
    text.put(c);
    if (c == '\\') {
      if ((c = read_char()) < 0) syntax_error("end of file in literal regexp");
      text.put(c);
    }
  }
  text.finish();
  int len = 0, c;
  token_text[0] = 0;
  while ((c = read_char()) == 'g' || c == 'i' || c == 'm') put_text(len, c, "too many regexp flags");
  push_back_char(c);
}

int tokenizer::scan_stringizer(int& depth) {
  wide_pieces text(wide_text);
  for (;;) {
    int c = read_char();
    if (c < 0) syntax_error("end of file in stringizer expression");
    if (c == '{' || (c == ')' && depth == 1)) {
      text.finish();
      return c;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == '\r') continue;
    text.put(c == '\\' ? scan_escape() : c);
  }
}

}  // namespace nlv
