// The regular-expression object. Ignoring case lower-cases a working copy
// of the input (of the same length, so positions hold in both) and the
// literal characters of the pattern; the spans reported and the text that
// substitutions insert come from the input itself.
#include "core/regexp.h"

#include "core/regex_threads.h"

namespace tool {

regexp::regexp() { clear_slots(); }

regexp::regexp(const char16_t* pattern, bool ignore_case, bool global) : regexp() {
  compile(pattern, ignore_case, global);
}

regexp::~regexp() { reimpl::free(program_); }

void regexp::clear_slots() {
  for (reimpl::match_slot& s : slots_) s = {};
}

bool regexp::compile(const char16_t* pattern, bool ignore_case, bool global) {
  pattern_ = pattern;
  ignore_case_ = ignore_case;
  global_ = global;
  last_index_ = 0;
  input_.clear();
  working_.clear();
  matches_.clear();
  clear_slots();
  reimpl::free(program_);
  program_ = nullptr;
  used_slots_ = 0;
  try {
    program_ = reimpl::compile(pattern_.c_str(), ignore_case_);
  } catch (const reimpl::ReError& e) {
    error_ = e.message();
    return false;
  }
  used_slots_ = reimpl::group_count(program_) + 1;
  if (used_slots_ > reimpl::max_slots) used_slots_ = reimpl::max_slots;
  return true;
}

void regexp::start_input(const wstring& text) {
  input_ = text;
  working_ = text;
  if (ignore_case_) working_.to_lower();
  last_index_ = 0;
}

// One engine run over the working copy from the search start, which is the
// text start for the engine ('^' holds there).
bool regexp::search() {
  for (int i = 0; i < used_slots_; ++i) slots_[i] = {};
  if (!program_ || search_start_ < 0 || search_start_ >= working_.length()) return false;
  if (!workspace_) workspace_ = std::make_unique<reimpl::workspace>();
  int found = reimpl::exec(program_, working_.c_str() + search_start_, working_.length() - search_start_, slots_,
                           used_slots_, workspace_.get());
  // Out of memory is no answer: it must not read as "no match".
  if (found < 0) throw std::bad_alloc();
  return found > 0;
}

// Where a global search goes on: after the match, and one character further
// after an empty one, so that a repeated search always moves.
int regexp::next_start() const {
  int end = offset(slots_[0].end);
  if (slots_[0].start != slots_[0].end) return end;
  const char16_t* p = working_.c_str() + end;
  bool pair = end + 1 < working_.length() && p[0] >= 0xD800 && p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF;
  return end + (pair ? 2 : 1);
}

bool regexp::exec(const wstring& text) {
  start_input(text);
  return exec_from(0);
}

bool regexp::exec() { return exec_from(global_ ? last_index_ : 0); }

// One search; records the whole match and every matched group, leaving
// unmatched groups before the last matched one at {-1, -1}.
bool regexp::exec_from(int start) {
  search_start_ = start;
  matches_.clear();
  if (!search()) {
    last_index_ = 0;
    return false;
  }
  last_index_ = next_start();
  for (int i = 0; i < used_slots_; ++i) {
    if (!slots_[i].start || !slots_[i].end) continue;
    if (!matches_.set_size(i + 1)) throw std::bad_alloc();
    matches_[i] = {offset(slots_[i].start), offset(slots_[i].end)};
  }
  return true;
}

bool regexp::exec_all(const wstring& text) {
  start_input(text);
  matches_.clear();
  for (;;) {
    search_start_ = last_index_;
    if (!search()) break;
    last_index_ = next_start();
    matches_.push_or_throw({offset(slots_[0].start), offset(slots_[0].end)});
  }
  last_index_ = 0;
  return !matches_.is_empty();
}

slice<char16_t> regexp::match_text(int i) const {
  range r = match(i);
  if (r.start < 0 || r.end < 0) return {};
  return slice<char16_t>(input_.c_str() + r.start, input_.c_str() + r.end);
}

void regexp::append_slot_text(array<char16_t>& out, int slot) const {
  const reimpl::match_slot& s = slots_[slot];
  if (!s.start || !s.end) return;
  out.push_or_throw(input_.c_str() + offset(s.start), int(s.end - s.start));
}

wstring regexp::substitute(slice<char16_t> tmpl) const {
  array<char16_t> out;
  for (int i = 0; i < tmpl.length; ++i) {
    char16_t c = tmpl[i];
    if (c != u'$') {
      out.push_or_throw(c);
      continue;
    }
    if (++i >= tmpl.length) break;  // a dollar at the very end is dropped
    c = tmpl[i];
    if (c == u'&')
      append_slot_text(out, 0);
    else if (c >= u'0' && c <= u'9')
      append_slot_text(out, c - u'0');
    else
      out.push_or_throw(c);  // "$$" gives one dollar, "$x" the x alone
  }
  return wstring(out.head(), out.size());
}

}  // namespace tool
