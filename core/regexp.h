#pragma once
// One compiled pattern with the search state that scripts keep between
// calls: flags, the text searched, where a global search goes on, and the
// spans of the last match and its groups. A search that runs out of memory
// throws std::bad_alloc.
#include <memory>

#include "core/array.h"
#include "core/regex_engine.h"
#include "core/slice.h"
#include "core/wstr.h"

namespace tool {

class regexp {
 public:
  // Positions in 16-bit units from the start of the input; -1 when unset.
  struct range {
    int start = -1;
    int end = -1;
  };

  regexp();
  regexp(const char16_t* pattern, bool ignore_case, bool global);
  ~regexp();
  regexp(const regexp&) = delete;
  regexp& operator=(const regexp&) = delete;

  // False on a compile error, whose text error_message() then gives.
  bool compile(const char16_t* pattern, bool ignore_case, bool global);

  // A new search sequence on text: its first match and every matched group.
  bool exec(const wstring& text);
  // The sequence goes on over the same text: from the last index when
  // global, else from the start again.
  bool exec();
  // Every whole match of text, one after another; groups are not recorded.
  bool exec_all(const wstring& text);

  int match_count() const { return matches_.size(); }
  range match(int i) const { return i >= 0 && i < match_count() ? matches_[i] : range(); }
  int match_start(int i) const { return match(i).start; }
  int match_end(int i) const { return match(i).end; }
  slice<char16_t> match_text(int i) const;

  // The template with $$, $&, $0..$9 replaced from the last match.
  wstring substitute(slice<char16_t> tmpl) const;
  wstring error_message() const { return error_; }

  bool has_program() const { return program_ != nullptr; }
  const wstring& pattern() const { return pattern_; }
  const wstring& input() const { return input_; }
  bool ignore_case() const { return ignore_case_; }
  bool global() const { return global_; }
  int last_index() const { return last_index_; }
  void set_last_index(int i) { last_index_ = i; }

  static constexpr int slot_count = 64;

 private:
  void start_input(const wstring& text);
  bool search();
  bool exec_from(int start);
  void clear_slots();
  int offset(const char16_t* p) const { return int(p - working_.c_str()); }
  int next_start() const;
  void append_slot_text(array<char16_t>& out, int slot) const;

  reimpl::program* program_ = nullptr;
  array<range> matches_;
  reimpl::match_slot slots_[slot_count];
  wstring pattern_;
  wstring input_;
  wstring working_;
  int last_index_ = 0;
  int search_start_ = 0;
  wstring error_;
  bool ignore_case_ = false;
  bool global_ = false;
  int used_slots_ = 0;  // the slots the program can fill; the rest stay unset
  std::unique_ptr<reimpl::workspace> workspace_;
};

}  // namespace tool
