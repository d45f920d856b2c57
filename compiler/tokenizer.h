#pragma once
// The front of the one-pass script compiler: turns the characters of a
// script stream into tokens. The source is read one line at a time into a
// line buffer; the parser gets one token and one character of look-back,
// and starts the regular-expression and stringizer scanners itself, since
// only it knows where they may stand.
//
// The compiler block derives from tokenizer, so the parser reaches these
// fields and operations as the compiler's own. One compiler per VM, run on
// the VM's thread: nothing here is re-entrant.
#include <cstdint>

#include "core/array.h"

namespace nlv {

class VM;
class stream;

// Token codes: 0 is the end of input, a single-character token is the
// character itself, longer tokens and keywords have the codes below.
enum token : int32_t {
  tok_eof = 0,
  tok_string = 256,
  tok_identifier = 257,
  tok_integer = 258,  // also a character literal
  tok_float = 259,
  tok_symbol = 260,   // #name
  tok_function = 261,
  tok_var = 262,
  tok_if = 263,
  tok_else = 264,
  tok_while = 265,
  tok_return = 266,
  tok_for = 267,
  tok_break = 268,
  tok_continue = 269,
  tok_do = 270,
  tok_switch = 271,
  tok_case = 272,
  tok_default = 273,
  tok_null = 274,
  tok_le = 275,              // <=
  tok_eq = 276,              // ==
  tok_ne = 277,              // !=
  tok_ge = 278,              // >=
  tok_shl = 279,             // <<
  tok_shr = 280,             // >>
  tok_and = 281,             // &&
  tok_or = 282,              // ||
  tok_inc = 283,             // ++
  tok_dec = 284,             // --
  tok_add_assign = 285,      // +=
  tok_sub_assign = 286,      // -=
  tok_mul_assign = 287,      // *=
  tok_div_assign = 288,      // /=
  tok_mod_assign = 289,      // %=
  tok_and_assign = 290,      // &=
  tok_or_assign = 291,       // |=
  tok_xor_assign = 292,      // ^=
  tok_shl_assign = 293,      // <<=
  tok_shr_assign = 294,      // >>=
  tok_type = 295,
  tok_super = 296,
  tok_new = 297,
  tok_range = 298,           // ..
  tok_try = 299,
  tok_catch = 300,
  tok_finally = 301,
  tok_throw = 302,
  tok_typeof = 303,
  tok_instanceof = 304,
  tok_in = 305,
  tok_template = 306,        // %>...<%
  tok_identical = 307,       // ===
  tok_not_identical = 308,   // !==
  tok_property = 309,
  tok_const = 310,
  tok_get = 311,
  tok_set = 312,
  tok_include = 313,
  tok_like = 314,
  tok_ushl = 315,            // <<<
  tok_ushr = 316,            // >>>
  tok_ushl_assign = 317,     // <<<=
  tok_ushr_assign = 318,     // >>>=
  tok_head_cut = 319,        // ~/  the part before the first occurrence
  tok_tail_cut = 320,        // ~%  the part after the first occurrence
  tok_head_cut_last = 321,   // /~  the part before the last occurrence
  tok_tail_cut_last = 322,   // %~  the part after the last occurrence
  tok_class = 323,
  tok_namespace = 324,
  tok_assert = 325,
  tok_this = 326,
  tok_delete = 327,
  tok_otherwise = 328,
  tok_file = 329,            // __FILE__
  tok_line = 330,            // __LINE__
  tok_trace = 331,           // __TRACE__
  tok_debug = 332,
};

// ASCII letters, decimal digits, '$', '@' and '_'.
constexpr bool is_identifier_char(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' ||
         c == '@' || c == '_';
}

class tokenizer {
 public:
  static constexpr int token_text_size = 256;

  explicit tokenizer(VM* owner = nullptr) : vm(owner) {}

  // Makes the stream the input and starts reading it: a leading U+FEFF is
  // dropped and a first line that begins with "#!" is skipped.
  void attach_input(stream* s);

  // The pushed-back token if there is one, else the next token scanned.
  int next_token() {
    if (pushed_token == -1) return scan();
    int code = pushed_token;
    pushed_token = -1;
    return code;
  }
  // A second push-back overwrites the first.
  void push_back_token(int code) { pushed_token = code; }
  // The next character, -1 at the end of the input. Inline for the
  // characters of the current line, the scanners' every step.
  int read_char() {
    if (!pushed_char) {
      char16_t c = line_buffer[read_pos];
      if (c) {
        ++read_pos;
        return c;
      }
    }
    return read_char_slowly();
  }
  // The next character, left to be read again.
  int peek_char();
  // Character 0 cannot be pushed back; -1 (the end) can.
  void push_back_char(int c) { pushed_char = c; }

  // The token's name for messages; single characters come back in one static
  // buffer, valid until the next call.
  static const char* token_name(int code);

  // Raises error_syntax with the message, the input's name and the line.
  [[noreturn]] void syntax_error(const char* message);
  // Writes the message, the input's name and the line to the VM's error
  // stream; compiling goes on.
  void warning(const char* message);
  // An error that ended a compilation and whose message does not name its
  // place (any error but a syntax error: "Division by zero" of folding,
  // "Too much code", ...) gets the input's name and the line as the first
  // line of its trace, the place a syntax error's message ends with.
  void place_error(int code);
  void expect(int code);
  void expect_either(int code1, int code2);
  void check(int found, int code);
  void check_either(int found, int code1, int code2);

  // After the parser took '/' or "/=": the body up to the next unescaped '/'
  // into the wide text, the flags (g, i, m) into the token text.
  void scan_regexp();
  // One raw text piece of a $name(...) call into the wide text; depth counts
  // the open parentheses (1 for the call's own) and is kept up to date.
  // Answers the stop character, ')' or '{', which is not stored.
  int scan_stringizer(int& depth);

  // The wide text, terminated by a NUL that wide_length does not count.
  const char16_t* wide_chars() const { return wide_text.head() ? wide_text.head() : u""; }
  int wide_length() const { return wide_text.size(); }
  // The input's name, "" when it has none.
  const char16_t* input_name() const;

  VM* vm;
  stream* input = nullptr;
  int32_t integer_value = 0;
  double float_value = 0;
  char token_text[token_text_size] = {};
  tool::array<char16_t> wide_text;
  bool new_line = false;
  int32_t line = 0;
  int32_t pushed_token = -1;
  int32_t pushed_char = 0;
  tool::array<char16_t> line_buffer;
  int32_t read_pos = 0;
  bool end_of_input = false;

 private:
  int scan();
  // read_char for a pushed-back character or at the end of the line.
  int read_char_slowly();
  int scan_operator(int c);
  int scan_number(int c, bool after_dot);
  int scan_prefixed(int base);
  int scan_identifier(int c);
  int scan_symbol();
  int scan_string(int delimiter);
  int scan_char_literal();
  int scan_template();
  int scan_escape();
  void skip_block_comment();
  bool fill_line();
  bool append_line_char(int c);
  void read_rest_of_line();
  int follow(int next, int code, int otherwise);
  void set_text(const char* text);
  void put_text(int& n, int c, const char* too_long);
};

}  // namespace nlv
