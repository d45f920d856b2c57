// Template sources: the text before the first code, the text between code
// parts, and the end of the source, which adds no text of its own.
#include "tests/compiler/compile_fixture.h"

using namespace qv_test;

namespace {

struct template_case {
  const char* source;
  const char* texts;  // the texts written, each in brackets, in order
};

class template_texts : public compile_fixture, public ::testing::WithParamInterface<template_case> {
 protected:
  // The string literals that OUTPUT instructions write, in code order.
  std::string texts_of(nlv::value f) {
    std::string l = nlv::disassemble(*vm, code_of(f)), out, pending;
    for (size_t at = 0; at < l.size();) {
      size_t quote = l.find(" LIT ", at);
      size_t output = l.find(" OUTPUT\n", at);
      if (output == std::string::npos) break;
      if (quote != std::string::npos && quote < output) {
        size_t open = l.find('"', quote);
        size_t close = l.find("\"\n", open + 1);
        pending = l.substr(open + 1, close - open - 1);
        at = close + 2;
        continue;
      }
      out += "[" + pending + "]";
      pending.clear();
      at = output + 8;
    }
    return out;
  }
};

TEST_P(template_texts, writes) {
  EXPECT_EQ(texts_of(compile(GetParam().source, true)), GetParam().texts) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    sources, template_texts,
    ::testing::Values(
        template_case{"Hello <% = \"x\"; %> world", "[Hello ][x][ world]"},
        template_case{"Hello <% = \"x\"; %> world\n", "[Hello ][x][ world\n]"},
        template_case{"<% = \"x\"; %>\ntail", "[x][tail]"},
        template_case{"<% = \"x\"; %>\n", "[x][]"},
        template_case{"line one\nline two\n<% = \"x\"; %>", "[line one\nline two\n][x][]"},
        template_case{"a\\tb <% %>\r\n\r\nc\\n", "[a\tb ][c\n]"},
        template_case{"lead\n\n<% %>", "[lead\n\n][]"}));

// Line numbers count the source's own lines only: an error at the end of
// the input is on the last line.
TEST_F(compile_fixture, an_error_at_the_end_of_a_template_is_on_its_last_line) {
  attach("text\n<% x = \n\n");
  try {
    nlv::compile_module(vm->global_scope(), true, 0);
    ADD_FAILURE() << "compiled";
  } catch (const nlv::error_event&) {
    EXPECT_EQ(thrown_text(), "Bad syntax : Expecting a primary expression\n\ttest.qv\t3");
  }
}

}  // namespace
