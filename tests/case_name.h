#pragma once
// Names for the cases of parameterised tests. GoogleTest prints a parameter
// it has no printer for as raw bytes, which change from build to build and
// say nothing about the case that failed; these names come from the case's
// own text instead.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace qvtest {

// The text as a GoogleTest name: letters, digits and '_' only, operators
// spelt as words so that "a + b" and "a - b" stay apart, cut to a length a
// test list can still show. The case's index ends the name, which keeps two
// cases with the same start apart and the name stable while the table does
// not change.
inline std::string case_name(std::string_view text, size_t index, size_t max_length = 48) {
  static constexpr struct {
    char c;
    const char* word;
  } words[] = {{'+', "plus"}, {'-', "minus"}, {'*', "times"}, {'/', "slash"}, {'%', "mod"},   {'=', "eq"},
               {'<', "lt"},   {'>', "gt"},    {'!', "not"},   {'&', "and"},   {'|', "or"},    {'^', "xor"},
               {'~', "tilde"}, {'?', "q"},    {'@', "at"},    {'#', "hash"},  {'$', "dollar"}};
  std::string out;
  auto separate = [&] {
    if (!out.empty() && out.back() != '_') out += '_';
  };
  for (char c : text) {
    if (out.size() >= max_length) break;
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      out += c;
      continue;
    }
    const char* word = nullptr;
    for (const auto& w : words)
      if (w.c == c) word = w.word;
    separate();
    if (word) {
      out += word;
      out += '_';
    }
  }
  if (out.size() > max_length) out.resize(max_length);
  separate();
  return out + std::to_string(index);
}

// What a failure prints for a case: its source, quoted and escaped.
inline void print_source(const char* source, std::ostream* os) { *os << ::testing::PrintToString(std::string(source)); }

// Names each case of a table by its source text.
struct by_source {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return case_name(info.param.source, info.index);
  }
};

}  // namespace qvtest
