// UTF-16 indexes of edited text: snapping an index out of a pair and the
// units of the characters before and at an index, at the first and last
// units, one past the end and with pairs and lone halves at either end.
#include <gtest/gtest.h>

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

}  // namespace
