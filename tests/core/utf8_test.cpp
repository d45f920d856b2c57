/*
 * Checks the UTF-8 and UTF-16 readers and writers over streams, slices, arrays and string holders.
 * Wide text is in 16-bit units, so a character beyond U+FFFF comes out of a UTF-8 reader as two
 * units, a surrogate pair. The stream and slice readers give one unit a call and must remember
 * where they are between the halves. The parameterized suite runs the same bytes through four
 * decoders and expects the same units from each.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codepage.h"

namespace qvtest {

namespace {

// A byte stream over a vector; writes fail once `room` bytes are taken.
struct byte_stream : tool::stream {
  // Holds ints, not bytes, so that a test can put a negative code such as -2 among the data.
  std::vector<int> data;
  size_t pos = 0;
  // The default never refuses a byte in practice; a small value makes a write fail part of the way
  // through a sequence.
  size_t room = SIZE_MAX;
  explicit byte_stream(std::vector<int> d = {}) : data(std::move(d)) {}
  int read_byte() override { return pos < data.size() ? data[pos++] : -1; }
  bool write_byte(tool::byte b) override {
    if (data.size() >= room) return false;
    data.push_back(b);
    return true;
  }
  void on_rewind() override { pos = 0; }
};

// Widens the units to int so that they compare directly with the lists in the tests.
std::vector<int> units_of(const tool::array<char16_t>& a) { return std::vector<int>(a.begin(), a.end()); }

std::vector<int> read_all(byte_stream& s) {
  std::vector<int> out;
  // Any negative result ends the loop, so a time-out would stop it just as the end does.
  for (int c; (c = tool::utf8_get(s)) >= 0;) out.push_back(c);
  return out;
}

TEST(Utf8, PutWritesOneToFourBytes) {
  // The last case is too large for four bytes: nothing is written, yet the call still reports
  // success.
  struct {
    tool::uint cp;
    std::vector<int> bytes;
  } cases[] = {{0x41, {0x41}},
               {0xE9, {0xC3, 0xA9}},
               {0x20AC, {0xE2, 0x82, 0xAC}},
               {0x10348, {0xF0, 0x90, 0x8D, 0x88}},
               {0x200000, {}}};
  for (auto& c : cases) {
    byte_stream s;
    EXPECT_TRUE(tool::utf8_put(s, c.cp));
    EXPECT_EQ(s.data, c.bytes) << std::hex << c.cp;
  }
  byte_stream full;
  // U+20AC needs three bytes and only one fits, so the failed write has to reach the caller.
  full.room = 1;
  EXPECT_FALSE(tool::utf8_put(full, 0x20AC));
}

TEST(Utf8, StreamReaderDecodes) {
  byte_stream euro({0xE2, 0x82, 0xAC, 0x41, 0xC3, 0xA9});
  EXPECT_EQ(read_all(euro), (std::vector<int>{0x20AC, 0x41, 0xE9}));
  byte_stream cut({0xC3});  // a sequence cut short by the end
  EXPECT_EQ(read_all(cut), (std::vector<int>{'?'}));
  byte_stream stray({0x80, 0x41, 0xFF});
  EXPECT_EQ(read_all(stray), (std::vector<int>{'?', 0x41, '?'}));
}

TEST(Utf8, StreamReaderGivesSurrogatePairs) {
  byte_stream s({0xF0, 0x9F, 0x98, 0x80, 0x41});
  // 0x1F600 less 0x10000 is 0xF600. Its top ten bits, 0x3D, give 0xD83D and its low ten, 0x200,
  // give 0xDE00.
  EXPECT_EQ(read_all(s), (std::vector<int>{0xD83D, 0xDE00, 0x41}));
  byte_stream bad({0xF4, 0x90, 0x80, 0x80, 0x41});  // beyond U+10FFFF
  EXPECT_EQ(read_all(bad), (std::vector<int>{'?', 0x41}));
  byte_stream cut({0xF0, 0x9F, 0x98});
  EXPECT_EQ(read_all(cut), (std::vector<int>{'?'}));
}

TEST(Utf8, RewindForgetsAHalfReadPair) {
  byte_stream s({0xF0, 0x9F, 0x98, 0x80});
  EXPECT_EQ(tool::utf8_get(s), 0xD83D);
  // The low half is still due at this point. If rewind kept it, the next read would begin with
  // 0xDE00.
  s.rewind();
  EXPECT_EQ(read_all(s), (std::vector<int>{0xD83D, 0xDE00}));
}

TEST(Utf8, SliceReader) {
  const tool::byte text[] = {0x41, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0x80, 0xE2, 0x82};
  tool::slice<tool::byte> s(text, int(sizeof text));
  std::vector<int> got, positions;
  int pos = 0;
  while (pos < s.length) {
    got.push_back(tool::utf8_get(s, pos));
    positions.push_back(pos);
  }
  EXPECT_EQ(got, (std::vector<int>{0x41, 0x20AC, 0xD83D, 0xDE00, '?', '?'}));
  // The position alone carries the state of a pair: the high half moves it by one byte, from 4 to
  // 5, and the call that starts at 5 gives the low half and moves on to 8.
  EXPECT_EQ(positions, (std::vector<int>{1, 4, 5, 8, 9, 11}));
  // At the end this reader gives 0, not the -1 of the stream reader, so callers must compare the
  // position with the length.
  EXPECT_EQ(tool::utf8_get(s, pos), 0);
  EXPECT_EQ(pos, 11);
}

TEST(Utf16, StreamBytesAreLittleEndian) {
  byte_stream s;
  EXPECT_TRUE(tool::utf16_put(s, 0x20AC));
  EXPECT_EQ(s.data, (std::vector<int>{0xAC, 0x20}));
  EXPECT_EQ(tool::utf16_get(s), 0x20AC);
  EXPECT_EQ(tool::utf16_get(s), -1);
  // A single byte is no whole unit, so it counts as the end.
  byte_stream odd({0x41});
  EXPECT_EQ(tool::utf16_get(odd), -1);
}

TEST(Utf16, SliceReaderJoinsPairs) {
  const char16_t text[] = {0x41, 0xD83D, 0xDE00, 0xD800};
  tool::slice<char16_t> s(text, 4);
  // Each call takes what it read off the front of the slice, so no position is passed.
  EXPECT_EQ(tool::utf16_get(s), 0x41u);
  EXPECT_EQ(tool::utf16_get(s), 0x1F600u);
  EXPECT_EQ(tool::utf16_get(s), 0u);  // a high half with nothing after it
  EXPECT_EQ(tool::utf16_get(s), 0u);
}

TEST(Utf8, BulkDecoder) {
  // A byte order mark is dropped at the start only; later it is the ordinary character U+FEFF. For
  // F1 80 80 80 the code is 0x40000, less 0x10000 it is 0x30000, and that splits into 0xD8C0 and
  // 0xDC00.
  struct {
    std::string bytes;
    std::vector<int> units;
  } cases[] = {
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {"\xF1\x80\x80\x80", {0xD8C0, 0xDC00}},
      {"\xEF\xBB\xBF\x41", {0x41}},
      {"\x41\xEF\xBB\xBF", {0x41, 0xFEFF}},
      {"\x80\x41\xFF", {0x41}},  // stray bytes are skipped
      {"\x41\xC3", {0x41, '?'}},  // a sequence cut short
      {"\xF8\x88\x80\x80\x80", {}},
      {"\xF0\x80\x80\x80", {'?'}},  // overlong
  };
  for (auto& c : cases) {
    tool::array<char16_t> out;
    EXPECT_TRUE(tool::utf8_to_utf16(reinterpret_cast<const tool::byte*>(c.bytes.data()), int(c.bytes.size()), out));
    EXPECT_EQ(units_of(out), c.units) << c.bytes;
  }
  tool::array<char16_t> untouched;
  // Shows that empty input leaves earlier contents in place.
  untouched.push_or_throw(u'k');
  EXPECT_TRUE(tool::utf8_to_utf16(nullptr, 0, untouched));
  EXPECT_EQ(untouched.size(), 1);
}

TEST(Utf8, UnitsAreEncodedOneByOne) {
  tool::array<char> out;
  const char16_t pair[] = {0xD83D, 0xDE00, 0x41, 0xE9, 0};
  tool::utf8_append(pair, 4, out);
  // Each half of the pair is encoded on its own in three bytes, so the total is 3 + 3 + 1 + 2 = 9.
  // The literal is split because the 'A' would otherwise be read as another digit of the \x80
  // escape.
  EXPECT_EQ(std::string(out.head(), out.size()), "\xED\xA0\xBD\xED\xB8\x80" "A\xC3\xA9");
  EXPECT_EQ(tool::utf8_string(pair, 2), "\xED\xA0\xBD\xED\xB8\x80");
  tool::utf8_from_wide holder(pair);
  EXPECT_STREQ(holder.c_str(), "\xED\xA0\xBD\xED\xB8\x80" "A\xC3\xA9");
  EXPECT_EQ(holder.length(), 9);
}

TEST(Utf8, WideHolderDecoder) {
  struct {
    std::string bytes;
    // Zero means that the text runs to its terminating zero. A zero byte also ends the text before
    // a given count is reached, as in the case with 3.
    int count;
    std::u16string want;
  } cases[] = {
      {"\xF0\x9F\x98\x80", 0, u"\U0001F600"},  // a surrogate pair, not the low 16 bits
      {"\xC3", 0, u"?"},
      {"\x80\x41", 0, u"?A"},
      {std::string("\x41\x00\x42", 3), 3, u"A"},
      {"\xEF\xBB\xBF\x41\xEF\xBB\xBF", 0, u"A\uFEFF"},
      {"\xE2\x82", 0, u"?"},
      {"\xF0\x9F\x98", 0, u"?"},
      {"\xF4\x90\x80\x80Z", 0, u"?Z"},
      {"ab", 1, u"a"},
      {"caf\xC3\xA9", 0, u"caf\u00E9"},
  };
  for (auto& c : cases) {
    tool::wide_from_utf8 w(c.bytes.data(), c.count);
    EXPECT_EQ(std::u16string(w.c_str(), size_t(w.length())), c.want) << c.bytes;
  }
  // Even for null the holder gives a readable, terminated empty string.
  tool::wide_from_utf8 none(nullptr);
  EXPECT_EQ(none.length(), 0);
  EXPECT_EQ(none.c_str()[0], 0);
}

TEST(Utf8, HoldersGrowPastTheirFirstBuffer) {
  std::string big;
  // Each sign is three bytes but one unit, so 3000 bytes become 1000 units and the way back gives
  // 3000 again.
  for (int i = 0; i < 1000; ++i) big += "\xE2\x82\xAC";
  tool::wide_from_utf8 w(big.c_str());
  EXPECT_EQ(w.length(), 1000);
  EXPECT_EQ(w.c_str()[999], 0x20AC);
  EXPECT_EQ(w.c_str()[1000], 0);
  tool::utf8_from_wide back(w.c_str());
  EXPECT_EQ(back.length(), 3000);
  EXPECT_EQ(std::string(back.c_str()), big);
}

// Every decoder reads the same characters from the same bytes: well-formed
// text unchanged, and for an ill-formed sequence one '?' that takes no byte
// of the text after it.
struct strict_case {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string bytes;
  std::u16string units;
};

class Utf8Strict : public ::testing::TestWithParam<strict_case> {};

TEST_P(Utf8Strict, EveryDecoderAgrees) {
  const strict_case& c = GetParam();
  // The bytes must be unsigned before they are widened to int; a negative value would look like
  // the end of the stream.
  const auto* bytes = reinterpret_cast<const tool::byte*>(c.bytes.data());
  int n = int(c.bytes.size());

  std::vector<int> want(c.units.begin(), c.units.end());
  std::vector<int> from_stream;
  {
    byte_stream s(std::vector<int>(bytes, bytes + n));
    from_stream = read_all(s);
  }
  EXPECT_EQ(from_stream, want) << "stream reader";

  std::vector<int> from_slice;
  tool::slice<tool::byte> slice(bytes, n);
  // The loop has no step of its own because the reader advances the position.
  for (int pos = 0; pos < n;) from_slice.push_back(tool::utf8_get(slice, pos));
  EXPECT_EQ(from_slice, want) << "slice reader";

  tool::array<char16_t> bulk;
  EXPECT_TRUE(tool::utf8_to_utf16(bytes, n, bulk));
  EXPECT_EQ(units_of(bulk), want) << "bulk decoder";

  // None of the cases is empty, so the count is never the 0 that would mean measuring the text.
  tool::wide_from_utf8 holder(c.bytes.data(), n);
  EXPECT_EQ(std::u16string(holder.c_str(), size_t(holder.length())), c.units) << "holder";
}

// An overlong or out-of-range sequence gives one mark for the whole of it, not one for each byte.
// A lead byte cut short must not swallow what follows: after E2 the newline is kept. The last case
// is a pair written half by half, ED A0 BD ED B8 80, which the decoders join again into D83D DE00.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Utf8Strict,
    ::testing::Values(
        strict_case{"WellFormedText", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
                    u"A\u00E9\u20AC\U0001F600\U0010FFFF"},
        strict_case{"LeadByteBeforeNewline", "// \xE2\na = 2;", u"// ?\na = 2;"},
        strict_case{"TwoByteLeadBeforeQuote", "\xC3\"x", u"?\"x"},
        strict_case{"FourByteLeadBeforeLetters", "\xF0\x9F" "ab", u"?ab"},
        strict_case{"OverlongNul", std::string("\xC0\x80" "A"), u"?A"},
        strict_case{"OverlongSlash", "\xE0\x80\xAF", u"?"},
        strict_case{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", u"?"},
        strict_case{"BeyondU10FFFF", "\xF4\x90\x80\x80", u"?"},
        strict_case{"LoneHighSurrogate", "\xED\xA0\x80" "A", u"?A"},
        strict_case{"LoneLowSurrogate", "\xED\xB0\x80", u"?"},
        strict_case{"HighSurrogateBeforeAnother", "\xED\xA0\xBD\xED\xA0\xBD", u"??"},
        strict_case{"WritersSurrogatePair", "\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"}),
    [](const ::testing::TestParamInfo<strict_case>& info) { return std::string(info.param.name); });

// A time-out inside a sequence is a time-out, never data.
TEST(Utf8, TimeOutInsideASequenceIsHandedOn) {
  // The two bytes read before the time-out are given up, so the next call starts cleanly at 0x41.
  byte_stream s({0xE2, 0x82, -2, 0x41});
  EXPECT_EQ(tool::utf8_get(s), -2);
  EXPECT_EQ(tool::utf8_get(s), 0x41);
}

}  // namespace

}  // namespace qvtest

namespace qvtest {

// The pair every library call goes through: characters beyond U+FFFF leave
// as one four-byte sequence and come back as the same surrogate pair; what
// has no form becomes '?' and a stray byte is skipped.
TEST(Utf8, LibraryPairJoinsPairsAndMarksWhatHasNoForm) {
  struct row {
    std::u16string wide;
    std::string utf8;
  };
  // Each row is converted both ways, so the two functions are checked against fixed text and not
  // just against each other.
  const row round_trips[] = {
      {u"", ""},
      {u"plain/path.db", "plain/path.db"},
      {u"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
      {u"\U0001F600.png", "\xf0\x9f\x98\x80.png"},
  };
  for (const row& r : round_trips) {
    tool::wstring w(r.wide.c_str(), int(r.wide.size()));
    EXPECT_EQ(tool::utf8_of(w), r.utf8);
    tool::wstring back = tool::wide_of(r.utf8);
    EXPECT_EQ(std::u16string(back.c_str(), size_t(back.length())), r.wide);
  }
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(tool::utf8_of(tool::wstring(lone)), "a?b");
  // The literal is split because 'b' is a hex digit and would extend the escape.
  tool::wstring stray = tool::wide_of("a\xff" "b");
  EXPECT_EQ(std::u16string(stray.c_str(), size_t(stray.length())), u"ab");
}

}  // namespace qvtest
