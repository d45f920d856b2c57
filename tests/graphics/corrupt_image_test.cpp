// Damaged and hostile image data: every case must fail cleanly or decode to
// the right size, never crash, read out of bounds or allocate beyond the
// checked image size (the sanitizer build watches the first two).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "graphics/image_codec.h"
#include "tests/graphics/image_test_util.h"

namespace {

uint32_t crc32_of(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

void put_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// The PNG with the header's width and height replaced (and its CRC mended).
std::vector<uint8_t> png_with_size(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
  put_be32(&png[16], w);
  put_be32(&png[20], h);
  put_be32(&png[29], crc32_of(&png[12], 17));
  return png;
}

// The JPEG with the frame header's height and width replaced.
std::vector<uint8_t> jpeg_with_size(std::vector<uint8_t> jpg, unsigned w, unsigned h) {
  for (size_t i = 2; i + 9 < jpg.size(); ++i)
    if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
      jpg[i + 5] = uint8_t(h >> 8);
      jpg[i + 6] = uint8_t(h);
      jpg[i + 7] = uint8_t(w >> 8);
      jpg[i + 8] = uint8_t(w);
      return jpg;
    }
  ADD_FAILURE() << "no frame header";
  return jpg;
}

bool decodes(const std::vector<uint8_t>& data, size_t size, SkBitmap* b, int sample = 1,
             SkImageDecoder::Mode mode = SkImageDecoder::kDecodePixels_Mode) {
  return SkImageDecoder::DecodeMemory(data.data(), size, b, sample, mode);
}

// A PNG of 2 x 8 opaque pixels whose red in row y is 30 * y, stored
// without compression; row 5 names a filter that does not exist.
std::vector<uint8_t> png_with_bad_row_5() {
  std::vector<uint8_t> rows;
  for (int y = 0; y < 8; ++y) {
    rows.push_back(y == 5 ? 9 : 0);
    for (int x = 0; x < 2; ++x) rows.insert(rows.end(), {uint8_t(30 * y), 0, 0, 255});
  }
  uint32_t a = 1, b = 0;
  for (uint8_t v : rows) a = (a + v) % 65521, b = (b + a) % 65521;
  uint16_t n = uint16_t(rows.size());
  std::vector<uint8_t> z = {0x78, 0x01, 0x01, uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)};
  z.insert(z.end(), rows.begin(), rows.end());
  z.resize(z.size() + 4);
  put_be32(&z[z.size() - 4], b << 16 | a);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    size_t at = png.size();
    png.resize(at + 4);
    put_be32(&png[at], uint32_t(data.size()));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    png.resize(png.size() + 4);
    put_be32(&png[png.size() - 4], crc32_of(&png[at + 4], data.size() + 4));
  };
  chunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 8, 8, 6, 0, 0, 0});
  chunk("IDAT", z);
  chunk("IEND", {});
  return png;
}

// A sampled decode reads no row below the last one it keeps, so a picture
// damaged only there still gives its thumbnail.
TEST(ImageDecode, SampledPngStopsAfterItsLastKeptRow) {
  std::vector<uint8_t> png = png_with_bad_row_5();
  SkBitmap whole;
  EXPECT_FALSE(decodes(png, png.size(), &whole));
  for (int sample : {3, 4}) {
    SkBitmap b;
    ASSERT_TRUE(decodes(png, png.size(), &b, sample)) << "sample " << sample;
    ASSERT_EQ(b.height(), 2) << "sample " << sample;
    EXPECT_EQ(*b.getAddr32(0, 1), packARGB(255, uint8_t(30 * sample), 0, 0)) << "sample " << sample;
  }
}

// The same for JPEG: photo.jpg (32x24) cut to four fifths of its length
// lacks part of its last band of rows, which a decode sampled by 9 (the
// decoder scaling by 1/8, rows 0 and 1 of 3 kept) never reads.
TEST(ImageDecode, SampledJpegStopsAfterItsLastKeptRow) {
  std::vector<uint8_t> data = read_file(test_data("photo.jpg"));
  ASSERT_FALSE(data.empty());
  std::vector<uint8_t> cut(data.begin(), data.begin() + long(data.size() * 4 / 5));
  SkBitmap whole;
  EXPECT_FALSE(decodes(cut, cut.size(), &whole));
  SkBitmap b;
  ASSERT_TRUE(decodes(cut, cut.size(), &b, 9));
  EXPECT_EQ(b.width(), 3);
  EXPECT_EQ(b.height(), 2);
}

class Truncated : public testing::TestWithParam<const char*> {};

TEST_P(Truncated, AtEveryLengthFailsOrGivesTheWholeImage) {
  std::vector<uint8_t> data = read_file(test_data(GetParam()));
  ASSERT_FALSE(data.empty());
  SkBitmap full;
  ASSERT_TRUE(decodes(data, data.size(), &full));
  int successes = 0;
  for (size_t n = 0; n < data.size(); ++n) {
    // A private copy of exactly n bytes, so reading past it is caught.
    std::vector<uint8_t> cut(data.begin(), data.begin() + long(n));
    SkBitmap b;
    if (decodes(cut, cut.size(), &b)) {
      ++successes;
      ASSERT_TRUE(images_near(b, full, 0)) << "cut at " << n;
    } else {
      EXPECT_EQ(b.width(), 0) << "cut at " << n;
      EXPECT_EQ(b.getPixels(), nullptr) << "cut at " << n;
    }
    SkBitmap bounds;
    decodes(cut, cut.size(), &bounds, 1, SkImageDecoder::kDecodeBounds_Mode);
  }
  // Only cuts in the trailer after the last pixel data may still decode.
  EXPECT_LT(successes, 16);
}

INSTANTIATE_TEST_SUITE_P(ImageDecode, Truncated,
                         testing::Values("gradient_rgba.png", "photo.jpg", "photo_progressive.jpg"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!isalnum(uint8_t(c))) c = '_';
                           return n;
                         });

TEST(ImageDecode, TruncatedFilesFail) {
  std::vector<uint8_t> data = read_file(test_data("photo.jpg"));
  std::string path = testing::TempDir() + "qv_truncated.jpg";
  for (size_t n : {size_t(0), size_t(2), size_t(100), data.size() / 2, data.size() - 10}) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, n, f);
    std::fclose(f);
    SkBitmap b;
    EXPECT_FALSE(SkImageDecoder::DecodeFile(path.c_str(), &b, 1, SkImageDecoder::kDecodePixels_Mode)) << n;
  }
  std::remove(path.c_str());
}

struct huge_case {
  const char* name;
  uint32_t w, h;
};

class HugeDimensions : public testing::TestWithParam<huge_case> {};

TEST_P(HugeDimensions, AreRefusedBeforeAllocating) {
  const huge_case& c = GetParam();
  std::vector<uint8_t> png = png_with_size(read_file(test_data("gradient_rgba.png")), c.w, c.h);
  std::vector<uint8_t> jpg = jpeg_with_size(read_file(test_data("photo.jpg")), c.w & 0xFFFF, c.h & 0xFFFF);
  for (int sample : {1, 8}) {
    for (auto mode : {SkImageDecoder::kDecodeBounds_Mode, SkImageDecoder::kDecodePixels_Mode}) {
      SkBitmap b;
      EXPECT_FALSE(decodes(png, png.size(), &b, sample, mode)) << "png sample " << sample;
      if (c.w <= 0xFFFF && c.h <= 0xFFFF) {
        EXPECT_FALSE(decodes(jpg, jpg.size(), &b, sample, mode)) << "jpeg sample " << sample;
      }
      EXPECT_EQ(b.getPixels(), nullptr);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ImageDecode, HugeDimensions,
                         testing::Values(huge_case{"Square60000", 60000, 60000}, huge_case{"Wide65535", 65535, 8000},
                                         huge_case{"Side100000", 100000, 1}, huge_case{"ZeroWidth", 0, 16},
                                         huge_case{"IntMax", 0x7FFFFFFF, 0x7FFFFFFF},
                                         huge_case{"TopBitSet", 0x80000010, 16}),
                         [](const testing::TestParamInfo<huge_case>& info) { return std::string(info.param.name); });

TEST(ImageDecode, LargestAllowedHeaderWithShortDataFailsQuickly) {
  // Within the limits, but the pixel data stops at once: the decoder
  // allocates the checked size and fails on the missing rows.
  std::vector<uint8_t> png = png_with_size(read_file(test_data("gradient_rgba.png")), 8192, 8192);
  SkBitmap b;
  EXPECT_FALSE(decodes(png, png.size(), &b));
  std::vector<uint8_t> jpg = jpeg_with_size(read_file(test_data("photo.jpg")), 8192, 8192);
  EXPECT_FALSE(decodes(jpg, jpg.size(), &b));
  EXPECT_EQ(b.getPixels(), nullptr);
}

TEST(ImageDecode, FlippedBytesNeverCrash) {
  std::mt19937 rng(12345);
  for (const char* name : {"gradient_rgba.png", "photo.jpg", "photo_progressive.jpg", "photo_gray.jpg"}) {
    std::vector<uint8_t> data = read_file(test_data(name));
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> bad = data;
      int flips = 1 + int(rng() % 4);
      for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] ^= uint8_t(1u << (rng() % 8));
      SkBitmap b;
      if (decodes(bad, bad.size(), &b, 1 + int(rng() % 3))) {
        EXPECT_GT(b.width(), 0);
        EXPECT_NE(b.getPixels(), nullptr);
      }
    }
  }
}

TEST(ImageDecode, NonImagesFail) {
  const struct {
    const char* name;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
      {"png signature only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
      {"jpeg start only", {0xFF, 0xD8, 0xFF}},
      {"jpeg start and end", {0xFF, 0xD8, 0xFF, 0xD9}},
  };
  for (const auto& c : cases) {
    SkBitmap b;
    EXPECT_FALSE(decodes(c.data, c.data.size(), &b)) << c.name;
    EXPECT_FALSE(decodes(c.data, c.data.size(), &b, 1, SkImageDecoder::kDecodeBounds_Mode)) << c.name;
  }
}

}  // namespace
