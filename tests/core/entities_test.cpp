#include "core/entities.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qvtest {

namespace {

using namespace tool;

char16_t ref(const char* text) { return html_char_ref(text, int(std::strlen(text))); }

TEST(Entities, Names) {
  const struct {
    const char* name;
    char16_t code;
  } cases[] = {
      {"amp", 38},     {"lt", 60},       {"nbsp", 160},   {"euro", 8364},  {"apos", 39},
      {"epsi", 949},   {"hyphen", 173},  {"phiv", 981},   {"AElig", 198},  {"zwnj", 8204},
      {"thetasym", 977}, {"Amp", 0},     {"AMP", 0},      {"ampx", 0},     {"am", 0},
      {"thetasymx", 0},  // nine characters
  };
  for (const auto& c : cases) EXPECT_EQ(ref(c.name), c.code) << c.name;
  EXPECT_EQ(html_entity("a", 1), nullptr);
  EXPECT_EQ(html_entity("thetasymx", 9), nullptr);
  ASSERT_NE(html_entity("amp", 3), nullptr);
  EXPECT_STREQ(html_entity("amp", 3)->name, "amp");
  // A name that runs on beyond n is cut at n.
  EXPECT_EQ(html_char_ref("ltrest", 2), 60);
  // A zero byte inside the name matches nothing.
  EXPECT_EQ(html_char_ref("lt\0x", 4), 0);
}

TEST(Entities, Numbers) {
  const struct {
    const char* text;
    char16_t code;
  } cases[] = {
      {"#65", 65},    {"#x41", 65},       {"#X41", 0},       {"#65z", 0},      {"#150", 0x2013},
      {"#128", 0},    {"#65601", 65},     {"#x9F", 0x0178},  {"#x81", 0},      {"#159", 0x0178},
      {"#160", 160},  {"#x", 0},          {"#", u'?'},       {"a", u'?'},
      {"#99999999999", 0xFFFF},  // clamped to 32 bits before the cut, as a 32-bit long does
      {"#-1", 0xFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(ref(c.text), c.code) << c.text;
  EXPECT_EQ(html_char_ref("", 0), u'?');
  EXPECT_EQ(html_char_ref(nullptr, 3), u'?');
}

TEST(Entities, ParseEntity) {
  const char16_t text[] = u"amp;rest";
  const char16_t* out = nullptr;
  EXPECT_EQ(markup::parse_entity(text, text + 8, out), 38);
  EXPECT_EQ(out, text + 4);

  const char16_t one[] = u"a;";
  out = one;
  EXPECT_EQ(markup::parse_entity(one, one + 2, out), 0);
  EXPECT_EQ(out, one);

  const char16_t letters[] = u"abcdefghijklmnopqrst";
  out = letters;
  EXPECT_EQ(markup::parse_entity(letters, letters + 20, out), 0);
  EXPECT_EQ(out, letters);

  // The ';' must lie within the first 16 units.
  const char16_t late[] = u"abcdefghijklmnop;";
  EXPECT_EQ(markup::parse_entity(late, late + 17, out), 0);
  const char16_t num[] = u"#x20AC;";
  EXPECT_EQ(markup::parse_entity(num, num + 7, out), 0x20AC);
  EXPECT_EQ(out, num + 7);
  // The end bounds the search.
  EXPECT_EQ(markup::parse_entity(text, text + 3, out), 0);
  // Units outside ASCII never decode.
  const char16_t bad[] = u"\u0131t;";
  EXPECT_EQ(markup::parse_entity(bad, bad + 3, out), 0);
  EXPECT_EQ(out, bad + 3);
}

}  // namespace

}  // namespace qvtest
