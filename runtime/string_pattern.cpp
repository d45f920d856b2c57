// The pattern methods of String: match, search, split and replace, each
// taking a RegExp or a String. The receiver may be any value; its text is
// that of nlv::to_string. Every global walk moves on past an empty match
// (the core search steps one unit, two across a surrogate pair), so each
// loop ends.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/regexp.h"
#include "engine/error.h"
#include "engine/native_entry.h"
#include "engine/native_args.h"
#include "engine/roots.h"
#include "engine/string_obj.h"
#include "engine/string_obj_alloc.h"
#include "engine/symbol.h"
#include "engine/value_text.h"
#include "engine/vector.h"
#include "engine/vm.h"
#include "runtime/regexp_class.h"
#include "runtime/string_class.h"

namespace nlv {

namespace {

constexpr int32_t default_split_limit = 0x80000;

// The converted receiver, kept in the receiver's cell so it survives
// collections, and its text as a native copy that no collection moves.
struct subject {
  value* cell;
  tool::wstring text;
};

subject read_subject(VM& vm) {
  native_args a(vm);
  value s = to_string(vm, a.self());
  value* cell = &a.self_cell();
  *cell = s;
  return {cell, tool::wstring(string_chars(s), string_length(s))};
}

tool::regexp& pattern_regexp(VM& vm, value pattern) {
  tool::regexp* re = regexp_native(vm, pattern);
  if (!re) vm.throw_error(error_regexp, "wrong RE object");
  return *re;
}

// A pattern from a String, both flags off.
std::unique_ptr<tool::regexp> temporary_regexp(VM& vm, value pattern) {
  auto re = std::make_unique<tool::regexp>();
  std::u16string source(string_chars(pattern), size_t(string_length(pattern)));
  if (!re->compile(source.c_str(), false, false)) vm.throw_error(error_regexp, "bad expression");
  return re;
}

int32_t find_from(const tool::wstring& text, const value pattern_text, int32_t from) {
  const char16_t* t = text.c_str();
  int32_t n = text.length();
  const char16_t* p = string_chars(pattern_text);
  int32_t m = string_length(pattern_text);
  if (m == 1) {  // the usual separator: one unit, found by a plain scan
    for (int32_t i = from; i < n; ++i)
      if (t[i] == p[0]) return i;
    return -1;
  }
  for (int32_t i = from; i + m <= n; ++i) {
    const char16_t* hit = std::char_traits<char16_t>::find(t + i, size_t(n - m - i + 1), p[0]);
    if (!hit) return -1;
    i = int32_t(hit - t);
    if (std::char_traits<char16_t>::compare(hit + 1, p + 1, size_t(m - 1)) == 0) return i;
  }
  return -1;
}

// A new Array of the pieces [start, end) of the text, made with one String
// each; the Array stays on the VM stack while they are made.
value array_of_pieces(VM& vm, const tool::wstring& text, const std::vector<std::pair<int32_t, int32_t>>& pieces) {
  vm.push_checked(make_array(vm, int32_t(pieces.size())));
  for (size_t i = 0; i < pieces.size(); ++i) {
    const char16_t* units = text.c_str() + pieces[i].first;
    int32_t n = pieces[i].second - pieces[i].first;
    // Made in place while the space has room: no call for each piece.
    value piece = try_make_string_to_fill(vm, n);
    if (value_is_set(piece))
      copy_string_units(string_chars(piece), units, n);
    else
      piece = make_string(vm, units, n);
    array_set(vm, vm.stack_top(), int32_t(i), piece);
  }
  return vm.pop();
}

// The match list of a search as an Array of Strings.
value array_of_matches(VM& vm, const tool::regexp& re) {
  vm.push_checked(make_array(vm, re.match_count()));
  for (int i = 0; i < re.match_count(); ++i) {
    value piece = match_text_string(vm, re, i);
    array_set(vm, vm.stack_top(), i, piece);
  }
  return vm.pop();
}

// Hands the match texts of the regexp to a script function as its
// arguments: the whole match first, then every group.
class replace_fun final : public vargs {
 public:
  replace_fun(VM& vm, value fn, const tool::regexp& re) : fn_(&vm, fn), vm_(vm), re_(re) {}
  int count() const override { return re_.match_count(); }
  value get(int i) const override { return match_text_string(vm_, re_, i); }
  value call() { return VM::call_with_vargs(vm_.global_scope(), fn_.get(), *this); }

 private:
  pinned fn_;
  VM& vm_;
  const tool::regexp& re_;
};

// What a replacement function's answer adds: a String's text, a Symbol's
// name, nothing for any other value.
void append_result(std::u16string& out, value v) {
  if (is_string(v)) {
    out.append(string_chars(v), size_t(string_length(v)));
  } else if (is_symbol(v)) {
    tool::wstring name = text_of(v);
    out.append(name.c_str(), size_t(name.length()));
  }
}

bool is_replacement(value v) { return is_string(v) || is_function(v); }

value replace_by_regexp(VM& vm, subject& s, value pattern, value replacement) {
  tool::regexp& re = pattern_regexp(vm, pattern);
  const tool::wstring& text = s.text;
  if (!re.exec(text)) return *s.cell;
  if (!is_replacement(replacement)) vm.throw_wrong_type(replacement);
  std::unique_ptr<replace_fun> fun;
  std::u16string tmpl;
  if (is_function(replacement)) {
    fun = std::make_unique<replace_fun>(vm, replacement, re);
  } else {
    tmpl.assign(string_chars(replacement), size_t(string_length(replacement)));
  }
  // A template without '$' is its own substitution.
  bool literal = !fun && tmpl.find(u'$') == std::u16string::npos;
  std::u16string out;
  out.reserve(size_t(text.length()));
  int32_t copied = 0;
  for (;;) {
    int32_t start = re.match_start(0), end = re.match_end(0);
    out.append(text.c_str() + copied, size_t(start - copied));
    if (fun) {
      append_result(out, fun->call());
    } else if (literal) {
      out.append(tmpl);
    } else {
      tool::wstring part = re.substitute(tool::slice<char16_t>(tmpl.data(), int(tmpl.size())));
      out.append(part.c_str(), size_t(part.length()));
    }
    copied = end;
    // A replacement function may search with the same RegExp; the walk
    // goes on only while the RegExp still searches this text.
    if (!re.global() || re.input().c_str() != text.c_str() || !re.exec()) break;
    if (re.match_start(0) < copied) break;
  }
  out.append(text.c_str() + copied, size_t(text.length() - copied));
  return make_string(vm, out.data(), int32_t(out.size()));
}

// Every occurrence left to right without overlap; an empty pattern never
// occurs. A function replacement is called with each occurrence.
value replace_by_string(VM& vm, subject& s, value pattern, value replacement) {
  if (!is_replacement(replacement)) vm.throw_wrong_type(replacement);
  const tool::wstring& text = s.text;
  int32_t m = string_length(pattern);
  int32_t at = m ? find_from(text, pattern, 0) : -1;
  if (at < 0) return *s.cell;
  vm.push_checked(pattern);
  vm.push_checked(replacement);
  std::u16string out;
  out.reserve(size_t(text.length()));
  int32_t copied = 0;
  std::u16string match;
  // A function's calls, one per occurrence, share one entry: the stack is
  // the same at each.
  std::optional<repeated_call> call;
  if (!is_string(replacement)) call.emplace(vm);
  while (at >= 0) {
    out.append(text.c_str() + copied, size_t(at - copied));
    value repl = vm.stack_cell(0);
    if (is_string(repl)) {
      out.append(string_chars(repl), size_t(string_length(repl)));
    } else {
      value piece = make_string(vm, text.c_str() + at, m);
      append_result(out, (*call)(vm.stack_cell(0), 1, &piece));
    }
    copied = at + m;
    at = find_from(text, vm.stack_cell(1), copied);
  }
  vm.drop(2);
  out.append(text.c_str() + copied, size_t(text.length() - copied));
  return make_string(vm, out.data(), int32_t(out.size()));
}

}  // namespace

value string_match(VM& vm) {
  native_args a(vm);
  a.any(0);
  subject s = read_subject(vm);
  value pattern = a[0];
  if (is_regexp(vm, pattern)) {
    tool::regexp& re = pattern_regexp(vm, pattern);
    bool found = re.global() ? re.exec_all(s.text) : re.exec(s.text);
    return found ? array_of_matches(vm, re) : null_value;
  }
  if (!is_string(pattern)) vm.throw_wrong_type(pattern);
  std::unique_ptr<tool::regexp> re = temporary_regexp(vm, pattern);
  if (!re->exec(s.text)) return null_value;
  return make_regexp_object(vm, re.release());
}

value string_search(VM& vm) {
  native_args a(vm);
  a.any(0);
  subject s = read_subject(vm);
  value pattern = a[0];
  if (is_regexp(vm, pattern)) {
    tool::regexp& re = pattern_regexp(vm, pattern);
    re.set_last_index(0);
    return int_value(re.exec(s.text) ? re.match_start(0) : -1);
  }
  if (!is_string(pattern)) vm.throw_wrong_type(pattern);
  std::unique_ptr<tool::regexp> re = temporary_regexp(vm, pattern);
  return int_value(re->exec(s.text) ? re->match_start(0) : -1);
}

// At most limit cuts; a limit of 0 or below, no match, or an empty String
// separator leave the whole text as the one piece.
value string_split(VM& vm) {
  native_args a(vm);
  a.any(0);
  int32_t limit = a.integer(1, default_split_limit);
  subject s = read_subject(vm);
  value separator = a[0];
  const tool::wstring& text = s.text;
  std::vector<std::pair<int32_t, int32_t>> pieces;
  int32_t from = 0;
  if (is_regexp(vm, separator)) {
    tool::regexp& re = pattern_regexp(vm, separator);
    re.set_last_index(0);
    if (limit > 0 && re.exec_all(text)) {
      int32_t n = std::min(limit, int32_t(re.match_count()));
      for (int32_t i = 0; i < n; ++i) {
        pieces.emplace_back(from, re.match_start(i));
        from = re.match_end(i);
      }
    }
  } else if (is_string(separator)) {
    int32_t m = string_length(separator);
    while (m > 0 && from < text.length() && int32_t(pieces.size()) < limit) {
      int32_t at = find_from(text, separator, from);
      if (at < 0) break;
      pieces.emplace_back(from, at);
      from = at + m;
    }
  } else {
    vm.throw_wrong_type(separator);
  }
  pieces.emplace_back(from, text.length());
  return array_of_pieces(vm, text, pieces);
}

value string_replace(VM& vm) {
  native_args a(vm);
  a.any(0);
  a.any(1);
  subject s = read_subject(vm);
  value pattern = a[0];
  value replacement = a[1];
  if (is_regexp(vm, pattern)) return replace_by_regexp(vm, s, pattern, replacement);
  if (is_string(pattern)) return replace_by_string(vm, s, pattern, replacement);
  vm.throw_error(error_regexp, "first parameter is not a RE object");
}

}  // namespace nlv
