// The pattern lexer: characters, escapes, operators and character classes.
#include <algorithm>

#include "core/regex_parse.h"
#include "core/unicase.h"

namespace tool::reimpl {
namespace {

// Sorted by first code point, overlapping and touching-inside items merge.
void merge_items(code_range* items, int n, char_class& cls) {
  std::stable_sort(items, items + n, [](const code_range& a, const code_range& b) { return a.first < b.first; });
  cls.count = 0;
  for (int i = 0; i < n; ++i) {
    if (cls.count == 0 || items[i].first > cls.ranges[cls.count - 1].last)
      cls.ranges[cls.count++] = items[i];
    else if (items[i].last > cls.ranges[cls.count - 1].last)
      cls.ranges[cls.count - 1].last = items[i].last;
  }
}

}  // namespace

// One pattern character into c; true when a backslash quoted it. The end of
// the pattern reads as 0 from then on, and is never read past: a lone high
// surrogate before it stays a character.
bool parse_state::next_char(uint32_t& c) {
  if (lex_done_) {
    c = 0;
    return true;
  }
  bool quoted = false;
  c = *pos_;
  if (c == u'\\') {
    quoted = true;
    c = *++pos_;
  }
  if (c == 0) {
    lex_done_ = true;
    return quoted;
  }
  pos_ += read_code_point(pos_, pos_ + 2, c);  // pos_[1] is at most the terminator
  return quoted;
}

uint32_t parse_state::literal(uint32_t c) const {
  return fold_ && c <= 0xFFFF ? to_lower(char16_t(c)) : c;
}

int parse_state::lex() {
  uint32_t c;
  if (next_char(c)) {
    if (c == 0) return k_end;
    int p = find_predicate(c | 0x20);
    if (p >= 0 && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
      token_index_ = uint32_t(p);
      return c >= u'a' ? k_pred : k_npred;
    }
    token_char_ = literal(c);
    return k_char;
  }
  switch (c) {
    case 0: return k_end;
    case u'*': return k_star;
    case u'?': return k_quest;
    case u'+': return k_plus;
    case u'|': return k_alt;
    case u'.': return k_any;
    case u'(': return k_open;
    case u')': return k_close;
    case u'^': return k_bol;
    case u'$': return k_eol;
    case u'[': return build_class();
    default: token_char_ = literal(c); return k_char;
  }
}

// After '['. Inside a class a backslash only quotes. At most 32 items (a
// negated class's line feed counts); the class ends after the 32nd and the
// pattern goes on as ordinary text.
int parse_state::build_class() {
  if (int(prog_.classes.size()) >= max_classes)
    throw ReError("too many character classes; limit", char16_t(u'0' + max_classes));
  code_range items[max_class_items];
  int n = 0;
  int kind = k_class;
  uint32_t c;
  bool quoted = next_char(c);
  if (!quoted && c == u'^') {
    kind = k_nclass;
    items[n++] = {u'\n', u'\n'};
    quoted = next_char(c);
  }
  if (!quoted && c == u'-') {
    items[n++] = {u'-', u'-'};
    quoted = next_char(c);
  }
  for (;;) {
    if (c == 0) throw ReError("malformed '[]'");
    if (!quoted && c == u']') break;
    if (!quoted && c == u'-') {
      quoted = next_char(c);
      if (n == 0 || c == 0 || (!quoted && c == u']')) throw ReError("malformed '[]'");
      items[n - 1].last = literal(c);
    } else {
      uint32_t l = literal(c);
      items[n++] = {l, l};
    }
    if (n == max_class_items) break;
    quoted = next_char(c);
  }
  prog_.classes.emplace_back();
  merge_items(items, n, prog_.classes.back());
  token_index_ = uint32_t(prog_.classes.size() - 1);
  return kind;
}

}  // namespace tool::reimpl
