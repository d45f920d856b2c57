// The script-independent halves of the Path, Matrix and Bitmap classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codepage.h"
#include "graphics/bitmap_ops.h"
#include "graphics/graphics_names.h"
#include "graphics/instance_counter.h"
#include "graphics/matrix_ops.h"
#include "graphics/path_ops.h"
#include "tests/graphics/image_test_util.h"
#include "tests/scratch_folder.h"

namespace {

// A name's value is its index in the table, and a lookup must match the whole string in the same
// case. The accepted spelling for value 1 is "event-odd", so "even-odd" gets -1 like any unknown
// name, and so do "null" and the empty string.
TEST(GraphicsNames, LookupIsExactAndOrdered) {
  const struct {
    const char* name;
    int value;
  } cases[] = {{"winding", 0}, {"event-odd", 1}, {"inverse-winding", 2}, {"inverse-even-odd", 3},
               {"even-odd", -1}, {"Winding", -1}, {"null", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(pathFillTypeFromName(c.name), c.value) << c.name;
  // The reverse lookup answers null for an index past the last name.
  EXPECT_EQ(graphics_names::name_of(graphics_names::kScaleToFit, 4), nullptr);
  EXPECT_STREQ(graphics_names::name_of(graphics_names::kScaleToFit, 2), "center");
}

// Kept at namespace scope because capture is handed over as a plain function and cannot carry
// state of its own. The test clears it before use.
std::vector<std::string> logged;
void capture(std::string_view line) { logged.emplace_back(line); }

TEST(InstanceCounter, LogsEachChangeOnlyWhenVerbose) {
  logged.clear();
  instance_counter c{graphics_names::kPathInstances};
  set_counter_log(capture, false);
  // Counted although nothing is logged: the next up(), with logging on, reports 2 and not 1.
  c.up();
  EXPECT_TRUE(logged.empty());
  set_counter_log(capture, true);
  c.up();
  c.down();
  c.down();
  // One down() more than there were up() calls: the count goes on to -1 and is logged as such, not
  // held at zero.
  c.down();
  // The log setting outlives this test's counter, so it is put back to keep later tests from
  // writing into logged.
  set_counter_log(nullptr, false);
  EXPECT_EQ(logged, (std::vector<std::string>{"Log-M:\tPath.instances\t2\n", "Log-M:\tPath.instances\t1\n",
                                              "Log-M:\tPath.instances\t0\n", "Log-M:\tPath.instances\t-1\n"}));
}

TEST(PathOps, BoundsRoundHalvesUp) {
  SkPath p;
  EXPECT_EQ(roundedPathBounds(p), (std::array<int32_t, 4>{0, 0, 0, 0}));
  p.moveTo(1.5f, -1.5f);
  p.lineTo(2.4f, 2.5f);
  EXPECT_EQ(roundedPathBounds(p), (std::array<int32_t, 4>{2, -1, 2, 3}));
  // Far outside the int32_t range: the right edge stops at INT32_MAX and the top at INT32_MIN,
  // while left and bottom keep their values.
  p.lineTo(3e38f, -3e38f);
  EXPECT_EQ(roundedPathBounds(p), (std::array<int32_t, 4>{2, INT32_MIN, INT32_MAX, 3}));
}

TEST(PathOps, FillTypeNamesRoundTrip) {
  SkPath p;
  EXPECT_STREQ(pathFillTypeName(p), "winding");
  p.setFillType(SkPath::FillType(pathFillTypeFromName("event-odd")));
  EXPECT_STREQ(pathFillTypeName(p), "event-odd");
}

TEST(PathOps, FromSVGTakesUtf16) {
  auto p = pathFromSVG(u"M0 0 L10 0 L10 10 Z");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getBounds(), SkRect::MakeLTRB(0, 0, 10, 10));
  EXPECT_EQ(pathFromSVG(u"no path data"), nullptr);
  // A character outside ASCII makes the whole path fail, while the empty string below is valid and
  // gives a path, not null.
  EXPECT_EQ(pathFromSVG(u"M0 0 L\U0001F600"), nullptr);
  EXPECT_NE(pathFromSVG(u""), nullptr);
}

TEST(MatrixOps, RectToRectMessages) {
  // Source rectangle first, then destination, each as left, top, right, bottom. Null means
  // success; otherwise the result is the message. For "center" the scale is the smaller of 20/10
  // and 40/10, so 2; the content is then 20 high in a space of 40, and half the remaining 20 gives
  // the y translation of 10.
  const int v[8] = {0, 0, 10, 10, 0, 0, 20, 40};
  SkMatrix m;
  m.setTranslate(1, 1);
  EXPECT_STREQ(matrixRectToRect(m, v, std::nullopt), "Symbol expected");
  EXPECT_STREQ(matrixRectToRect(m, v, "null"), "Unknown fit mode");
  EXPECT_STREQ(matrixRectToRect(m, v, "Fill"), "Unknown fit mode");
  EXPECT_EQ(m.get(SkMatrix::kMTransX), 1);  // unchanged by the refusals
  EXPECT_EQ(matrixRectToRect(m, v, "center"), nullptr);
  EXPECT_EQ(m.get(SkMatrix::kMScaleX), 2);
  EXPECT_EQ(m.get(SkMatrix::kMTransY), 10);
}

TEST(MatrixOps, PropertiesNameTheAffineElements) {
  ASSERT_EQ(std::size(kMatrixProperties), 6u);
  SkMatrix m;
  // With all six affine elements at 7, each coordinate is 7 + 7 + 7 = 21. A table entry that
  // repeated an element or named a perspective one would change the result.
  for (const auto& p : kMatrixProperties) m.set(p.element, 7);
  EXPECT_EQ(m.mapXY(1, 1), (SkPoint{21, 21}));
}

class BitmapOpsFiles : public testing::Test {
 protected:
  std::string file(const std::string& name) const { return folder_.file(name); }
  qvtest::scratch_folder folder_;
  // Must stay declared after folder_, since members are initialised in declaration order and this
  // refers into it.
  const std::string& dir_ = folder_.path();
};

TEST_F(BitmapOpsFiles, ReadsWithSampleAndSize) {
  SkBitmap src = make_bitmap(100, 50, [](int x, int y) { return packARGB(255, x, y, 0); });
  std::string path = file("img.png");
  ASSERT_TRUE(writeBitmapFile(src, tool::wide_of(path).c_str()));
  const struct {
    // Samples below 1 act as 1, and 2 halves both sides.
    int sample, w, h;
  } cases[] = {{-1, 100, 50}, {0, 100, 50}, {1, 100, 50}, {2, 50, 25}};
  for (const auto& c : cases) {
    SkBitmap b;
    ASSERT_EQ(bitmapFromFile(tool::wide_of(path).c_str(), c.sample, &b), image_read::ok);
    EXPECT_EQ(b.width(), c.w) << c.sample;
    EXPECT_EQ(b.height(), c.h) << c.sample;
  }
  int w = 0, h = 0;
  ASSERT_EQ(imageFileSize(tool::wide_of(path).c_str(), &w, &h), image_read::ok);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
}

TEST_F(BitmapOpsFiles, MissingFolderAndBadFiles) {
  SkBitmap b;
  int w, h;
  EXPECT_EQ(bitmapFromFile(tool::wide_of(dir_ + "/none.png").c_str(), 0, &b), image_read::not_found);
  // A folder given as the file counts as not found, not as an undecodable image.
  EXPECT_EQ(bitmapFromFile(tool::wide_of(dir_).c_str(), 0, &b), image_read::not_found);
  EXPECT_EQ(imageFileSize(tool::wide_of(dir_).c_str(), &w, &h), image_read::not_found);
  std::string text = file("text.png");
  std::FILE* f = std::fopen(text.c_str(), "wb");
  std::fputs("not an image", f);
  std::fclose(f);
  EXPECT_EQ(bitmapFromFile(tool::wide_of(text).c_str(), 0, &b), image_read::cannot_decode);
  EXPECT_EQ(imageFileSize(tool::wide_of(text).c_str(), &w, &h), image_read::cannot_decode);
}

TEST_F(BitmapOpsFiles, WritesPngOnlyForThePngExtension) {
  const struct {
    const char* name;
    bool png;
  } cases[] = {{"a.PNG", true}, {"b.png", true}, {"c.jpg", false}, {"nodot", false}, {"d.png.bak", false},
               {"e.pngx", false}};
  SkBitmap src = make_bitmap(4, 4, [](int, int) { return packARGB(255, 1, 2, 3); });
  for (const auto& c : cases) {
    std::string path = file(c.name);
    ASSERT_TRUE(writeBitmapFile(src, tool::wide_of(path).c_str())) << c.name;
    std::vector<uint8_t> data = read_file(path);
    // The format is judged from the bytes written, not from the name. Only a final ".png", in
    // either case, selects PNG; other names, even without an extension, get JPEG.
    EXPECT_EQ(SkImageDecoder::GetFormat(data.data(), data.size()),
              c.png ? SkImageDecoder::kPNG_Format : SkImageDecoder::kJPEG_Format)
        << c.name;
  }
  SkBitmap empty;
  EXPECT_FALSE(writeBitmapFile(empty, tool::wide_of(file("empty.png")).c_str()));
}

TEST(BitmapOps, DestinationWarning) {
  EXPECT_FALSE(destinationNeedsWarning(u"data://x.png"));
  EXPECT_TRUE(destinationNeedsWarning(u"app://x.png"));
  EXPECT_TRUE(destinationNeedsWarning(u"DATA://x.png"));
  EXPECT_TRUE(destinationNeedsWarning(u"data:/"));
  EXPECT_TRUE(destinationNeedsWarning(u""));
}

TEST(BitmapOps, ResizeModeByName) {
  SkBitmap src = make_bitmap(2, 1, [](int x, int) { return x ? packARGB(255, 0, 0, 255) : packARGB(255, 255, 0, 0); });
  SkBitmap out;
  ASSERT_TRUE(resizeByMode(src, 4, 1, "bilinear", &out));
  // Destination pixel 1 of 4 falls at 1 * 2 / 4 = 0.5 in the source, halfway between red and blue,
  // so each gives 127. A name that does not match exactly is no error: it takes the nearest pixel,
  // here the red one.
  EXPECT_EQ(*out.getAddr32(1, 0), packARGB(255, 127, 0, 127));
  ASSERT_TRUE(resizeByMode(src, 4, 1, "Bilinear", &out));
  EXPECT_EQ(*out.getAddr32(1, 0), packARGB(255, 255, 0, 0));
  ASSERT_TRUE(resizeByMode(src, 4, 1, "", &out));
  EXPECT_EQ(*out.getAddr32(1, 0), packARGB(255, 255, 0, 0));
}

TEST(BitmapOps, BytesDecodeWithSample) {
  std::vector<uint8_t> data = read_file(test_data("photo.jpg"));
  SkBitmap b;
  ASSERT_TRUE(bitmapFromBytes(data.data(), data.size(), 2, &b));
  EXPECT_EQ(b.width(), 16);
  // Ten bytes end inside the JPEG's header, so decoding reports failure.
  EXPECT_FALSE(bitmapFromBytes(data.data(), 10, 1, &b));
}

}  // namespace
