/*
 * Feeds short in-memory sources to one tokenizer and compares the tokens, values, line numbers and
 * error messages that come out. The fixture holds the source text, the stream over it and the
 * tokenizer; open() renews the first two and attaches them to the third. tokens() reads to the end
 * of input and has render() turn each code, with the value fields it left in the tokenizer, into a
 * tagged string before the next token overwrites them. Tests of push-back, line counting, regular
 * expressions and stringizers call open() and step the tokenizer by hand. Errors are caught
 * through raised(), which gives back the code and the message.
 */
#include "compiler/tokenizer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/stream_string.h"
#include "tests/engine/stream_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

// Widens byte by byte without decoding, so the argument has to be plain ASCII; other text is
// written as a u"" literal.
std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Copies by length rather than up to a terminator, so a zero unit inside the text does not cut the
// result short.
std::string utf8(const char16_t* units, int n) {
  tool::string s = tool::utf8_string(units, n);
  return std::string(s.c_str(), size_t(s.length()));
}

// The order of the members matters: they are destroyed in reverse, the tokenizer first, then the
// stream it was attached to, then the text the stream was built on.
class TokenizerTest : public vm_fixture {
 protected:
  // Starts reading the source; the stream stays alive with the fixture.
  tokenizer& open(const std::u16string& source) {
    // Kept in a member because callers pass temporaries, while the stream is given a pointer to
    // these units.
    text = source;
    in = std::make_unique<string_i_stream>(text.data(), int(text.size()), u"test.qv");
    // Assigning the new stream has already destroyed the one of an earlier open(), so the
    // tokenizer must be attached to the new one before anything is read.
    tok.attach_input(in.get());
    return tok;
  }

  // Tokens that carry a value get a prefix, so the name "true" gives "id:true" while the keyword
  // "var" gives just "var". Floats print with the stream's default six significant digits, which
  // is why 1e5 is expected as "float:100000".
  std::string render(int code) {
    std::ostringstream number;
    switch (code) {
      case tok_identifier: return std::string("id:") + tok.token_text;
      case tok_symbol: return std::string("sym:") + tok.token_text;
      case tok_integer: return "int:" + std::to_string(tok.integer_value);
      case tok_float:
        number << tok.float_value;
        return "float:" + number.str();
      case tok_string: return "str:" + utf8(tok.wide_chars(), tok.wide_length());
      case tok_template: return "tpl:" + utf8(tok.wide_chars(), tok.wide_length());
    }
    return tokenizer::token_name(code);
  }

  // The end token is not put in the list, so an empty source gives an empty list. A syntax error
  // leaves through here as raised and the tokens gathered so far are dropped, which is what
  // scan_error() builds on.
  std::vector<std::string> tokens(const std::u16string& source) {
    open(source);
    std::vector<std::string> out;
    for (int code; (code = tok.next_token()) != tok_eof;) out.push_back(render(code));
    return out;
  }

  // The message of the syntax error that scanning the whole source raises.
  std::string scan_error(const std::u16string& source) {
    std::string message;
    int code = raised([&] { tokens(source); }, &message);
    EXPECT_EQ(code, error_syntax) << utf8(source.data(), int(source.size()));
    return message;
  }

  std::u16string text;
  std::unique_ptr<string_i_stream> in;
  tokenizer tok{vm.get()};
};

using list = std::vector<std::string>;

// A dot directly followed by another dot is not a decimal point: "1..3" is 1, "..", 3, while "1. "
// is the float 1. In "1.0..2" the fraction is already complete, so the range operator follows it.
TEST_F(TokenizerTest, Numbers) {
  // Digits that do not fit the base end the number: "0b102" is binary 10, so 2, followed by a
  // separate 2, and "019" is octal 1 followed by 9, yet "08" is a single 8. Hexadecimal wraps to
  // 32 bits (0xFFFFFFFF is -1), while a decimal that is too large stops at 2147483647. A prefix or
  // exponent without digits is accepted: "0x" is 0 and "7e" is the float 7.
  struct row {
    const char* source;
    list expected;
  } rows[] = {
      {"x = 1..3", {"id:x", "=", "int:1", "..", "int:3"}},
      {"x = 1. ", {"id:x", "=", "float:1"}},
      {"0x1F 0X1f 0b102 017 019 08", {"int:31", "int:31", "int:2", "int:2", "int:15", "int:1", "int:9", "int:8"}},
      {"0xFFFFFFFF 4294967296 2147483647 0x", {"int:-1", "int:2147483647", "int:2147483647", "int:0"}},
      {"0 0.5 .5 1e5 2.5E-3 1e+2 7e", {"int:0", "float:0.5", "float:0.5", "float:100000", "float:0.0025",
                                       "float:100", "float:7"}},
      {"1..x 1.0..2", {"int:1", "..", "id:x", "float:1", "..", "int:2"}},
      {"'\\n' 'A' '\\''", {"int:10", "int:65", "int:39"}},
      {"a.b", {"id:a", ".", "id:b"}},
  };
  for (const row& r : rows) EXPECT_EQ(tokens(wide(r.source)), r.expected) << r.source;
}

TEST_F(TokenizerTest, OperatorsTakeTheLongestForm) {
  EXPECT_EQ(tokens(u"a <<<= b"), (list{"id:a", "<<<=", "id:b"}));
  // No operator "<<-" exists, so the longest match stops at "<<" and the minus stands alone.
  EXPECT_EQ(tokens(u"a<<-b"), (list{"id:a", "<<", "-", "id:b"}));
  EXPECT_EQ(tokens(u">>>= >>> >>= >> >= > <<< << <= <"),
            (list{">>>=", ">>>", ">>=", ">>", ">=", ">", "<<<", "<<", "<=", "<"}));
  EXPECT_EQ(tokens(u"=== !== == != = ! ~/ ~% /~ %~ ~"),
            (list{"===", "!==", "==", "!=", "=", "!", "~/", "~%", "/~", "%~", "~"}));
  EXPECT_EQ(tokens(u"&& & &= || | |= ++ + += -- - -= * *= / /= % %= ^ ^="),
            (list{"&&", "&", "&=", "||", "|", "|=", "++", "+", "+=", "--", "-", "-=", "*", "*=", "/",
                  "/=", "%", "%=", "^", "^="}));
  // A block comment separates two names just as a space does, and one that is never closed runs to
  // the end of input without an error.
  EXPECT_EQ(tokens(u"a/*x*/b//c\nd /* unterminated"), (list{"id:a", "id:b", "id:d"}));
  EXPECT_EQ(tokens(u"\\ ( ) [ ] { } , ; : ?"), (list{"\\", "(", ")", "[", "]", "{", "}", ",", ";", ":", "?"}));
}

// "true" and "undefined" come out as ordinary names, not keywords, and "$" and "@" may begin a
// name.
TEST_F(TokenizerTest, NamesKeywordsAndSymbols) {
  EXPECT_EQ(tokens(u"function var typeof __FILE__ debug true undefined $s @d _x9"),
            (list{"function", "var", "typeof", "__FILE__", "debug", "id:true", "id:undefined", "id:$s",
                  "id:@d", "id:_x9"}));
  // Reading the end token leaves the text of the last name in place.
  EXPECT_EQ(tok.token_text, std::string("_x9"));
  EXPECT_EQ(tokens(u"#tag x"), (list{"sym:tag", "id:x"}));
  // A symbol takes "-" and "+" into its text, and a lone "#" is a symbol with empty text.
  EXPECT_EQ(tokens(u"#a-b+c # ;"), (list{"sym:a-b+c", "sym:", ";"}));
  // Names and symbols may have 255 characters; the 256th raises the error. The two messages differ
  // by the word "is".
  EXPECT_EQ(tokens(std::u16string(255, u'n')).size(), 1u);
  EXPECT_EQ(scan_error(std::u16string(256, u'n')), "Bad syntax : identifier too long\n\ttest.qv\t1");
  EXPECT_EQ(tokens(u"#" + std::u16string(255, u's')).size(), 1u);
  EXPECT_EQ(scan_error(u"#" + std::u16string(256, u's')).substr(0, 35),
            "Bad syntax : identifier is too long");
}

// Every keyword is found from its text, and a name one character longer or
// shorter is a plain name.
TEST_F(TokenizerTest, KeywordsAreTheirExactTexts) {
  int keywords = 0;
  for (int code = tok_string; code <= tok_debug; ++code) {
    std::string text = tokenizer::token_name(code);
    // The range of codes also covers operators and value kinds; their printed names start with a
    // character such as "<" that cannot be in an identifier, so they are skipped.
    if (!is_identifier_char(text[0])) continue;
    ++keywords;
    std::u16string wide_text = wide(text);
    EXPECT_EQ(tokens(wide_text), list{text});
    // For "in" this scans "ins i" and expects two plain names.
    EXPECT_EQ(tokens(wide_text + u"s " + wide_text.substr(0, wide_text.size() - 1)),
              (list{"id:" + text + "s", "id:" + text.substr(0, text.size() - 1)}));
  }
  // Without the count, a changed range of codes or changed names could skip keywords and the loop
  // would still pass.
  EXPECT_EQ(keywords, 40);
  EXPECT_EQ(tokens(u"i n __FILE __TRACE_ Debug If"),
            (list{"id:i", "id:n", "id:__FILE", "id:__TRACE_", "id:Debug", "id:If"}));
}

// The limit is on the digits written, not on the value: 255 sevens are accepted and give the
// largest integer, while 300 zeros after "1." are refused although they add nothing.
TEST_F(TokenizerTest, LongNumberLiteralsAreSyntaxErrors) {
  EXPECT_EQ(tokens(std::u16string(255, u'7')), (list{"int:2147483647"}));
  for (std::u16string source : {std::u16string(300, u'7'), u"0x" + std::u16string(300, u'f'),
                                u"1." + std::u16string(300, u'0'), u"1e" + std::u16string(300, u'0'),
                                u"." + std::u16string(256, u'5')})
    EXPECT_EQ(scan_error(source).substr(0, 28), "Bad syntax : number too long");
}

TEST_F(TokenizerTest, StringsAndEscapes) {
  struct row {
    std::u16string source;
    std::u16string expected;
  } rows[] = {
      {u"\"a\\u41\"", u"aA"},
      {u"\"\\101\\1019\"", u"AA9"},
      {u"\"\\q\\\\\\'\\\"\\`\"", u"q\\'\"`"},
      {u"\"\\b\\f\\n\\r\\t\"", u"\b\f\n\r\t"},
      {u"\"\\x41\\x4g\\u\"", std::u16string(u"A\x04g\0", 4)},
      {u"\"\\777\"", u"\u01FF"},
      {u"`two\nlines \"q\"`", u"two\nlines \"q\""},
      {u"\"h\u00E9llo \U0001F600\"", u"h\u00E9llo \U0001F600"},
      // Longer than the pieces the text is gathered in.
      {u"\"" + std::u16string(150, u'x') + u"\\n" + std::u16string(63, u'y') + u"\\\\\"",
       std::u16string(150, u'x') + u"\n" + std::u16string(63, u'y') + u"\\"},
  };
  for (const row& r : rows) {
    open(r.source);
    ASSERT_EQ(tok.next_token(), tok_string);
    EXPECT_EQ(std::u16string(tok.wide_chars(), size_t(tok.wide_length())), r.expected);
    // The text is followed by a zero unit that the length does not count. The length is still
    // needed, as one row holds a zero inside the string.
    EXPECT_EQ(tok.wide_chars()[tok.wide_length()], 0);
  }
  EXPECT_EQ(tokens(u"\"a\" \"b\""), (list{"str:a", "str:b"}));
  EXPECT_EQ(scan_error(u"\"abc").substr(0, 42), "Bad syntax : end of file in literal string");
  EXPECT_EQ(scan_error(u"\"abc\\").substr(0, 42), "Bad syntax : end of file in literal string");
  EXPECT_EQ(scan_error(u"'ab'").substr(0, 45), "Bad syntax : Expecting a closing single quote");
}

// Letters beyond ASCII cannot begin a name; they pass in comments, strings and template text.
TEST_F(TokenizerTest, CharactersBeyondAsciiStandOnlyInText) {
  EXPECT_EQ(scan_error(u"x = \u0105"), "Bad syntax : invalid character\n\ttest.qv\t1");
  EXPECT_EQ(scan_error(u"\u00E9t\u00E9 = 1").substr(0, 30), "Bad syntax : invalid character");
  EXPECT_EQ(tokens(u"// \u0105\n/* \u0107 */ \"\u0105\" %>\u0107"), (list{"str:\u0105", "tpl:\u0107"}));
}

TEST_F(TokenizerTest, TemplateText) {
  // The text ends where the source ends: a newline is the source's own.
  EXPECT_EQ(tokens(u"%>end"), (list{"tpl:end"}));
  EXPECT_EQ(tokens(u"%>end\n"), (list{"tpl:end\n"}));
  EXPECT_EQ(tokens(u"%>a\n\nb\n\n"), (list{"tpl:a\n\nb\n\n"}));
  // One line break directly after "%>" is dropped, with "\r\n" counting as one; later ones are
  // kept, as in the case above.
  EXPECT_EQ(tokens(u"%>\r\nHello <b><%x"), (list{"tpl:Hello <b>", "id:x"}));
  EXPECT_EQ(tokens(u"%>a<<%b<%"), (list{"tpl:a<<%b"}));
  // The backslash after "<" is taken along as plain text, so "\n" stays two characters here while
  // the earlier "\t" becomes a tab. A "<" at the very end of the source is kept.
  EXPECT_EQ(tokens(u"%>tab\\t<\\n end <"), (list{"tpl:tab\t<\\n end <"}));
  EXPECT_EQ(tokens(u"%>"), (list{"tpl:"}));
}

TEST_F(TokenizerTest, StartOfInputAndLines) {
  open(u"\uFEFF#!/usr/bin/x\nfoo");
  EXPECT_EQ(tok.next_token(), tok_identifier);
  EXPECT_EQ(tok.line, 2);

  open(u"#!only");
  EXPECT_EQ(tok.next_token(), tok_eof);

  open(u"\n\nx\ny\n");
  EXPECT_EQ(tok.next_token(), tok_identifier);
  EXPECT_EQ(tok.line, 3);
  EXPECT_TRUE(tok.new_line);
  // The tokenizer sets this flag when it passes a line break, and here the reader clears it;
  // clearing it before each read shows whether the next token sets it again.
  tok.new_line = false;
  EXPECT_EQ(tok.next_token(), tok_identifier);
  EXPECT_EQ(tok.line, 4);
  EXPECT_TRUE(tok.new_line);
  tok.new_line = false;
  EXPECT_EQ(tok.next_token(), tok_eof);
  EXPECT_EQ(tok.line, 4);  // no empty line after the last newline
  EXPECT_FALSE(tok.new_line);

  open(u"x\n\n");
  EXPECT_EQ(tok.next_token(), tok_identifier);
  EXPECT_EQ(tok.next_token(), tok_eof);
  EXPECT_EQ(tok.line, 2);  // a blank last line is a line of its own

  EXPECT_EQ(tokens(u"a\r\nb\r\n"), (list{"id:a", "id:b"}));
  // A zero unit ends the input: the "c" and "d" after it are never read.
  EXPECT_EQ(tokens(std::u16string(u"a b\0c\nd", 7)), (list{"id:a", "id:b"}));
  EXPECT_EQ(tokens(u""), list{});
  EXPECT_EQ(tokens(u"#"), (list{"sym:"}));
}

TEST_F(TokenizerTest, LookBack) {
  open(u"ab cd");
  EXPECT_EQ(tok.peek_char(), 'a');
  EXPECT_EQ(tok.read_char(), 'a');
  EXPECT_EQ(tok.read_char(), 'b');
  // The pushed character is read before the rest of the source, so the next name is "z", ended by
  // the space after "ab".
  tok.push_back_char('z');
  EXPECT_EQ(tok.next_token(), tok_identifier);
  EXPECT_STREQ(tok.token_text, "z");
  int code = tok.next_token();
  // Only one token is held back: the second push replaces the first, so the identifier comes next
  // and then the end, with no string token between.
  tok.push_back_token(tok_string);
  tok.push_back_token(code);
  EXPECT_EQ(tok.next_token(), tok_identifier);
  EXPECT_EQ(tok.next_token(), tok_eof);
  EXPECT_EQ(tok.read_char(), -1);
}

// The caller first reads the opening slash as an ordinary token, then scan_regexp() goes on from
// there. It leaves the pattern in the wide text, with an escaped slash still carrying its
// backslash, and the flags in token_text.
TEST_F(TokenizerTest, RegularExpressions) {
  open(u"/a\\/b[/]/gim x");
  EXPECT_EQ(tok.next_token(), '/');
  tok.scan_regexp();
  EXPECT_EQ(utf8(tok.wide_chars(), tok.wide_length()), "a\\/b[");
  EXPECT_STREQ(tok.token_text, "");
  EXPECT_EQ(tok.next_token(), ']');

  open(u"/=x/mg y");
  EXPECT_EQ(tok.next_token(), tok_div_assign);
  tok.scan_regexp();
  EXPECT_EQ(utf8(tok.wide_chars(), tok.wide_length()), "x");
  EXPECT_STREQ(tok.token_text, "mg");
  EXPECT_EQ(tok.next_token(), tok_identifier);

  open(u"/abc");
  tok.next_token();
  std::string message;
  EXPECT_EQ(raised([&] { tok.scan_regexp(); }, &message), error_syntax);
  EXPECT_EQ(message.substr(0, 42), "Bad syntax : end of file in literal regexp");
}

// depth counts open parentheses and starts at 1 for one the caller has already read. The first
// piece stops at "{" with depth 2, since "(b" opened another, and its "\r" is dropped. The caller
// reads the embedded tokens up to "}" and resumes with the same depth: the first ")" is text, and
// the one that closes the outermost level ends the scan.
TEST_F(TokenizerTest, StringizerPieces) {
  open(u"a (b\r {x}) c\\n) rest");
  int depth = 1;
  EXPECT_EQ(tok.scan_stringizer(depth), '{');
  EXPECT_EQ(utf8(tok.wide_chars(), tok.wide_length()), "a (b ");
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(tok.next_token(), tok_identifier);
  EXPECT_EQ(tok.next_token(), '}');
  EXPECT_EQ(tok.scan_stringizer(depth), ')');
  EXPECT_EQ(utf8(tok.wide_chars(), tok.wide_length()), ") c\n");
  EXPECT_EQ(tok.next_token(), tok_identifier);

  open(u"never closed");
  std::string message;
  // The assignment yields depth itself, so the scan gets a fresh count of 1 by reference.
  EXPECT_EQ(raised([&] { tok.scan_stringizer(depth = 1); }, &message), error_syntax);
  EXPECT_EQ(message.substr(0, 49), "Bad syntax : end of file in stringizer expression");
}

// expect() and expect_either() read the found token from the source; check_either() is handed it
// as its first argument, so its source can be empty. Tokens are named by kind, which is why "x"
// appears as '<identifier>'.
TEST_F(TokenizerTest, ExpectationsNameBothTokens) {
  struct row {
    const char* source;
    std::function<void(tokenizer&)> call;
    const char* message;
  } rows[] = {
      {";", [](tokenizer& t) { t.expect(')'); }, "Expecting ')', found ';'"},
      {"x", [](tokenizer& t) { t.expect(tok_in); }, "Expecting 'in', found '<identifier>'"},
      {"", [](tokenizer& t) { t.expect_either(',', ']'); }, "Expecting ',' or ']', found '<eof>'"},
      {"", [](tokenizer& t) { t.check_either(tok_ushr_assign, tok_string, '{'); },
       "Expecting '<string>' or '{', found '>>>='"},
  };
  for (const row& r : rows) {
    open(wide(r.source));
    std::string message;
    EXPECT_EQ(raised([&] { r.call(tok); }, &message), error_syntax);
    EXPECT_EQ(message, std::string("Bad syntax : ") + r.message + "\n\ttest.qv\t1");
  }
  open(u"(");
  tok.expect('(');
  tok.check(tok_template, tok_template);
  EXPECT_STREQ(tokenizer::token_name(tok_template), "%>...<%");
  EXPECT_STREQ(tokenizer::token_name(tok_float), "<float>");
}

// A warning does not raise: it is written to the fixture's error stream with the tokenizer's
// current line, 2 here because of the leading newline.
TEST_F(TokenizerTest, WarningsGoToTheErrorStream) {
  open(u"\nx");
  tok.next_token();
  tok.warning("unused name");
  EXPECT_EQ(narrow(errors.text()), "test.qv(2) : warning :unused name\n");
}

}  // namespace
}  // namespace qvtest
