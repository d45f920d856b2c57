#pragma once
// tool::markup::scanner: a pull tokenizer for XML and HTML text. It cuts
// the text into a flat run of tokens and checks no nesting. The text of one
// token is bounded: a longer one stops the scan with an error, so hostile
// input cannot make the scanner hold more than that bound.
#include "core/array.h"
#include "core/slice.h"

namespace tool::markup {

// A source of characters; 0 is the end, and stays the end once reached.
template <typename C>
class instream {
 public:
  virtual ~instream() = default;
  virtual C get_char() = 0;
};

class scanner {
 public:
  enum token : int {
    TT_ERROR = -1,
    TT_EOF = 0,
    TT_HEAD = 1,            // '<' and a tag name
    TT_TAIL = 2,            // a closing tag
    TT_HEAD_END = 3,        // '>' ending a start tag
    TT_EMPTY_HEAD_END = 4,  // "/>"
    TT_ATTR = 5,            // an attribute name and its value
    TT_TEXT = 6,
    TT_COMMENT = 7,
    TT_CDATA = 8,
    TT_PI = 9,
    TT_WORD = 10,   // word mode: a run of non-white characters
    TT_SPACE = 11,  // word mode: a run of white space
    TT_DOCTYPE = 12,
  };

  // The longest token text a scanner keeps by default, in UTF-16 units.
  static constexpr int default_max_value = 1 << 22;

  // A token whose text would pass max_value units (1 to default_max_value)
  // gives TT_ERROR, and so does every call after it.
  explicit scanner(instream<char16_t>& input, int max_value = default_max_value)
      : input_(input), max_value_(max_value > 0 && max_value <= default_max_value ? max_value : default_max_value) {}
  scanner(const scanner&) = delete;
  scanner& operator=(const scanner&) = delete;

  // Word mode splits text into words and runs of white space.
  int get_token(bool word_mode = false);

  slice<char16_t> value() const { return value_.as_slice(); }
  // Names keep the low 8 bits of each of their first 127 characters.
  const char* tag_name() const { return tag_.text; }
  const char* attr_name() const { return attr_.text; }
  int line_no() const { return line_; }

 private:
  struct name_buffer {
    char text[128] = {};
    int length = 0;
    void clear() { text[length = 0] = 0; }
    void add(char16_t c) {
      if (length < 127) {
        text[length++] = char(c);
        text[length] = 0;
      }
    }
    bool is(const char* s) const;
  };

  int scan_body();
  int scan_head();
  int scan_tag();
  int scan_attr_value();
  int scan_until(const char* end, int token);
  int scan_doctype();
  void scan_entity();

  char16_t get_char();
  char16_t skip_space();
  void push_back(char16_t c) { pushed_ = c; }
  // Comments, CDATA sections and processing instructions hold their
  // closing mark (at most 3 units) for a moment before it is cut off.
  static constexpr int closing_mark_room = 3;
  void add(char16_t c) {
    if (value_.size() < max_value_ + closing_mark_room)
      value_.push_or_throw(c);
    else
      too_long_ = true;
  }

  bool in_head_ = false;
  array<char16_t> value_;
  name_buffer tag_;
  name_buffer attr_;
  instream<char16_t>& input_;
  char16_t pushed_ = 0;
  int line_ = 1;
  bool word_mode_ = false;
  int max_value_;
  // Set when a token passed the bound: the input then reads as ended.
  bool too_long_ = false;
};

}  // namespace tool::markup
