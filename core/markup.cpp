// The markup tokenizer.
#include "core/markup.h"

#include <cstring>

#include "core/entities.h"

namespace tool::markup {

namespace {

bool is_white(char16_t c) { return c == 0x20 || c == 0x0A || c == 0x0D || c == 0x09 || c == 0x0C; }

bool is_name_char(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

// The most characters read after a '&', ';' included.
constexpr int MAX_REFERENCE = 31;

}  // namespace

bool scanner::name_buffer::is(const char* s) const { return strcmp(text, s) == 0; }

char16_t scanner::get_char() {
  // While the flag is set the input reads as ended, so the scanning loops stop at their test for
  // 0.
  if (too_long_) return 0;
  // A 0 marks the slot as empty, so the end of input needs no special care when pushed back. A
  // newline read again from here is not counted twice.
  if (pushed_) {
    char16_t c = pushed_;
    pushed_ = 0;
    return c;
  }
  char16_t c = input_.get_char();
  if (c == '\n') ++line_;
  return c;
}

char16_t scanner::skip_space() {
  char16_t c;
  do c = get_char();
  while (is_white(c));
  return c;
}

int scanner::get_token(bool word_mode) {
  if (too_long_) return TT_ERROR;
  word_mode_ = word_mode;
  int token = in_head_ ? scan_head() : scan_body();
  if (value_.size() > max_value_) too_long_ = true;
  if (!too_long_) return token;
  // The value is cut to the limit and the token becomes an error; later calls return TT_ERROR at
  // once while the flag stays set.
  value_.truncate(max_value_);
  return TT_ERROR;
}

// After a '&'. A reference ends with ';'; text that is none (a character
// that cannot be in a name, the end of input, or too long a name) is kept
// as written and the character that ended it is read again, so markup after
// a bare '&' is never swallowed.
void scanner::scan_entity() {
  char name[MAX_REFERENCE];
  int n = 0;
  bool closed = false;
  // When 31 characters pass without a ';', none is pushed back, since all of them are in name and
  // are added below.
  while (n < MAX_REFERENCE) {
    char16_t c = get_char();
    if (c == ';') {
      closed = true;
      break;
    }
    if (!is_name_char(c)) {
      push_back(c);
      break;
    }
    name[n++] = char(c);
  }
  if (closed) {
    // "&lt;" adds a single '<' to the value. An unknown name such as "&nope;" gives 0 and falls
    // through to be added as written.
    if (char16_t decoded = html_char_ref(name, n)) {
      add(decoded);
      return;
    }
  }
  add('&');
  for (int i = 0; i < n; ++i) add(char16_t(name[i]));
  if (closed) add(';');
}

int scanner::scan_body() {
  value_.clear();
  char16_t c = get_char();
  if (c == 0) return TT_EOF;
  if (c == '<') return scan_tag();

  bool space = false;
  if (c == '&') {
    scan_entity();  // a reference starts a word even when it decodes to white space
  } else {
    space = is_white(c);
    add(c);
  }

  int result;
  if (!word_mode_) {
    result = TT_TEXT;
    for (c = get_char(); c != 0 && c != '<'; c = get_char())
      c == '&' ? scan_entity() : add(c);
  } else if (space) {
    result = TT_SPACE;
    for (c = get_char(); is_white(c); c = get_char()) add(c);
  } else {
    result = TT_WORD;
    // White space that comes from a reference does not end a word: "a&#32;b" is one word with a
    // space in it.
    for (c = get_char(); c != 0 && c != '<' && !is_white(c); c = get_char())
      c == '&' ? scan_entity() : add(c);
  }
  // The character that ended the run opens the next token; a lost '<' would turn a tag into text.
  push_back(c);
  return result;
}

int scanner::scan_tag() {
  tag_.clear();
  char16_t ch = get_char();
  if (ch == '?') return scan_until("?>", TT_PI);
  bool closing = ch == '/';
  char16_t c = closing ? get_char() : ch;
  while (c != 0) {
    if (is_white(c)) {
      c = skip_space();
      break;
    }
    if (c == '/' || c == '>') break;
    tag_.add(c);
    // The marks are tested after each character, so "<!--x" is known as a comment before the x is
    // read, with no white space needed.
    if (!closing) {
      if (tag_.is("!--")) return scan_until("-->", TT_COMMENT);
      if (tag_.is("![CDATA[")) return scan_until("]]>", TT_CDATA);
      if (tag_.is("!DOCTYPE")) return scan_doctype();
    }
    c = get_char();
  }
  // White space before the '>' is allowed, as in "</b >", but anything else after the name of a
  // closing tag is an error.
  if (closing || c == 0) return c == '>' ? TT_TAIL : TT_ERROR;
  // scan_head reads this character first: for "<br/>" it gets the '/' and returns
  // TT_EMPTY_HEAD_END.
  push_back(c);
  in_head_ = true;
  return TT_HEAD;
}

// Comments, CDATA sections and processing instructions: everything up to
// the closing mark, which is left out.
int scanner::scan_until(const char* end, int token) {
  int n = int(strlen(end));
  for (;;) {
    char16_t c = get_char();
    if (c == 0) return TT_EOF;
    add(c);
    int len = value_.size();
    if (len < n) continue;
    // Comparing the tail of the value copes with partial marks: in "a--->" the last three
    // characters match and "a-" remains.
    int i = 0;
    while (i < n && value_[len - n + i] == char16_t(end[i])) ++i;
    if (i == n) {
      value_.truncate(len - n);
      return token;
    }
  }
}

int scanner::scan_doctype() {
  for (char16_t c = get_char(); c != '>'; c = get_char()) {
    if (c == 0) return TT_EOF;
    add(c);
  }
  return TT_DOCTYPE;
}

int scanner::scan_head() {
  char16_t ch = skip_space();
  if (ch == '>') {
    in_head_ = false;
    return TT_HEAD_END;
  }
  if (ch == '/') {
    char16_t c = get_char();
    if (c == '>') {
      in_head_ = false;
      return TT_EMPTY_HEAD_END;
    }
    // in_head_ stays true, so the next call goes on inside the same tag.
    push_back(c);
    return TT_ERROR;
  }

  attr_.clear();
  value_.clear();
  for (;; ch = get_char()) {
    if (ch == 0) return TT_EOF;
    if (ch == '/' || ch == '>') {
      // An attribute without '=' leaves value_ empty; the mark is kept for the next call, which
      // deals with the end of the head.
      push_back(ch);
      return TT_ATTR;
    }
    if (ch == '=') return scan_attr_value();
    if (is_white(ch)) {
      char16_t c = skip_space();
      if (c == '=') return scan_attr_value();
      push_back(c);
      return TT_ATTR;
    }
    if (ch == '<') return TT_ERROR;
    attr_.add(ch);
  }
}

int scanner::scan_attr_value() {
  char16_t c = skip_space();
  if (c == '"' || c == '\'') {
    char16_t quote = c;
    for (c = get_char(); c != quote; c = get_char()) {
      if (c == 0) return TT_ERROR;
      c == '&' ? scan_entity() : add(c);
    }
    return TT_ATTR;
  }
  if (c == '>') {
    // "a=>" gives an empty value, and the '>' still closes the head on the next call.
    push_back(c);
    return TT_ATTR;
  }
  for (;; c = get_char()) {
    if (c == 0) return TT_ERROR;
    if (is_white(c)) return TT_ATTR;
    if (c == '/' || c == '>') {
      push_back(c);
      return TT_ATTR;
    }
    c == '&' ? scan_entity() : add(c);
  }
}

}  // namespace tool::markup
