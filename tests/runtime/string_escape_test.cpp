// String.htmlEscape answers the receiver itself when no character needs a
// reference, the blank and every printable character included, and a new
// string from the first character that does, wherever it stands.
#include <string>

#include "core/utf8.h"
#include "engine/string_obj.h"
#include "tests/runtime/script_fixture.h"

namespace qv_runtime_test {

namespace {

class HtmlEscape : public script_fixture {
 protected:
  HtmlEscape() { run("var s, e;"); }
  // Escapes the script value `source` into the globals s and e.
  void escape(const std::string& source) { ASSERT_EQ(run("s = " + source + "; e = s.htmlEscape();"), ""); }
};

TEST_F(HtmlEscape, TextWithNothingToReplaceIsAnsweredItself) {
  for (const char* text : {"plain text, 1 space", "~ !#$%()*+-./:;=?@[]^_{|}", " "}) {
    SCOPED_TRACE(text);
    escape(std::string("\"") + text + "\"");
    EXPECT_EQ(global("e"), global("s"));
  }
}

TEST_F(HtmlEscape, EachReferenceIsWrittenWhereverItsCharacterStands) {
  const struct {
    const char* source;
    std::string expected;
  } cases[] = {
      {"\"&x\"", "&amp;x"},
      {"\"x<\"", "x&lt;"},
      {"\"a>b'c\\\"\"", "a&gt;b&apos;c&quot;"},
      {"\"a\\u001Fb\\u0001\"", "a&#31;b&#1;"},
      {"\"tab\\tline\\n\"", "tab\tline\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    escape(c.source);
    nlv::value e = global("e");
    ASSERT_TRUE(nlv::is_string(e));
    EXPECT_EQ(tool::utf8_of(nlv::text_of(e)), c.expected);
    EXPECT_NE(e, global("s"));
  }
}

}  // namespace

}  // namespace qv_runtime_test
