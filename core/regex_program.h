#pragma once
// The compiled form of a pattern, shared by the compiler and the matcher.
#include <cstdint>
#include <vector>

#include "core/regex_engine.h"

namespace tool::reimpl {

// Instruction kinds. The operator kinds double as parser tokens, and their
// order is their binding strength, weakest first.
enum kind : int {
  k_char = 0x7F,
  k_start = 0x80,  // parser only
  k_close = 0x81,
  k_open = 0x82,
  k_alt = 0x83,
  k_concat = 0x84,  // parser only
  k_star = 0x85,    // parser only
  k_plus = 0x86,    // parser only
  k_quest = 0x87,   // parser only
  k_any = 0xC0,
  k_nop = 0xC2,
  k_bol = 0xC3,
  k_eol = 0xC4,
  k_class = 0xC5,
  k_nclass = 0xC6,
  k_pred = 0xC7,
  k_npred = 0xC9,
  k_end = 0xFF,
};

inline bool is_operator(int token) { return (token & 0xC0) == 0x80; }

// The code point of the units at p (p < end) and how many units it takes: a
// high surrogate joins only a low surrogate that follows it before end, so
// a lone one is a character by itself.
inline int read_code_point(const char16_t* p, const char16_t* end, uint32_t& c) {
  c = *p;
  if (c >= 0xD800 && c <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
    c = (c - 0xD800) * 1024 + (p[1] - 0xDC00) + 0x10000;
    return 2;
  }
  return 1;
}

inline constexpr int max_classes = 32;
inline constexpr int max_class_items = 32;

// A set of ASCII units as two 64-bit words.
struct ascii_set {
  uint64_t bits[2] = {};

  bool has(uint32_t c) const { return c < 0x80 && ((bits[c >> 6] >> (c & 63)) & 1); }
  void add(uint32_t c) {
    if (c < 0x80) bits[c >> 6] |= uint64_t(1) << (c & 63);
  }
};

struct code_range {
  uint32_t first;
  uint32_t last;
};

struct char_class {
  int count = 0;
  code_range ranges[max_class_items];

  bool contains(uint32_t c) const {
    for (int i = 0; i < count; ++i)
      if (c >= ranges[i].first && c <= ranges[i].last) return true;
    return false;
  }
};

// A character predicate: a set of Unicode categories as two masks.
struct predicate {
  char16_t letter;
  uint32_t mask1;
  uint32_t mask2;
};

struct instruction {
  int kind;
  // By kind: the code point, the class or predicate index, the group number,
  // or the instruction index of the alternation's second branch.
  uint32_t operand;
  int next;  // instruction index; -1 while unlinked
  // For the class and predicate kinds, the ASCII units they accept (their
  // negation applied), so that the common text is tested by one bit.
  ascii_set ascii;
};

// The units at which a match can begin: a bit per ASCII unit and ranges of
// the others. A character beyond U+FFFF begins with its high surrogate, so
// the set takes all of them for it.
struct start_units {
  static constexpr int max_wide_ranges = 64;
  ascii_set ascii;
  std::vector<code_range> wide;

  bool has(char16_t u) const {
    if (u < 0x80) return ascii.has(u);
    for (const code_range& r : wide)
      if (u >= r.first && u <= r.last) return true;
    return false;
  }
  // False when the set would grow past its bound.
  bool add(uint32_t first, uint32_t last);
};

// Where a thread goes on from one place of the program without taking a
// character: the consuming instructions it reaches and whether it reaches
// the end. A place whose way passes a line test ('^', '$') has none: its
// way depends on the text, so the matcher walks it there.
struct follow_set {
  int first = 0;  // into program::follow_items
  int count = 0;
  bool ends = false;
  bool walked = true;  // no set: the matcher walks the instructions
  // The set is its own instruction alone, and the end: each character the
  // instruction takes makes the match one character longer.
  bool self_loop = false;
};

struct program {
  int start = -1;
  int groups = 0;  // parenthesised groups, numbered 1..groups
  std::vector<char_class> classes;
  std::vector<instruction> code;
  // Where a match can begin: at one of a set of units, or at the start of a
  // line.
  enum hint_kind { none, at_units, at_bol } hint = none;
  start_units first;
  // For searches that want the whole match alone: what follows a character
  // taken at each consuming instruction (indexed by instruction), and what
  // a thread starting at the program's start reaches. Empty when the sets
  // would grow past their bound; the matcher then walks every way.
  std::vector<follow_set> follows;
  follow_set start_follow;
  std::vector<int> follow_items;
};

// Fills the follow sets of a linked program (regex_follow.cpp).
void gather_follows(program& prog);

// The index of the predicate named by a lower-case letter, or -1.
int find_predicate(uint32_t lower_letter);
bool test_predicate(uint32_t index, uint32_t code);
// The ASCII members of a predicate.
const ascii_set& predicate_ascii(uint32_t index);

// Whether a consuming instruction takes the character c; the ASCII bits of
// class and predicate kinds must be filled (compile does).
inline bool accepts(const program& prog, const instruction& in, uint32_t c) {
  switch (in.kind) {
    case k_char: return c == in.operand;
    case k_any: return c != u'\n';
    case k_class:
    case k_nclass:
    case k_pred:
    case k_npred:
      if (c < 0x80) return in.ascii.has(c);
      break;
    default: return false;
  }
  bool in_set = in.kind == k_class || in.kind == k_nclass ? prog.classes[in.operand].contains(c)
                                                          : test_predicate(in.operand, c);
  return in_set == (in.kind == k_class || in.kind == k_pred);
}

}  // namespace tool::reimpl
