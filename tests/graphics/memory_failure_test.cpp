// Pixels, canvases, decoded and encoded images made while memory runs out, each counted
// allocation (operator new among them) failing in turn: a failing step answers its
// failure (no pixels, or std::bad_alloc) and keeps nothing it made, open files included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "canvas_test_util.h"
#include "graphics/image_codec.h"
#include "graphics/resample.h"
#include "tests/allocation_sweep.h"

namespace {

TEST(MemoryFailure, PixelsWhoseOwnerCannotBeMadeAreFreedAndReportedAsNone) {
  SkBitmap b;
  ASSERT_TRUE(b.setConfig(SkBitmap::kARGB_8888_Config, 16, 16));
  bool ok = false;
  int runs = qvtest::each_failing_allocation([&] { ok = b.allocPixels(); }, [&](bool failed, bool threw, int n) {
    EXPECT_FALSE(threw) << "allocation " << n;
    EXPECT_EQ(ok, !failed) << "allocation " << n;
    EXPECT_EQ(b.getPixels() != nullptr, !failed) << "allocation " << n;
  });
  EXPECT_GE(runs, 1);
}

TEST(MemoryFailure, ACanvasThatCannotBeMadeHoldsNothing) {
  SkBitmap b = blank_bitmap(8, 8);
  int runs = qvtest::each_failing_allocation(
      [&] {
        SkCanvas c(b);
        c.drawColor(0xFFFF0000);
      },
      [&](bool failed, bool threw, int n) { EXPECT_EQ(threw, failed) << "allocation " << n; });
  EXPECT_GE(runs, 1);
  EXPECT_EQ(*b.getAddr32(3, 3), 0xFFFF0000u);
}

TEST(MemoryFailure, ShapesFlattenedShortOfMemoryFreeTheirPaths) {
  SkBitmap b = blank_bitmap(32, 32);
  SkMatrix tilt;
  tilt.setAll(1, 0, 0, 0, 1, 0, 0.01f, 0.002f, 1);
  SkPaint paint;
  int runs = qvtest::each_failing_allocation(
      [&] {
        SkCanvas c(b);
        c.concat(tilt);
        c.drawOval(SkRect::MakeLTRB(2, 2, 28, 20), paint);  // flattened for the perspective
        c.resetMatrix();
        c.drawOval(SkRect::MakeLTRB(-1e7f, -1e7f, 1e7f, 16), paint);  // far beyond the clip
      },
      [](bool, bool, int) {});
  EXPECT_GE(runs, 1);
}

std::string file_bytes(const std::string& name) {
  std::ifstream file(QV_TEST_DATA "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(MemoryFailure, DecodesAndEncodesShortOfMemoryFreeTheLibrarysStructures) {
  for (const char* name : {"photo.jpg", "gradient_rgba.png"}) {
    std::string image = file_bytes(name);
    ASSERT_FALSE(image.empty()) << name;
    SkBitmap b;
    bool ok = false;
    int runs = qvtest::each_failing_allocation(
        [&] {
          ok = false;
          ok = SkImageDecoder::DecodeMemory(image.data(), image.size(), &b, 1, SkImageDecoder::kDecodePixels_Mode);
        },
        [&](bool failed, bool, int n) {
          if (!failed) EXPECT_TRUE(ok) << name << ", allocation " << n;
        });
    EXPECT_GE(runs, 1) << name;
    ASSERT_TRUE(b.readyToDraw()) << name;
    // The JPEG encoder's output is copied out last: a failing copy leaves
    // the library's buffer to be freed.
    for (auto type : {SkImageEncoder::kPNG_Type, SkImageEncoder::kJPEG_Type}) {
      std::vector<uint8_t> encoded;
      runs = qvtest::each_failing_allocation(
          [&] {
            ok = false;
            ok = SkImageEncoder::EncodeData(b, type, 80, &encoded);
          },
          [&](bool failed, bool, int n) {
            if (!failed) EXPECT_TRUE(ok) << name << ", type " << type << ", allocation " << n;
          });
      EXPECT_GE(runs, 1) << name << ", type " << type;
      EXPECT_FALSE(encoded.empty()) << name << ", type " << type;
    }
  }
}

// The lowest descriptor free: a file left open by a failing run takes it.
int lowest_free_descriptor() {
  int fd = open("/dev/null", O_RDONLY);
  if (fd >= 0) close(fd);
  return fd;
}

TEST(MemoryFailure, FilesDecodedShortOfMemoryAreClosed) {
  for (const char* name : {"photo.jpg", "gradient_rgba.png"}) {
    std::string path = QV_TEST_DATA "/" + std::string(name);
    int free_before = lowest_free_descriptor();
    SkBitmap b;
    bool ok = false;
    int thrown = 0;
    int runs = qvtest::each_failing_allocation(
        [&] {
          ok = false;
          ok = SkImageDecoder::DecodeFile(path.c_str(), &b, 1, SkImageDecoder::kDecodePixels_Mode);
        },
        [&](bool failed, bool threw, int n) {
          thrown += threw;
          if (!failed) EXPECT_TRUE(ok) << name << ", allocation " << n;
          EXPECT_EQ(lowest_free_descriptor(), free_before) << name << ", allocation " << n;
        });
    EXPECT_GE(runs, 1) << name;
    EXPECT_GE(thrown, 1) << name << ": no run threw, the failing paths were not taken";
    EXPECT_TRUE(b.readyToDraw()) << name;
  }
}

// A failing pixel store of a size already taken is memory running short:
// the decoders and resamplers let std::bad_alloc out rather than answer a
// failure of their own (which a script would see as a damaged image or a
// size too large).
TEST(MemoryFailure, DecodesAndResizesShortOfMemoryThrowRatherThanFail) {
  std::string png = file_bytes("gradient_rgba.png"), jpeg = file_bytes("photo.jpg");
  SkBitmap source;
  ASSERT_TRUE(SkImageDecoder::DecodeMemory(png.data(), png.size(), &source, 1, SkImageDecoder::kDecodePixels_Mode));
  struct step_case {
    const char* name;
    std::function<bool(SkBitmap*)> step;
  };
  const step_case cases[] = {
      {"png", [&](SkBitmap* b) {
         return SkImageDecoder::DecodeMemory(png.data(), png.size(), b, 1, SkImageDecoder::kDecodePixels_Mode);
       }},
      {"jpeg", [&](SkBitmap* b) {
         return SkImageDecoder::DecodeMemory(jpeg.data(), jpeg.size(), b, 2, SkImageDecoder::kDecodePixels_Mode);
       }},
      {"nearest", [&](SkBitmap* b) { return resizeNearest(source, 5, 3, b); }},
      {"bilinear", [&](SkBitmap* b) { return resizeBilinear(source, 5, 3, b); }},
  };
  for (const step_case& c : cases) {
    bool ok = false;
    int runs = qvtest::each_failing_allocation(
        [&] {
          SkBitmap b;
          ok = false;
          ok = c.step(&b);
        },
        [&](bool failed, bool threw, int n) {
          EXPECT_EQ(threw, failed) << c.name << ", allocation " << n;
          if (!failed) EXPECT_TRUE(ok) << c.name;
        });
    EXPECT_GE(runs, 1) << c.name;
  }
}

}  // namespace
