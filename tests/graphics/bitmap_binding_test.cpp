// The Bitmap class through scripts where the answer is in the pixels or on
// disk: resized pixels against the resampling rules and the goldens, the
// bytes factory over whole and cut image data, files written by extension
// with their warning and their failures, the screen copy, and the counter.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/nolvek.h"
#include "graphics/instance_counter.h"
#include "graphics/screen_bitmap.h"
#include "host/base/flags.h"
#include "host/base/host.h"
#include "host/base/virtual_path.h"
#include "tests/case_name.h"
#include "tests/graphics/graphics_vm.h"
#include "tests/graphics/image_test_util.h"
#include "tests/scratch_folder.h"

namespace qvtest {
namespace {

// A path that cannot be opened gives an empty vector and no error, because both iterators are then
// at the end. A missing file therefore shows up later, in whatever the caller checks.
std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Fixture whose tests pass native bitmaps or bytes to scripts as globals, run the script through
// `g`, and read the answer either from the text it prints or from the pixels behind a global.
// GoogleTest builds a new fixture for each test, so globals do not carry over from one to the
// next.
class BitmapBindingTest : public ::testing::Test {
 protected:
  void set_global(const char* name, nolvek_value v) {
    nolvek::put_prop(g.vm, g.vm->global_object().bits, nolvek::make_symbol(name), v);
  }
  // A native copy wrapped as the script global `name`.
  void give(const char* name, const SkBitmap& b) { set_global(name, g.group->newBitmap(new SkBitmap(b))); }
  void give_bytes(const char* name, const std::vector<uint8_t>& bytes) {
    set_global(name, nolvek::make_bytes(g.vm, bytes.data(), uint32_t(bytes.size())));
  }
  // The bitmap behind a script global.
  const SkBitmap& bitmap(const char* name) {
    // The reference points into the object the script global holds, so use it before that global
    // is reassigned and collected. When no bitmap is there, the test is marked failed but still
    // gets an empty bitmap, so the caller does not dereference null.
    auto* b = nolvek::native_data_ptr<SkBitmap>(g.get(name).bits);
    EXPECT_NE(b, nullptr) << name;
    static const SkBitmap none;
    return b ? *b : none;
  }

  graphics_vm g;
};

TEST_F(BitmapBindingTest, BilinearResizeHoldsTheLastColumnAndRaisesAlpha) {
  give("src", make_bitmap(2, 1, [](int x, int) { return x == 0 ? packARGB(255, 255, 0, 0) : packARGB(255, 0, 0, 255); }));
  ASSERT_EQ(g.run(u"var r = src.resize(4, 1, #bilinear); = r.opaque;"), "true");
  const SkBitmap& r = bitmap("r");
  ASSERT_EQ(r.width(), 4);
  // Going from 2 to 4 columns steps the source by 1/2, so the samples fall at 0, 0.5, 1 and 1.5.
  // The second is an even mix, 255 / 2 cut down to 127 in red and blue. The last has no right
  // neighbour to mix with and must stay pure blue.
  const SkPMColor expected[] = {packARGB(255, 255, 0, 0), packARGB(255, 127, 0, 127), packARGB(255, 0, 0, 255),
                                packARGB(255, 0, 0, 255)};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(*r.getAddr32(x, 0), expected[x]) << "pixel " << x;
}

TEST_F(BitmapBindingTest, NearestResizeTakesTheTopLeftSamples) {
  give("src", make_bitmap(4, 4, [](int x, int y) { return packARGB(255, x * 60, y * 60, 0); }));
  ASSERT_EQ(g.run(u"var r = src.resize(2, 2);"), "");
  const SkBitmap& r = bitmap("r");
  // Each step in the result is two source pixels: (1, 1) comes from source (2, 2), whose red and
  // green are 2 * 60 = 120. An averaging filter would give other values.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(*r.getAddr32(x, y), packARGB(255, x * 120, y * 120, 0));
}

TEST_F(BitmapBindingTest, ResizedGradientMatchesTheGoldens) {
  give("src", load_golden("gradient_rgba.png"));
  // Without a filter argument the result must match the nearest golden, so this also pins the
  // default.
  ASSERT_EQ(g.run(u"var n = src.resize(23, 29); var b = src.resize(7, 5, #bilinear);"), "");
  EXPECT_TRUE(images_near(bitmap("n"), load_golden("gradient_nearest_23x29.png")));
  EXPECT_TRUE(images_near(bitmap("b"), load_golden("gradient_bilinear_7x5.png")));
}

TEST_F(BitmapBindingTest, BytesDecodeWholeAndSampledAndRefuseEveryCut) {
  std::vector<uint8_t> jpeg = file_bytes(test_data("photo.jpg"));
  give_bytes("jpeg", jpeg);
  EXPECT_EQ(g.run(u"var a = Bitmap.fromBytes(jpeg); var s = Bitmap.fromBytes(jpeg, 2);"
                  u"= a.width + \"x\" + a.height + \" \" + s.width + \"x\" + s.height;"),
            "32x24 16x12");
  EXPECT_TRUE(images_near(bitmap("a"), load_golden("photo_decoded.png")));
  for (const char* file : {"photo.jpg", "gradient_rgba.png"}) {
    std::vector<uint8_t> whole = file_bytes(test_data(file));
    // Taken anew for each file, while `a` and `s` are still alive. No collection is asked for
    // before the second count, so a refused decode may not leave even an unreachable bitmap
    // counted.
    int before = bitmap_instances.count();
    // The cuts run from no data at all, through 8 bytes, which is just the PNG signature, to a
    // file short of its last 20 bytes. A PNG's closing chunk takes 12 bytes, so that last cut also
    // reaches into the chunk before it. Files used here must be longer than 20 bytes, as the
    // subtraction is unsigned.
    for (size_t cut : {size_t(0), size_t(1), size_t(8), whole.size() / 3, whole.size() / 2, whole.size() - 20}) {
      give_bytes("cut", std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
      EXPECT_EQ(g.run(u"try { Bitmap.fromBytes(cut); } catch (e) { = e.message; }"), "Cannot decode image!")
          << file << " cut at " << cut;
    }
    EXPECT_EQ(bitmap_instances.count(), before) << file;
  }
}

// A sample below 1 decodes the whole image, as 1 does; the factories and
// getSize are called on the class, a class derived from it included.
TEST_F(BitmapBindingTest, SamplesAtTheirBoundsAndStaticsOnTheClassOnly) {
  give_bytes("jpeg", file_bytes(test_data("photo.jpg")));
  EXPECT_EQ(g.run(u"var r = []; for (var s in [-1, 0, 1, 2]) { var b = Bitmap.fromBytes(jpeg, s); r.push(b.width); } = r.join();"),
            "32,32,32,16");
  // A factory called on a derived class must make an instance of that class, not a plain Bitmap.
  EXPECT_EQ(g.run(u"class Mine : Bitmap { } var (w, h) = Mine.getSize(\"" QV_TEST_DATA u"/photo.jpg\"); = w + \"x\" + h;"
                  u"= \" \" + (Mine.fromBytes(jpeg) instanceof Mine);"),
            "32x24 true");
  // An instance is refused even though its class has the method. The next check passes Paint, a
  // class that does not derive from Bitmap, and expects the same message.
  EXPECT_EQ(g.run(u"var one = Bitmap.fromBytes(jpeg); try { one.getSize(\"" QV_TEST_DATA u"/photo.jpg\"); } catch (e) { = e.message; }"),
            "Graphics class required");
  EXPECT_EQ(g.run(u"try { Bitmap.fromFile.call(Paint, \"" QV_TEST_DATA u"/photo.jpg\"); } catch (e) { = e.message; }"),
            "Graphics class required");
}

TEST_F(BitmapBindingTest, HugeDimensionsInAHeaderAreRefusedBeforeAllocating) {
  std::vector<uint8_t> png = file_bytes(test_data("gradient_rgba.png"));
  // The IHDR width and height, big-endian at bytes 16 and 20; the chunk's
  // check sum no longer matches either.
  for (int i = 16; i < 24; ++i) png[size_t(i)] = i % 4 == 0 ? 0x7F : 0xFF;
  // Width and height now both read 0x7FFFFFFF, or 2147483647, the largest signed 32-bit value, so
  // multiplying them for a buffer size would overflow 32 bits.
  give_bytes("huge", png);
  EXPECT_EQ(g.run(u"try { Bitmap.fromBytes(huge); } catch (e) { = e.message; }"), "Cannot decode image!");
}

TEST_F(BitmapBindingTest, FactoriesAndResizeCountUpAndFinalizersCountDown) {
  int before = bitmap_instances.count();
  give_bytes("png", file_bytes(test_data("gradient_rgba.png")));
  g.run(u"var a = Bitmap.fromBytes(png); var b = a.resize(3, 3); var c = Bitmap.fromFile(\"" QV_TEST_DATA
        u"/photo.jpg\"); var (w, h) = Bitmap.getSize(\"" QV_TEST_DATA u"/photo.jpg\");");
  // Three bitmaps are made: `a`, `b` and `c`. getSize answers with numbers and must add nothing to
  // the count.
  EXPECT_EQ(bitmap_instances.count(), before + 3);
  g.run(u"a = b = c = null;");
  // The globals have to be cleared first, since the collector finalizes only what can no longer be
  // reached.
  g.vm->collect_garbage();
  EXPECT_EQ(bitmap_instances.count(), before);
}

TEST_F(BitmapBindingTest, ScreenIsCopiedOnceAndNotFollowed) {
  // Static, so that the lambda below can name it without a capture.
  static SkBitmap screen = make_bitmap(3, 2, [](int, int) { return packARGB(255, 10, 20, 30); });
  setScreenBitmapSource([]() -> const SkBitmap* { return &screen; });
  EXPECT_EQ(g.run(u"var s = Bitmap.fromScreen(); = s.width + \"x\" + s.height + \" \" + s.opaque;"), "3x2 true");
  // The source is set through a free function, outside the fixture, so it is cleared here for
  // later tests too. The pixel changed next must not show in `s`, and with no source fromScreen
  // gives undefined.
  setScreenBitmapSource(nullptr);
  *screen.getAddr32(0, 0) = packARGB(255, 0, 0, 0);
  EXPECT_EQ(*bitmap("s").getAddr32(0, 0), packARGB(255, 10, 20, 30));
  EXPECT_EQ(g.run(u"= Bitmap.fromScreen();"), "undefined");
}

struct to_file_case {
  const char* name;       // as the script gives it
  const char* file;       // written in the application folder
  bool png;               // else JPEG
  bool warned;
};

class BitmapToFileTest : public BitmapBindingTest, public ::testing::WithParamInterface<to_file_case> {};

TEST_P(BitmapToFileTest, WritesTheFormatOfTheExtensionAndWarnsOutsideData) {
  const to_file_case& c = GetParam();
  scratch_folder folder;
  setAppRoot(tool::wstring::from_utf8(folder.path().c_str(), int(folder.path().size())) + u"/");
  log_host host;
  give("b", make_bitmap(4, 3, [](int x, int y) { return packARGB(255, x * 50, y * 50, 90); }));
  // Widens the name byte by byte, which is right only for ASCII names.
  std::u16string code = u"= b.toFile(\"" + std::u16string(c.name, c.name + std::strlen(c.name)) + u"\");";
  EXPECT_EQ(g.run(code), "true");
  std::vector<uint8_t> bytes = file_bytes(folder.file(c.file));
  ASSERT_GE(bytes.size(), 4u);
  // The format is read from the bytes written, so a file with the right name but the wrong
  // encoding fails.
  EXPECT_EQ(SkImageDecoder::GetFormat(bytes.data(), bytes.size()),
            c.png ? SkImageDecoder::kPNG_Format : SkImageDecoder::kJPEG_Format);
  std::vector<std::string> warning;
  if (c.warned)
    warning.push_back(std::string("Log-W:\t0\tDestination should starts with 'data://'. Destination: '") + c.name +
                      "'\n");
  EXPECT_EQ(host.lines, warning);
  // The same write with warnings off says nothing.
  host.lines.clear();
  // A global switch that outlives this test. The check before the reset is an EXPECT, which
  // carries on after a failure, so the reset is still reached.
  noWarnings = 1;
  EXPECT_EQ(g.run(code), "true");
  noWarnings = 0;
  EXPECT_TRUE(host.lines.empty());
}

const to_file_case to_file_cases[] = {
    {"data://shot.PNG", "shot.PNG", true, false},      {"data://shot.jpg", "shot.jpg", false, false},
    {"data://shot", "shot", false, false},             {"data://shot.png.bak", "shot.png.bak", false, false},
    {"app://shot.png", "shot.png", true, true},
};

INSTANTIATE_TEST_SUITE_P(Extensions, BitmapToFileTest, ::testing::ValuesIn(to_file_cases),
                         [](const ::testing::TestParamInfo<to_file_case>& info) {
                           return case_name(info.param.name, info.index);
                         });

TEST_F(BitmapBindingTest, FailedWritesAnswerFalseAndLeaveTheFileInPlace) {
  scratch_folder folder;
  std::string good = folder.file("good.png");
  { std::ofstream(good, std::ios::binary) << "previous"; }
  give("b", make_bitmap(2, 2, [](int, int) { return packARGB(255, 1, 2, 3); }));
  std::string dir = folder.path();
  std::u16string target(good.begin(), good.end()), missing(dir.begin(), dir.end());
  missing += u"/no/such/folder.png";
  EXPECT_EQ(g.run(u"= b.toFile(\"" + missing + u"\");"), "false");
  // An empty bitmap cannot be encoded: the file there stays as it was.
  EXPECT_EQ(g.run(u"b.reset(); = b.toFile(\"" + target + u"\");"), "false");
  std::vector<uint8_t> kept = file_bytes(good);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous");
  // Neither failure may leave a partial file behind or create the missing folders.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"good.png"});
}

}  // namespace
}  // namespace qvtest
