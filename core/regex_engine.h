#pragma once
// The regular-expression engine for UTF-16 text: a pattern compiles into a
// small instruction graph, and a matcher runs it as parallel threads, one
// step per character, reporting the leftmost-longest match. Nothing is
// shared between calls, so compiles and matches may run on any thread.
#include <exception>

#include <cstdint>

namespace tool::reimpl {

// Every compile error; the message is short ASCII text.
class ReError : public std::exception {
 public:
  static constexpr int capacity = 128;
  explicit ReError(const char* message);
  ReError(const char* message, char16_t tail);

  const char16_t* message() const { return wide_; }
  const char* what() const noexcept override { return narrow_; }

 private:
  void append(char16_t c);
  int length_ = 0;
  char16_t wide_[capacity] = {};
  char narrow_[capacity] = {};
};

// A matched span: slot 0 is the whole match, slot n group n. Unset
// positions are null.
struct match_slot {
  const char16_t* start = nullptr;
  const char16_t* end = nullptr;
};

inline constexpr int max_slots = 32;  // the whole match and 31 groups

struct program;
class workspace;

// Throws ReError for a bad pattern and std::bad_alloc when memory runs out.
// With fold_case the literal characters of the pattern
// (not the letters of escapes such as \D) are lower-cased, for matching
// against lower-cased text.
program* compile(const char16_t* pattern, bool fold_case = false);
void free(program* prog);
// The number of parenthesised groups; 0 for null.
int group_count(const program* prog);

// Searches text[0, length) (a zero unit inside also ends it); text is where
// '^' holds first. Fills up to n slots. 1: match, 0: none, -1: no memory.
// A workspace kept between calls saves its allocations; null uses a fresh one.
int exec(const program* prog, const char16_t* text, int length, match_slot* slots, int n,
         workspace* ws = nullptr);
// The same over zero-terminated text.
int exec(const program* prog, const char16_t* text, match_slot* slots, int n);

}  // namespace tool::reimpl
