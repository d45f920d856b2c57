// Font discovery over folders the test lays out, with copies of the
// distribution's free fonts under chosen names, and the best-style match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "canvas_test_util.h"
#include "graphics/font_host.h"
#include "graphics/sk_typeface.h"
#include "tests/scratch_folder.h"

namespace {

// Each test fills a scratch folder with renamed copies of system fonts, points the process-wide
// font host at it, and then checks which file, family and style answer a request. FontDiscovery
// carries the shared steps: copy the fonts first, then call configure, then ask by name or for the
// default face. What the host reports goes through collect into gWarnings, which is emptied before
// each fixture test but not between two configure calls in one test. After each test the host is
// set back to the common test fonts, so later tests do not see these folders.
std::vector<std::string> gWarnings;
void collect(std::string_view line) { gWarnings.emplace_back(line); }

void copy_font(const std::string& name, const std::string& to) {
  // A source that cannot be opened leaves an empty target and raises nothing here; the test then
  // fails at its own expectations.
  std::ifstream in(std::string(kSystemFontFolder) + "/" + name, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

// A copy of a distribution font whose OS/2 table claims another version:
// versions 2 to 4 share one layout, and version 1 ends before the x-height.
void copy_font_as_os2_version(const std::string& name, const std::string& to, uint16_t version) {
  std::ifstream in(std::string(kSystemFontFolder) + "/" + name, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Going through uint8_t keeps bytes above 0x7F from being sign-extended before the shifts. at()
  // throws on a short or empty file, which gtest reports as a failure.
  auto byte = [&](size_t at) { return size_t(uint8_t(data.at(at))); };
  size_t tables = byte(4) << 8 | byte(5);
  // The font header is 12 bytes, with the table count big-endian at bytes 4 and 5, and each
  // directory entry takes 16. A count of 0x00 0x11 is 17 tables, so the entries end at 12 + 16 *
  // 17 = 284.
  for (size_t entry = 12; entry < 12 + 16 * tables; entry += 16) {
    if (data.compare(entry, 4, "OS/2") != 0) continue;
    // Bytes 8 to 11 of an entry hold the table's offset from the start of the file. The version is
    // the table's first 16 bits, high byte first, so version 4 is written as 0 and 4. Checksums
    // keep their old values.
    size_t at = byte(entry + 8) << 24 | byte(entry + 9) << 16 | byte(entry + 10) << 8 | byte(entry + 11);
    data.at(at) = char(version >> 8);
    data.at(at + 1) = char(version & 0xFF);
  }
  std::ofstream(to, std::ios::binary) << data;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

class FontDiscovery : public testing::Test {
 protected:
  void SetUp() override { gWarnings.clear(); }
  // Runs while lib still exists, since gtest destroys the fixture and its members only after
  // TearDown.
  void TearDown() override { use_test_fonts(); }
  void configure(const std::string& list, const std::string& app = {}) {
    font_strike::purgeAll();
    // The last source, the distribution folder, stays empty, so only lib and app can supply a
    // face.
    configureFontHost(font_sources{{lib.path()}, app, list, collect, {}});
  }
  static sk_sp<SkTypeface> byName(const char* name, SkTypeface::Style style = SkTypeface::kNormal) {
    return sk_sp<SkTypeface>(SkTypeface::CreateFromName(name, style));
  }
  qvtest::scratch_folder lib;
};

// The list entry is matched without regard to case, while path() keeps the spelling on disk and
// the family name comes from inside the font.
TEST_F(FontDiscovery, DefaultEntryFindsFileWrittenWithCapitals) {
  copy_font("FreeSans.ttf", lib.file("FREESANS-R.TTF"));
  configure("freesans-r.ttf");
  sk_sp<SkTypeface> def(SkTypeface::RefDefault());
  ASSERT_TRUE(def);
  EXPECT_EQ(def->familyName(), "FreeSans");
  EXPECT_EQ(def->path(), lib.file("FREESANS-R.TTF"));
  EXPECT_FALSE(def->isEmptyTypeface());
}

TEST_F(FontDiscovery, UnlistedFileIsIgnoredAndTextDrawsNothingWithOneWarning) {
  copy_font("FreeSans.ttf", lib.file("other.ttf"));
  configure("freesans-r.ttf");
  sk_sp<SkTypeface> def(SkTypeface::RefDefault());
  ASSERT_TRUE(def);
  // With no usable font the default is still an object, not null, so callers must ask
  // isEmptyTypeface().
  EXPECT_TRUE(def->isEmptyTypeface());

  SkBitmap b = blank_bitmap(16, 16);
  SkCanvas c(b);
  SkPaint p;
  for (int i = 0; i < 3; ++i) c.drawText("Hi", 2, 1, 12, p);
  EXPECT_EQ(pixel(b, 4, 8), 0xFFFFFFFFu);
  EXPECT_EQ(p.measureText("Hi", 2), 0);
  // Three draws and one measurement came before this, and together they leave a single warning.
  EXPECT_EQ(gWarnings, std::vector<std::string>{"Error loading font!"});
}

// FreeSans has 1000 units to the em and an x-height of 524 in its OS/2
// table; a table without one leaves the x-height to the drawn 'x', whose
// top is a whole pixel.
TEST_F(FontDiscovery, XHeightComesFromTheTableFromItsSecondVersionOn) {
  for (uint16_t version : {1, 2, 4}) {
    SCOPED_TRACE(version);
    std::string name = "v" + std::to_string(version) + ".ttf";
    copy_font_as_os2_version("FreeSans.ttf", lib.file(name), version);
    // Files of earlier rounds stay in the folder, but the list names only the current one. At size
    // 100 the table gives 524 / 1000 * 100 = 52.4.
    configure(name);
    SkPaint p;
    p.setTextSize(100);
    SkFontMetrics m;
    p.getFontMetrics(&m);
    if (version >= 2) {
      EXPECT_FLOAT_EQ(m.fXHeight, 52.4f);
    } else {
      EXPECT_EQ(m.fXHeight, std::round(m.fXHeight));
      EXPECT_NEAR(m.fXHeight, 52.4f, 2);
    }
  }
}

TEST_F(FontDiscovery, ApplicationFontNeedsTheFolderNameInItsEntry) {
  qvtest::scratch_folder app;
  copy_font("FreeSerif.ttf", app.file("Title.ttf"));
  // The last component of the path: "/tmp/Abc" gives "abc".
  std::string appName = lower(app.path().substr(app.path().rfind('/') + 1));

  configure("title.ttf", app.path());
  EXPECT_TRUE(sk_sp<SkTypeface>(SkTypeface::RefDefault())->isEmptyTypeface());

  // The entry is folder, one backslash, file name; the capitals show that the file part ignores
  // case here too.
  configure(appName + "\\TITLE.ttf", app.path());
  EXPECT_EQ(sk_sp<SkTypeface>(SkTypeface::RefDefault())->familyName(), "FreeSerif");
}

TEST_F(FontDiscovery, DistributionFolderFillsOnlyWhatTheSkinDoesNotHave) {
  copy_font("FreeSansBold.ttf", lib.file("mybold.ttf"));
  font_strike::purgeAll();
  // Called directly because configure() leaves the distribution folder empty. The regular face is
  // listed but not in lib, so it comes from the distribution, and FreeMono comes from there
  // without being listed at all. For bold, lib's copy wins.
  configureFontHost(font_sources{{lib.path()}, {}, "freesans-r.ttf mybold.ttf", collect, kSystemFontFolder});
  EXPECT_EQ(byName("FreeSans", SkTypeface::kBold)->path(), lib.file("mybold.ttf"));
  EXPECT_EQ(byName("FreeSans")->path(), std::string(kSystemFontFolder) + "/FreeSans.ttf");
  EXPECT_FALSE(byName("FreeMono")->isEmptyTypeface());
}

TEST_F(FontDiscovery, FirstFileOfAFamilyAndStyleWins) {
  copy_font("FreeMono.ttf", lib.file("a.ttf"));
  copy_font("FreeMono.ttf", lib.file("b.ttf"));
  // The list names b.ttf first, yet a.ttf wins: the order of file names decides, not the order of
  // the list. The second file adds neither a face nor a family name.
  configure("b.ttf a.ttf");
  EXPECT_EQ(byName("FreeMono")->path(), lib.file("a.ttf"));
  EXPECT_EQ(fontFamilyNames(), std::vector<std::string>{"FreeMono"});
}

// Names alike but for case are both wanted by one entry; the one first in
// byte order is met first, whatever order the folder lists them in.
TEST_F(FontDiscovery, NamesAlikeButForCaseAreMetInByteOrder) {
  copy_font("FreeMono.ttf", lib.file("mono.ttf"));
  copy_font("FreeMono.ttf", lib.file("Mono.ttf"));
  configure("mono.ttf");
  // 'M' is 0x4D and 'm' is 0x6D, so Mono.ttf comes first.
  EXPECT_EQ(byName("FreeMono")->path(), lib.file("Mono.ttf"));
}

// FreeSerif is met first, as a.ttf, so the default goes by family preference and not by discovery
// order.
TEST_F(FontDiscovery, DefaultPrefersFreeSansOverFamiliesFoundLater) {
  copy_font("FreeSerif.ttf", lib.file("a.ttf"));
  copy_font("FreeSans.ttf", lib.file("b.ttf"));
  copy_font("FreeMono.ttf", lib.file("c.ttf"));
  configure("a.ttf b.ttf c.ttf");
  EXPECT_EQ(sk_sp<SkTypeface>(SkTypeface::RefDefault())->familyName(), "FreeSans");
}

TEST_F(FontDiscovery, DefaultPrefersFreeSerifOverFreeMono) {
  copy_font("FreeSerif.ttf", lib.file("a.ttf"));
  copy_font("FreeMono.ttf", lib.file("b.ttf"));
  configure("a.ttf b.ttf");
  EXPECT_EQ(sk_sp<SkTypeface>(SkTypeface::RefDefault())->familyName(), "FreeSerif");
}

struct match_case {
  const char* name;
  const char* family;
  SkTypeface::Style asked;
  const char* expect_family;
  SkTypeface::Style expect_style;
};

// gtest finds this by argument-dependent lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const match_case& c, std::ostream* os) { *os << c.name; }

// Style is a bit set, bold 1 and italic 2. Bold italic is 3, and without the italic bit it is 1,
// the bold face that exists. The lower-case "freesans" shows that family names ignore case, and an
// unknown family still keeps the style asked for.
const match_case kMatches[] = {
    {"exact_bold", "freesans", SkTypeface::kBold, "FreeSans", SkTypeface::kBold},
    {"italic_falls_to_normal", "FreeSans", SkTypeface::kItalic, "FreeSans", SkTypeface::kNormal},
    {"bold_italic_flips_italic", "FreeSans", SkTypeface::kBoldItalic, "FreeSans", SkTypeface::kBold},
    {"bold_on_normal_only_family", "FreeMono", SkTypeface::kBold, "FreeMono", SkTypeface::kNormal},
    {"unknown_family_gives_default_family", "Nothing", SkTypeface::kBold, "FreeSans", SkTypeface::kBold},
};

// FontDiscovery already derives from testing::Test, so only the parameter interface is added.
class StyleMatch : public FontDiscovery, public testing::WithParamInterface<match_case> {};

TEST_P(StyleMatch, PicksBestFace) {
  copy_font("FreeSans.ttf", lib.file("sans.ttf"));
  copy_font("FreeSansBold.ttf", lib.file("sansbold.ttf"));
  copy_font("FreeMono.ttf", lib.file("mono.ttf"));
  configure("sans.ttf sansbold.ttf mono.ttf");
  sk_sp<SkTypeface> t = byName(GetParam().family, GetParam().asked);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->familyName(), GetParam().expect_family);
  EXPECT_EQ(t->style(), GetParam().expect_style);
  EXPECT_EQ(t->isBold(), (GetParam().expect_style & SkTypeface::kBold) != 0);
}

// gtest needs the names unique and made of letters, digits and underscores, which binds the name
// field in kMatches.
INSTANTIATE_TEST_SUITE_P(Faces, StyleMatch, testing::ValuesIn(kMatches),
                         [](const testing::TestParamInfo<match_case>& i) { return std::string(i.param.name); });

TEST(Typeface, SystemFontsGiveEveryStyleWithDistinctIds) {
  use_test_fonts();
  sk_sp<SkTypeface> faces[4];
  // The array holds all four faces at once, so the ids compared below belong to live objects.
  for (int s = 0; s < 4; ++s) faces[s] = sk_sp<SkTypeface>(SkTypeface::CreateFromName("FreeSerif", SkTypeface::Style(s)));
  for (int s = 0; s < 4; ++s) {
    ASSERT_TRUE(faces[s]);
    EXPECT_EQ(faces[s]->style(), s);
    EXPECT_EQ(faces[s]->isItalic(), (s & 2) != 0);
    for (int t = 0; t < s; ++t) EXPECT_NE(faces[s]->uniqueID(), faces[t]->uniqueID());
  }
  // The font host keeps its own reference besides the caller's.
  EXPECT_GE(faces[0]->getRefCnt(), 2);
}

}  // namespace
