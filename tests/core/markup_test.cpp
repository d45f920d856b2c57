/*
 * Feeds literal UTF-16 strings to the markup scanner and compares the tokens that come out. The
 * table-driven tests go through a helper that pulls tokens until EOF or ERROR and flattens each
 * into one string, so a row is just an input and the list it must yield. Tests about state between
 * tokens, such as names, line numbers and bounds, drive a scanner by hand instead. In both cases
 * the scanner pulls characters from a source object that has to outlive it.
 */
#include "core/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvtest {

using tool::markup::scanner;

namespace {

class text_source : public tool::markup::instream<char16_t> {
 public:
  explicit text_source(std::u16string text) : text_(std::move(text)) {}
  // Zero marks the end of input. The position stays put there, so asking again after the end gives
  // zero again.
  char16_t get_char() override { return pos_ < text_.size() ? text_[pos_++] : 0; }
  size_t reads_past_end() const { return pos_ > text_.size() ? pos_ - text_.size() : 0; }

 private:
  std::u16string text_;
  size_t pos_ = 0;
};

// Every character from 0x80 up becomes '?', so a '?' in an expected string may stand for a wide
// character: `&#x263A;` shows up as "TEXT ?". Tests that care which character it was compare the
// UTF-16 value directly.
std::string narrow(tool::slice<char16_t> s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
  return out;
}

// Every token until EOF or ERROR (both included), written as
// "KIND name=value" with the pieces that token carries.
std::vector<std::string> tokens(const std::u16string& text, bool word_mode = false) {
  // Indexed by token value plus one, because ERROR is -1 and EOF is 0. The order has to follow the
  // scanner's token constants, or tokens get reported under the wrong name.
  static const char* const NAMES[] = {"ERROR", "EOF",  "HEAD",    "TAIL", "HEAD_END", "EMPTY_HEAD_END", "ATTR",
                                      "TEXT",  "COMMENT", "CDATA", "PI",  "WORD",     "SPACE",          "DOCTYPE"};
  text_source in(text);
  scanner s(in);
  std::vector<std::string> out;
  // The cap turns a scanner that never finishes into a failed comparison instead of a hang: the
  // list then lacks its closing EOF or ERROR.
  for (int guard = 0; guard < 10'000; ++guard) {
    int t = s.get_token(word_mode);
    std::string line = NAMES[t + 1];
    switch (t) {
      case scanner::TT_HEAD:
      case scanner::TT_TAIL: line += std::string(" ") + s.tag_name(); break;
      case scanner::TT_ATTR: line += std::string(" ") + s.attr_name() + "=" + narrow(s.value()); break;
      case scanner::TT_TEXT:
      case scanner::TT_COMMENT:
      case scanner::TT_CDATA:
      case scanner::TT_PI:
      case scanner::TT_WORD:
      case scanner::TT_SPACE:
      case scanner::TT_DOCTYPE: line += " " + narrow(s.value()); break;
    }
    out.push_back(line);
    if (t == scanner::TT_EOF || t == scanner::TT_ERROR) break;
  }
  return out;
}

using list = std::vector<std::string>;

}  // namespace

// An unquoted value ends at white space, '/' or '>', so in `<a href=p/q>` the value is "p" and the
// '/' without a '>' after it is an ERROR. An attribute without a value gets an empty one. Input
// that ends inside a tag name or a value gives ERROR, while an unclosed comment, CDATA section,
// DOCTYPE or processing instruction gives plain EOF and its text is not reported. References are
// decoded in text and attribute values but left alone in CDATA.
TEST(Markup, Tokens) {
  struct row {
    std::u16string in;
    list want;
  } rows[] = {
      {u"", {"EOF"}},
      {u"a &lt; b", {"TEXT a < b", "EOF"}},
      {u"<a b='1' c=2 d>x</a>",
       {"HEAD a", "ATTR b=1", "ATTR c=2", "ATTR d=", "HEAD_END", "TEXT x", "TAIL a", "EOF"}},
      {u"<a b = \"x y\" c= 'q\"' >", {"HEAD a", "ATTR b=x y", "ATTR c=q\"", "HEAD_END", "EOF"}},
      {u"<a b=&amp;c&#x41;>", {"HEAD a", "ATTR b=&cA", "HEAD_END", "EOF"}},
      {u"<a b>", {"HEAD a", "ATTR b=", "HEAD_END", "EOF"}},
      {u"<a b/>", {"HEAD a", "ATTR b=", "EMPTY_HEAD_END", "EOF"}},
      {u"<a b=>", {"HEAD a", "ATTR b=", "HEAD_END", "EOF"}},
      {u"<br/>", {"HEAD br", "EMPTY_HEAD_END", "EOF"}},
      {u"<a / >", {"HEAD a", "ERROR"}},
      {u"< a>", {"HEAD ", "ATTR a=", "HEAD_END", "EOF"}},
      {u"<a href=p/q>", {"HEAD a", "ATTR href=p", "ERROR"}},
      {u"<a b<c>", {"HEAD a", "ERROR"}},
      {u"<a b='x", {"HEAD a", "ERROR"}},
      {u"<a b=x", {"HEAD a", "ERROR"}},
      {u"<a b", {"HEAD a", "EOF"}},
      {u"<a", {"ERROR"}},
      {u"</a >", {"TAIL a", "EOF"}},
      {u"</a b>", {"ERROR"}},
      {u"</a", {"ERROR"}},
      {u"<!---->", {"COMMENT ", "EOF"}},
      {u"<!-- a -- b -->x", {"COMMENT  a -- b ", "TEXT x", "EOF"}},
      {u"<![CDATA[<a>&amp;]]>", {"CDATA <a>&amp;", "EOF"}},
      {u"<!DOCTYPE html>", {"DOCTYPE  html", "EOF"}},
      {u"<?xml version='1.0'?>", {"PI xml version='1.0'", "EOF"}},
      {u"<!-- open", {"EOF"}},
      {u"<![CDATA[x]>", {"EOF"}},
      {u"<!DOCTYPE x", {"EOF"}},
      {u"<?pi", {"EOF"}},
  };
  for (const row& r : rows) EXPECT_EQ(tokens(r.in), r.want) << narrow({r.in.data(), int(r.in.size())});
}

// Word mode splits text into runs of white space and runs of everything else. In `a&#32;b&lt;c d`
// the decoded space stays inside the word "a b<c", and only the literal space ends it. A reference
// can also begin a word, even when it decodes to a space.
TEST(Markup, WordMode) {
  struct row {
    std::u16string in;
    list want;
  } rows[] = {
      {u"ab  cd", {"WORD ab", "SPACE   ", "WORD cd", "EOF"}},
      {u" \t\r\n\fx<b>", {"SPACE  \t\r\n\f", "WORD x", "HEAD b", "HEAD_END", "EOF"}},
      // A reference never ends a run, whatever it decodes to.
      {u"a&#32;b&lt;c d", {"WORD a b<c", "SPACE  ", "WORD d", "EOF"}},
      {u"&#32;x", {"WORD  x", "EOF"}},
  };
  for (const row& r : rows) EXPECT_EQ(tokens(r.in, true), r.want) << narrow({r.in.data(), int(r.in.size())});
}

// In `R&D <b>` the name after '&' is "D"; the space that follows is neither a name character nor
// ';', so "&D " is plain text and `<b>` is still scanned as a tag.
TEST(Markup, BareAmpersandStopsAtTheFirstNonNameCharacter) {
  struct row {
    std::u16string in;
    list want;
  } rows[] = {
      // The markup after a bare '&' stays markup.
      {u"R&D <b>x</b>; ok", {"TEXT R&D ", "HEAD b", "HEAD_END", "TEXT x", "TAIL b", "TEXT ; ok", "EOF"}},
      {u"a&b<i>", {"TEXT a&b", "HEAD i", "HEAD_END", "EOF"}},
      {u"<a t='x&y'>", {"HEAD a", "ATTR t=x&y", "HEAD_END", "EOF"}},
      {u"<a t=x&>", {"HEAD a", "ATTR t=x&", "HEAD_END", "EOF"}},
      // Unknown names are kept as written, ';' included.
      {u"&bogus; &amp;", {"TEXT &bogus; &", "EOF"}},
      {u"&#0;", {"TEXT &#0;", "EOF"}},
      // The end of input ends a name like any other non-name character.
      {u"x &amp", {"TEXT x &amp", "EOF"}},
      {u"&", {"TEXT &", "EOF"}},
      // Names shorter than two characters decode to '?'.
      {u"&a;&;", {"TEXT ??", "EOF"}},
      {u"&#x263A;", {"TEXT ?", "EOF"}},
  };
  for (const row& r : rows) EXPECT_EQ(tokens(r.in), r.want) << narrow({r.in.data(), int(r.in.size())});

  // A reference is at most 31 characters, ';' included.
  std::u16string letters(40, u'a');
  EXPECT_EQ(tokens(u"&" + letters), (list{"TEXT &" + std::string(40, 'a'), "EOF"}));
  // Thirty letters and ';' make exactly 31 characters, the longest reference. The name is unknown,
  // so it is kept as written and the tag after it is still recognised.
  std::u16string name30(30, u'b');
  EXPECT_EQ(tokens(u"&" + name30 + u";<x>"), (list{"TEXT &" + std::string(30, 'b') + ";", "HEAD x", "HEAD_END", "EOF"}));
  // One letter more passes the limit, yet the text must still come out unchanged.
  std::u16string name31(31, u'b');
  EXPECT_EQ(tokens(u"&" + name31 + u";"), (list{"TEXT &" + std::string(31, 'b') + ";", "EOF"}));
}

// `&#150;` comes out as U+2013, the Windows-1252 meaning of 150, not as the control character
// U+0096.
TEST(Markup, DecodedValueKeepsWideCharacters) {
  text_source in(u"&euro;&#150;\u4e2d");
  scanner s(in);
  ASSERT_EQ(s.get_token(), scanner::TT_TEXT);
  EXPECT_EQ(std::u16string(s.value().begin(), s.value().end()), u"\u20ac\u2013\u4e2d");
}

// Names keep their first 127 characters. The rest is read and dropped, which is why the '=' and
// the value after the long attribute name are still found.
TEST(Markup, NamesAreBoundedAndKeepTheirLowBytes) {
  std::u16string long_name(300, u'n');
  text_source in(u"<" + long_name + u" " + long_name + u"=v></" + long_name + u">");
  scanner s(in);
  ASSERT_EQ(s.get_token(), scanner::TT_HEAD);
  EXPECT_EQ(std::string(s.tag_name()), std::string(127, 'n'));
  ASSERT_EQ(s.get_token(), scanner::TT_ATTR);
  EXPECT_EQ(std::string(s.attr_name()), std::string(127, 'n'));
  EXPECT_EQ(narrow(s.value()), "v");
  EXPECT_EQ(s.get_token(), scanner::TT_HEAD_END);
  EXPECT_EQ(s.get_token(), scanner::TT_TAIL);
  EXPECT_EQ(std::string(s.tag_name()), std::string(127, 'n'));
  EXPECT_EQ(s.get_token(), scanner::TT_EOF);

  text_source wide(u"<\u0161x>");
  scanner w(wide);
  ASSERT_EQ(w.get_token(), scanner::TT_HEAD);
  // U+0161 keeps only its low byte 0x61, which is 'a', so the name reads "ax". The escape ends
  // before 'x' because that is not a hex digit.
  EXPECT_STREQ(w.tag_name(), "\x61x");
}

// HEAD_END leaves the last tag name, attribute name and value readable. A comment replaces the tag
// name with "!--", and a processing instruction leaves it empty.
TEST(Markup, NamesOfEarlierTokensStay) {
  text_source in(u"<a k=v><!--c--><?p?>");
  scanner s(in);
  ASSERT_EQ(s.get_token(), scanner::TT_HEAD);
  ASSERT_EQ(s.get_token(), scanner::TT_ATTR);
  ASSERT_EQ(s.get_token(), scanner::TT_HEAD_END);
  EXPECT_STREQ(s.tag_name(), "a");
  EXPECT_STREQ(s.attr_name(), "k");
  EXPECT_EQ(narrow(s.value()), "v");
  ASSERT_EQ(s.get_token(), scanner::TT_COMMENT);
  EXPECT_STREQ(s.tag_name(), "!--");
  ASSERT_EQ(s.get_token(), scanner::TT_PI);
  EXPECT_STREQ(s.tag_name(), "");
  EXPECT_EQ(narrow(s.value()), "p");
}

TEST(Markup, LinesAreCounted) {
  text_source in(u"a\nb");
  scanner s(in);
  EXPECT_EQ(s.line_no(), 1);
  ASSERT_EQ(s.get_token(), scanner::TT_TEXT);
  EXPECT_EQ(s.line_no(), 2);

  // A pushed-back newline is counted once.
  text_source in2(u"<a\n>\n<b\nc='\n'>");
  scanner t(in2);
  // Tokens with content are positive, so this stops at EOF (0) as well as at ERROR (-1).
  while (t.get_token() > 0) {
  }
  EXPECT_EQ(t.line_no(), 5);
}

// The '/' is not followed by '>', which gives ERROR, but the 'x' is not lost: the next call reads
// it as an attribute name. EOF, once reached, repeats.
TEST(Markup, ErrorInsideAHeadKeepsScanningTheHead) {
  text_source in(u"<a /x>");
  scanner s(in);
  EXPECT_EQ(s.get_token(), scanner::TT_HEAD);
  EXPECT_EQ(s.get_token(), scanner::TT_ERROR);
  EXPECT_EQ(s.get_token(), scanner::TT_ATTR);
  EXPECT_STREQ(s.attr_name(), "x");
  EXPECT_EQ(s.get_token(), scanner::TT_HEAD_END);
  EXPECT_EQ(s.get_token(), scanner::TT_EOF);
  EXPECT_EQ(s.get_token(), scanner::TT_EOF);
}

// Every kind of token text stops at the bound: the scan then ends with
// ERROR and stays there, reading no further input.
TEST(Markup, TokenTextIsBounded) {
  const struct {
    const char* kind;
    std::u16string before, after;
  } cases[] = {
      {"text", u"", u""},
      {"word", u"", u""},
      {"attribute value", u"<a v='", u"'>"},
      {"unquoted attribute value", u"<a v=", u">"},
      {"comment", u"<!--", u"-->"},
      {"CDATA", u"<![CDATA[", u"]]>"},
      {"processing instruction", u"<?", u"?>"},
      {"DOCTYPE", u"<!DOCTYPE ", u">"},
  };
  constexpr int bound = 16;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    bool words = std::string(c.kind) == "word";
    // Fifteen characters fit a bound of 16. The DOCTYPE value also includes the space before them,
    // so that case fills the bound exactly.
    text_source fits(c.before + std::u16string(bound - 1, u'x') + c.after);
    scanner ok(fits, bound);
    int t = ok.get_token(words);
    // The attribute cases deliver the tag's HEAD first, so one more call is needed to reach the
    // value under test.
    if (t == scanner::TT_HEAD) t = ok.get_token(words);
    EXPECT_GT(t, 0);

    // The trailing tag is valid markup that a scanner could resume at. Getting ERROR again on the
    // next call shows that it does not.
    text_source in(c.before + std::u16string(bound + 1, u'x') + c.after + u"<more/>");
    scanner s(in, bound);
    t = s.get_token(words);
    if (t == scanner::TT_HEAD) t = s.get_token(words);
    EXPECT_EQ(t, scanner::TT_ERROR);
    EXPECT_LE(s.value().length, bound);
    EXPECT_EQ(s.get_token(words), scanner::TT_ERROR);
    EXPECT_EQ(in.reads_past_end(), 0u);
  }
}

}  // namespace qvtest
