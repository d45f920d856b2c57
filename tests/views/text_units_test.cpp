// UTF-16 indexes of edited text: snapping an index out of a pair and the
// units of the characters before and at an index, at the first and last
// units, one past the end and with pairs and lone halves at either end; and
// the UTF-8 written for one code point at the ends of each byte length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "views/text_units.h"

namespace {

struct index_case {
  const char16_t* text;
  long long index;
  size_t snapped;
  int before, at;
};

// "\xD83D\xDE00" is one pair (U+1F600).
TEST(TextUnitsTest, SnapAndUnitsAroundAnIndex) {
  const index_case cases[] = {
      {u"", 0, 0, 0, 0},
      {u"", 1, 0, -1, 0},
      {u"ab", -1, 0, -1, -1},
      {u"ab", 0, 0, 0, 1},
      {u"ab", 1, 1, 1, 1},
      {u"ab", 2, 2, 1, 0},
      {u"ab", 3, 2, -1, 0},
      {u"\xD83D\xDE00" u"b", 0, 0, 0, 2},
      {u"\xD83D\xDE00" u"b", 1, 0, 1, 1},
      {u"\xD83D\xDE00" u"b", 2, 2, 2, 1},
      {u"a\xD83D\xDE00", 1, 1, 1, 2},
      {u"a\xD83D\xDE00", 2, 1, 1, 1},
      {u"a\xD83D\xDE00", 3, 3, 2, 0},
      {u"\xD83D\xDE00", 2, 2, 2, 0},
      // Lone halves are one unit each and never snapped over.
      {u"\xDE00" u"a", 0, 0, 0, 1},
      {u"\xDE00" u"a", 1, 1, 1, 1},
      {u"a\xD83D", 2, 2, 1, 0},
      {u"\xDE00\xD83D", 1, 1, 1, 1},
  };
  for (const index_case& c : cases) {
    std::u16string text(c.text);
    std::string name = std::to_string(text.size()) + " units, index " + std::to_string(c.index);
    EXPECT_EQ(text_units::snap(text, c.index), c.snapped) << name;
    if (c.before >= 0) EXPECT_EQ(text_units::unitsBefore(text, size_t(c.index)), c.before) << name;
    if (c.at >= 0) EXPECT_EQ(text_units::unitsAt(text, size_t(c.index)), c.at) << name;
  }
}

// Each code point at the ends of the one- to four-byte forms, surrogates and
// values past Unicode written as U+FFFD; what is written reads back.
TEST(TextUnitsTest, EncodeAtTheEndsOfEachByteLength) {
  const struct {
    uint32_t code;
    const char* utf8;
  } cases[] = {
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0xE000, "\xEE\x80\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string encoded = text_units::encode(c.code);
    EXPECT_EQ(encoded, c.utf8) << std::hex << c.code;
    std::u16string units = text_units::fromUtf8(encoded.data(), encoded.size());
    EXPECT_EQ(text_units::toUtf8(units), c.utf8) << std::hex << c.code;
  }
}

}  // namespace
