// Template sources: the text before the first code, the text between code
// parts, and the end of the source, which adds no text of its own.
#include "tests/compiler/compile_fixture.h"

namespace qvtest {

namespace {

struct template_case {
  const char* source;
  const char* output;
  friend void PrintTo(const template_case& c, std::ostream* os) { print_source(c.source, os); }
};

class TemplateRun : public CompileFixture, public ::testing::WithParamInterface<template_case> {};

TEST_P(TemplateRun, Writes) { EXPECT_EQ(run(GetParam().source, true), GetParam().output) << GetParam().source; }

INSTANTIATE_TEST_SUITE_P(
    Sources, TemplateRun,
    ::testing::Values(
        template_case{"Hello <% = 1 + 1; %> world", "Hello 2 world"},
        template_case{"Hello <% = 1 + 1; %> world\n", "Hello 2 world\n"},
        template_case{"<% = \"x\"; %>\ntail", "xtail"},
        template_case{"<% = \"x\"; %>\r\n\r\n", "x"},
        template_case{"line one\nline two\n<% = \"x\"; %>", "line one\nline two\nx"},
        template_case{"a\\tb <% %>\r\n\r\nc\\n", "a\tb c\n"},
        template_case{"lead\n\n<% %>", "lead\n\n"},
        template_case{"<% for (var i = 0; i < 3; i++) { %>[<% = i; %>]<% } %>", "[0][1][2]"},
        // "<<%" does not end the text: the "<" takes the next character along.
        template_case{"a << b <<% = 1; %>", "a << b <<% = 1; %>"},
        template_case{"a < <% = 1; %>", "a < 1"},
        template_case{"", ""}),
    by_source());

// Line numbers count the source's own lines only: an error at the end of
// the input is on the last line.
TEST_F(CompileFixture, AnErrorAtTheEndOfATemplateIsOnItsLastLine) {
  EXPECT_EQ(run("text\n<% x = \n\n", true), "error: Bad syntax : Expecting a primary expression\n\ttest.qv\t3");
  EXPECT_EQ(run("one\ntwo\n<% = missing; %>\n", true), "one\ntwo\nerror: Variable not found - missing");
}

}  // namespace

}  // namespace qvtest
