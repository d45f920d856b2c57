/*
 * Tests decoding of PNG and JPEG into premultiplied 32-bit pixels, and encoding of bitmaps back to
 * memory or to a file. Input comes from stored test images, from the codec's own encoder, or
 * straight from libpng and libjpeg where a test needs a layout chosen by hand, such as palettes,
 * interlacing or CMYK. Decoded pixels are compared through images_near with bitmaps computed from
 * a formula or loaded from a reference image; a tolerance of 0 is used where the result must be
 * exact. The helpers record failures without stopping, so a test goes on with whatever bitmap or
 * bytes they return.
 */
#include "graphics/image_codec.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tests/graphics/image_test_util.h"
#include "tests/scratch_folder.h"

namespace {

// A PNG written by libpng from rows already in the format's own layout.
std::vector<uint8_t> write_png(int w, int h, int color_type, int depth, int interlace,
                               const std::vector<std::vector<uint8_t>>& rows,
                               const std::function<void(png_structp, png_infop)>& extra = {}) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so it must be set before the first call
  // that can fail. The empty vector returned then makes the caller's decode fail as well.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng write failed";
    png_destroy_write_struct(&png, &info);
    return {};
  }
  // Sends libpng's output to the vector instead of a FILE. The second callback is the flush, which
  // has nothing to do because the bytes are appended at once.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep d, size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), d, d + n);
      },
      [](png_structp) {});
  png_set_IHDR(png, info, w, h, depth, color_type, interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Runs after the header is set and before png_write_info, which writes the palette and
  // transparency chunks out ahead of the pixel data. Set any later, they would miss their place in
  // the file.
  if (extra) extra(png, info);
  png_write_info(png, info);
  std::vector<png_bytep> ptrs;
  // libpng wants non-const row pointers though it only reads the rows here. The pointers refer to
  // the caller's vectors, and png_write_image does all the passes itself when the image is
  // interlaced.
  for (auto& r : rows) ptrs.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(png, ptrs.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Uses EXPECT rather than ASSERT because ASSERT can't be used in a function that returns a value.
SkBitmap decode(const std::vector<uint8_t>& data, int sample = 1,
                SkImageDecoder::Mode mode = SkImageDecoder::kDecodePixels_Mode) {
  SkBitmap b;
  EXPECT_TRUE(SkImageDecoder::DecodeMemory(data.data(), data.size(), &b, sample, mode));
  return b;
}

// Premultiplies one channel, rounded to the nearest integer by adding 127 before the division:
// pm(255, 128) is 32767 / 255 = 128. An alpha of 255 leaves the channel as it is and an alpha of 0
// gives 0.
unsigned pm(unsigned c, unsigned a) { return (c * a + 127) / 255; }

TEST(PngDecode, StraightAlphaBecomesPremultiplied) {
  SkBitmap b = load_golden("gradient_rgba.png");
  ASSERT_EQ(b.width(), 16);
  ASSERT_EQ(b.height(), 16);
  EXPECT_FALSE(b.isOpaque());
  EXPECT_EQ(b.config(), SkBitmap::kARGB_8888_Config);
  // The generator's pattern, premultiplied here independently of the decoder.
  SkBitmap expected = make_bitmap(16, 16, [](int x, int y) {
    // Must stay in step with the pattern stored in gradient_rgba.png. Alpha wraps past 255, so
    // both low and high values occur: at (15, 15) it is 340 % 256 = 84.
    unsigned a = (40 + 13 * x + 7 * y) % 256, r = (x * 17) % 256, g = (y * 15) % 256, bl = ((x + y) * 9 + 30) % 256;
    return packARGB(a, pm(r, a), pm(g, a), pm(bl, a));
  });
  EXPECT_TRUE(images_near(b, expected, 0));
}

// One PNG layout to test: how its rows are stored, which chunks it adds, and what the decoder must
// make of it. An empty extra adds no chunks.
struct variant {
  const char* name;
  int color_type, depth, interlace;
  std::function<std::vector<uint8_t>(int x, int y)> pixel;  // bytes of one pixel, or of a whole row at x == -1
  std::function<SkPMColor(int x, int y)> expected;
  std::function<void(png_structp, png_infop)> extra;
  bool opaque;
};

// PNG stores 16-bit samples high byte first, so 0x1234 becomes 0x12, 0x34.
std::vector<uint8_t> be16(unsigned v) { return {uint8_t(v >> 8), uint8_t(v)}; }

class PngVariants : public testing::TestWithParam<variant> {};

TEST_P(PngVariants, DecodeToPremultipliedWords) {
  const variant& v = GetParam();
  // Nine columns make a 1-bit row spill into a second byte, and 9 x 7 is large enough for all
  // seven Adam7 passes to hold pixels. The patterns in kVariants also rely on this size to stay
  // within a byte: x * 28 reaches 224 and y * 36 reaches 216. Check them before enlarging it.
  const int w = 9, h = 7;
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < h; ++y) {
    // Asks for a whole row first; an empty answer means the variant supplies its pixels one by
    // one. Packed formats need the row form because a pixel there is less than a byte.
    std::vector<uint8_t> row = v.pixel(-1, y);
    if (row.empty())
      for (int x = 0; x < w; ++x) {
        auto px = v.pixel(x, y);
        row.insert(row.end(), px.begin(), px.end());
      }
    rows.push_back(row);
  }
  SkBitmap b = decode(write_png(w, h, v.color_type, v.depth, v.interlace, rows, v.extra));
  EXPECT_TRUE(images_near(b, make_bitmap(w, h, v.expected), 0));
  EXPECT_EQ(b.isOpaque(), v.opaque);
}

// 1-bit grey: pixels packed 8 to a byte, most significant first.
std::vector<uint8_t> gray1_row(int y) {
  uint8_t hi = 0, lo = 0;
  for (int x = 0; x < 8; ++x) hi |= uint8_t(((x + y) & 1) << (7 - x));
  // The ninth pixel takes the top bit of the second byte and the other seven bits are padding. Row
  // 1 is thus 0xAA, 0x80.
  lo = uint8_t(((8 + y) & 1) << 7);
  return {hi, lo};
}

const variant kVariants[] = {
    {"Gray8", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE,
     [](int x, int y) { return x < 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>{uint8_t(x * 20 + y)}; },
     [](int x, int y) { unsigned g = x * 20 + y; return packARGB(255, g, g, g); }, {}, true},
    {"Gray1", PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_NONE,
     [](int x, int y) { return x < 0 ? gray1_row(y) : std::vector<uint8_t>{}; },
     [](int x, int y) { unsigned g = ((x + y) & 1) * 255; return packARGB(255, g, g, g); }, {}, true},
    {"GrayAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE,
     [](int x, int y) { return x < 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>{200, uint8_t(x * 25 + y)}; },
     [](int x, int y) { unsigned a = x * 25 + y; return packARGB(a, pm(200, a), pm(200, a), pm(200, a)); }, {}, false},
    {"Rgb16", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE,
     [](int x, int y) {
       if (x < 0) return std::vector<uint8_t>{};
       std::vector<uint8_t> p;
       // Multiplying by 257 repeats a byte in both halves of the sample, so reducing it to 8 bits
       // gives the byte back whether the decoder cuts or rounds. 0x1234 has unequal halves but
       // gives 0x12 either way (4660 / 257 is about 18.1).
       for (unsigned c : {unsigned(x * 30) * 257, unsigned(y * 30) * 257, 0x1234u})
         for (uint8_t b : be16(c)) p.push_back(b);
       return p;
     },
     [](int x, int y) { return packARGB(255, x * 30, y * 30, 0x12); }, {}, true},
    {"RgbaAdam7", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7,
     [](int x, int y) {
       // Alpha is 255 along the top row and left column and falls to 255 - 48 = 207 in the far
       // corner, so opaque and translucent pixels mix in one image.
       return x < 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>{uint8_t(x * 28), uint8_t(y * 36), 77, uint8_t(255 - x * y)};
     },
     [](int x, int y) { unsigned a = 255 - x * y; return packARGB(a, pm(x * 28, a), pm(y * 36, a), pm(77, a)); }, {}, false},
    {"PaletteWithAlpha", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE,
     [](int x, int y) { return x < 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>{uint8_t((x + y) % 3)}; },
     [](int x, int y) {
       // The expected words are already premultiplied: full green at alpha 128 becomes 128, and
       // the blue entry with alpha 0 becomes all zeros.
       const SkPMColor pal[3] = {packARGB(255, 255, 0, 0), packARGB(128, 0, 128, 0), packARGB(0, 0, 0, 0)};
       return pal[(x + y) % 3];
     },
     [](png_structp png, png_infop info) {
       static png_color colors[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
       // Alphas pair with the palette colours by position.
       static png_byte alpha[3] = {255, 128, 0};
       png_set_PLTE(png, info, colors, 3);
       png_set_tRNS(png, info, alpha, 3, nullptr);
     },
     false},
    {"RgbColourKey", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE,
     [](int x, int y) {
       // The diagonal holds the key colour set below and must come out transparent; the other
       // pixels stay opaque.
       return x < 0 ? std::vector<uint8_t>{} : (x == y ? std::vector<uint8_t>{1, 2, 3} : std::vector<uint8_t>{9, 9, 9});
     },
     [](int x, int y) { return x == y ? 0u : packARGB(255, 9, 9, 9); },
     [](png_structp png, png_infop info) {
       // The fields are palette index, red, green, blue and grey; an RGB image uses the middle
       // three.
       static png_color_16 key{0, 1, 2, 3, 0};
       png_set_tRNS(png, info, nullptr, 0, &key);
     },
     false},
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(PngDecode, PngVariants, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<variant>& info) { return std::string(info.param.name); });

struct jpeg_golden {
  const char* name;
  const char* jpeg;
  const char* decoded;
};

class JpegGolden : public testing::TestWithParam<jpeg_golden> {};

TEST_P(JpegGolden, MatchesAnotherDecoderWithinOne) {
  SkBitmap b = load_golden(GetParam().jpeg);
  EXPECT_TRUE(b.isOpaque());
  // Not compared at tolerance 0, since JPEG decoders may round differently in the inverse
  // transform and the colour conversion.
  EXPECT_TRUE(images_near(b, load_golden(GetParam().decoded)));
}

INSTANTIATE_TEST_SUITE_P(JpegDecode, JpegGolden,
                         testing::Values(jpeg_golden{"Baseline", "photo.jpg", "photo_decoded.png"},
                                         jpeg_golden{"Progressive", "photo_progressive.jpg", "photo_progressive_decoded.png"},
                                         jpeg_golden{"Gray", "photo_gray.jpg", "photo_gray_decoded.png"}),
                         [](const testing::TestParamInfo<jpeg_golden>& info) { return std::string(info.param.name); });

SkBitmap sample_source() {
  // The ramps peak at 198 and 196, so nothing wraps, and they are smooth enough for JPEG to stay
  // close to them.
  return make_bitmap(100, 50, [](int x, int y) { return packARGB(255, x * 2, y * 4, 100); });
}

std::vector<uint8_t> encoded(const SkBitmap& b, SkImageEncoder::Type type) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(SkImageEncoder::EncodeData(b, type, 80, &out));
  return out;
}

TEST(ImageDecode, SampleSizeKeepsEveryNthPixel) {
  // The expected sides are the source's divided by the sample size, rounded down but at least 1:
  // 100 / 3 = 33 and 50 / 8 = 6. Sample sizes below 1 count as 1.
  const struct {
    const char* name;
    int sample, w, h;
  } cases[] = {
      {"negative", -3, 100, 50}, {"zero", 0, 100, 50}, {"one", 1, 100, 50},  {"two", 2, 50, 25},
      {"three", 3, 33, 16},      {"eight", 8, 12, 6},  {"huge", 1000, 1, 1},
  };
  SkBitmap src = sample_source();
  for (auto type : {SkImageEncoder::kPNG_Type, SkImageEncoder::kJPEG_Type}) {
    std::vector<uint8_t> data = encoded(src, type);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (type == SkImageEncoder::kPNG_Type ? " png" : " jpeg"));
      SkBitmap b = decode(data, c.sample);
      ASSERT_EQ(b.width(), c.w);
      ASSERT_EQ(b.height(), c.h);
      int n = c.sample < 1 ? 1 : c.sample;
      // PNG keeps the exact pixels; JPEG scales in the decoder, so only nearly.
      int tol = type == SkImageEncoder::kPNG_Type ? 0 : 24;
      // Kept pixel (x, y) is source pixel (x * n, y * n). A JPEG shrunk by averaging differs from
      // that: the mean of an 8 x 8 block lies 3.5 rows below its first pixel, which is 14 in
      // green, hence the wide tolerance.
      SkBitmap expected = make_bitmap(c.w, c.h, [&](int x, int y) { return *src.getAddr32(x * n, y * n); });
      // The sample size of 1000 is checked by its dimensions only.
      if (n <= 8) {
        EXPECT_TRUE(images_near(b, expected, tol));
      }
    }
  }
}

TEST(ImageDecode, BoundsModeReadsNoPixels) {
  for (const char* name : {"gradient_rgba.png", "photo.jpg", "photo_progressive.jpg"}) {
    std::vector<uint8_t> data = read_file(test_data(name));
    SkBitmap full = decode(data);
    SkBitmap b = decode(data, 1, SkImageDecoder::kDecodeBounds_Mode);
    EXPECT_EQ(b.width(), full.width()) << name;
    EXPECT_EQ(b.height(), full.height()) << name;
    EXPECT_EQ(b.getPixels(), nullptr) << name;
    SkBitmap f;
    // Covers the file path as well as memory, with a sample size of 0, which must give the full
    // size just as 1 does.
    ASSERT_TRUE(SkImageDecoder::DecodeFile(test_data(name).c_str(), &f, 0, SkImageDecoder::kDecodeBounds_Mode));
    EXPECT_EQ(f.width(), full.width()) << name;
    EXPECT_EQ(f.getPixels(), nullptr) << name;
  }
}

TEST(ImageDecode, FormatFromTheFirstBytes) {
  // Three bytes are enough to tell a JPEG, and the eight-byte signature a PNG. The temporary
  // vector lives until the call has returned, so its data pointer is valid there.
  EXPECT_EQ(SkImageDecoder::GetFormat(read_file(test_data("photo.jpg")).data(), 3), SkImageDecoder::kJPEG_Format);
  EXPECT_EQ(SkImageDecoder::GetFormat(read_file(test_data("gradient_rgba.png")).data(), 8), SkImageDecoder::kPNG_Format);
  EXPECT_EQ(SkImageDecoder::GetFormat("GIF89a", 6), SkImageDecoder::kUnknown_Format);
  EXPECT_EQ(SkImageDecoder::GetFormat(nullptr, 0), SkImageDecoder::kUnknown_Format);
}

TEST(ImageDecode, MissingFileOrFolderFails) {
  SkBitmap b;
  EXPECT_FALSE(SkImageDecoder::DecodeFile(test_data("no such file.png").c_str(), &b, 1, SkImageDecoder::kDecodePixels_Mode));
  // A folder can fail at a later step than a missing file: on POSIX systems it may open for
  // reading and fail only when read.
  EXPECT_FALSE(SkImageDecoder::DecodeFile(QV_TEST_DATA, &b, 1, SkImageDecoder::kDecodePixels_Mode));
}

TEST(ImageEncode, PngRoundTripIsExact) {
  SkBitmap translucent = load_golden("gradient_rgba.png");
  std::vector<uint8_t> data = encoded(translucent, SkImageEncoder::kPNG_Type);
  // Byte 25 is the header's colour type: 8 bytes of signature, 4 of length, 4 of chunk name, 4 of
  // width, 4 of height and 1 of depth come before it.
  EXPECT_EQ(data[25], PNG_COLOR_TYPE_RGBA);
  // PNG stores straight alpha, so the colours are divided by alpha on the way out and multiplied
  // again on the way in. The premultiplied words must survive both roundings.
  EXPECT_TRUE(images_near(decode(data), translucent, 0));

  SkBitmap opaque = sample_source();
  data = encoded(opaque, SkImageEncoder::kPNG_Type);
  // An opaque bitmap is written without an alpha channel.
  EXPECT_EQ(data[25], PNG_COLOR_TYPE_RGB);
  SkBitmap back = decode(data);
  EXPECT_TRUE(back.isOpaque());
  EXPECT_TRUE(images_near(back, opaque, 0));
}

TEST(ImageEncode, JpegKeepsTheColourOverBlack) {
  // The words are premultiplied, so 100 and 50 are already the colour laid over black. They must
  // be stored as they are, not divided by alpha back to about 199 and 100.
  SkBitmap half = make_bitmap(16, 16, [](int, int) { return packARGB(128, 100, 50, 0); });
  SkBitmap back = decode(encoded(half, SkImageEncoder::kJPEG_Type));
  EXPECT_TRUE(back.isOpaque());
  EXPECT_TRUE(images_near(back, make_bitmap(16, 16, [](int, int) { return packARGB(255, 100, 50, 0); }), 2));
}

// A solid 8x8 CMYK JPEG at the best quality, with or without the marker
// Adobe's programs write (they store each ink's complement).
std::vector<uint8_t> cmyk_jpeg(const JSAMPLE cmyk[4], bool adobe) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and leaves it to the caller, which is why it is freed separately
  // below, after its bytes are copied out.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = 8;
  cinfo.image_height = 8;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  // Needs in_color_space set first. It also turns the Adobe marker on for CMYK, so the marker must
  // be chosen after this call.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPLE row[8 * 4];
  for (int x = 0; x < 8; ++x) std::copy(cmyk, cmyk + 4, row + 4 * x);
  JSAMPROW r = row;
  for (int y = 0; y < 8; ++y) jpeg_write_scanlines(&cinfo, &r, 1);
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

// CMYK comes out as RGB: each of cyan, magenta and yellow's complements
// scaled by black's; inks of 0, 50, 75 and 22 percent, stored as they are
// or as Adobe stores them.
TEST(JpegDecode, CmykBecomesRgbScaledByBlack) {
  const struct {
    bool adobe;
    JSAMPLE cmyk[4];
  } cases[] = {{false, {0, 127, 191, 55}}, {true, {255, 128, 64, 200}}};
  // For the plain case, black's complement is 255 - 55 = 200, so red is 255 * 200 / 255 = 200,
  // green 128 * 200 / 255 = 100 and blue 64 * 200 / 255 = 50. The Adobe values are 255 minus the
  // plain ones and must give the same colour.
  SkBitmap expected = make_bitmap(8, 8, [](int, int) { return packARGB(255, 200, 100, 50); });
  for (const auto& k : cases) {
    SkBitmap b = decode(cmyk_jpeg(k.cmyk, k.adobe));
    EXPECT_TRUE(images_near(b, expected, 2)) << (k.adobe ? "adobe" : "plain");
  }
}

// Images one pixel wide or tall are images: they decode whole, and a
// sample size larger than the image keeps one pixel on that side.
TEST(ImageEncode, JpegOnePixelWideOrTallRoundTrips) {
  const struct {
    int w, h;
  } sizes[] = {{1, 1}, {1, 9}, {9, 1}};
  for (const auto& size : sizes) {
    SkBitmap solid = make_bitmap(size.w, size.h, [](int, int) { return packARGB(255, 40, 160, 220); });
    std::vector<uint8_t> data = encoded(solid, SkImageEncoder::kJPEG_Type);
    for (int sample : {1, 2}) {
      SkBitmap back = decode(data, sample);
      // 9 / 2 gives 4, while 1 / 2 would give 0 and is held at 1.
      EXPECT_EQ(back.width(), std::max(1, size.w / sample)) << size.w << "x" << size.h << " sample " << sample;
      EXPECT_EQ(back.height(), std::max(1, size.h / sample)) << size.w << "x" << size.h << " sample " << sample;
      if (sample == 1) EXPECT_TRUE(images_near(back, solid, 3)) << size.w << "x" << size.h;
    }
  }
}

// The C libraries' memory is given back after every image, not only at
// exit: a program that saves a picture each frame keeps its footprint. The
// heap in use is compared around the rounds, so a build without the
// sanitizer's leak check sees such a loss too.
TEST(ImageEncode, RepeatedRoundTripsKeepNoMemory) {
  SkBitmap src = sample_source();
  for (auto type : {SkImageEncoder::kPNG_Type, SkImageEncoder::kJPEG_Type}) {
    decode(encoded(src, type));  // the first round may set up what the libraries keep
    int64_t before = heap_in_use();
    for (int i = 0; i < 50; ++i) decode(encoded(src, type));
    // Spread over 50 rounds, the limit catches a steady loss of about 328 bytes or more per image
    // while allowing for small changes in the heap.
    EXPECT_LT(heap_in_use() - before, 16 * 1024) << (type == SkImageEncoder::kPNG_Type ? "png" : "jpeg");
  }
}

TEST(ImageEncode, RefusesBitmapsWithoutPixels) {
  std::vector<uint8_t> out;
  SkBitmap empty;
  EXPECT_FALSE(SkImageEncoder::EncodeData(empty, SkImageEncoder::kPNG_Type, 80, &out));
  SkBitmap described;
  // Gives the bitmap a size and format but no pixel memory, unlike the default-constructed one
  // above, which has neither.
  described.setConfig(SkBitmap::kARGB_8888_Config, 4, 4);
  EXPECT_FALSE(SkImageEncoder::EncodeData(described, SkImageEncoder::kJPEG_Type, 80, &out));
}

class EncodeFileTest : public testing::Test {
 protected:
  qvtest::scratch_folder folder_;
  // Refers to the path held by folder_, so folder_ must stay declared before it: members are
  // initialised in declaration order.
  const std::string& dir_ = folder_.path();
  std::vector<std::string> entries() const { return folder_.names(); }
};

TEST_F(EncodeFileTest, WritesAndReplacesWhole) {
  std::string path = dir_ + "/out.png";
  SkBitmap a = sample_source();
  ASSERT_TRUE(SkImageEncoder::EncodeFile(path.c_str(), a, SkImageEncoder::kPNG_Type, 80));
  SkBitmap b = make_bitmap(3, 3, [](int, int) { return packARGB(255, 9, 8, 7); });
  ASSERT_TRUE(SkImageEncoder::EncodeFile(path.c_str(), b, SkImageEncoder::kPNG_Type, 80));
  EXPECT_TRUE(images_near(decode(read_file(path)), b, 0));
  // The exact listing also shows that no temporary file is left beside the result.
  EXPECT_EQ(entries(), std::vector<std::string>{"out.png"});
}

TEST_F(EncodeFileTest, FailedWriteLeavesTheOldFile) {
  std::string path = dir_ + "/keep.jpg";
  SkBitmap a = sample_source();
  ASSERT_TRUE(SkImageEncoder::EncodeFile(path.c_str(), a, SkImageEncoder::kJPEG_Type, 80));
  std::vector<uint8_t> before = read_file(path);
  SkBitmap empty;
  // An encode that fails must leave the existing file's bytes untouched.
  EXPECT_FALSE(SkImageEncoder::EncodeFile(path.c_str(), empty, SkImageEncoder::kJPEG_Type, 80));
  EXPECT_EQ(read_file(path), before);
  EXPECT_FALSE(SkImageEncoder::EncodeFile((dir_ + "/missing/x.png").c_str(), a, SkImageEncoder::kPNG_Type, 80));
  EXPECT_FALSE(SkImageEncoder::EncodeFile(dir_.c_str(), a, SkImageEncoder::kPNG_Type, 80));  // a folder
  // None of the failed writes may leave a partial file, nor create the missing folder.
  EXPECT_EQ(entries(), std::vector<std::string>{"keep.jpg"});
}

// A buffer that already holds bytes (one reused from an earlier encode)
// ends up holding the new image only.
TEST(ImageEncode, EncodingIntoAUsedBufferReplacesWhatItHeld) {
  SkBitmap src = sample_source();
  for (auto type : {SkImageEncoder::kPNG_Type, SkImageEncoder::kJPEG_Type}) {
    // Filler that would remain at the front if the encoder appended. Comparing with a fresh encode
    // relies on equal input giving equal bytes.
    std::vector<uint8_t> out(64, 0xAB);
    ASSERT_TRUE(SkImageEncoder::EncodeData(src, type, 80, &out));
    EXPECT_EQ(out, encoded(src, type)) << (type == SkImageEncoder::kPNG_Type ? "png" : "jpeg");
  }
}

}  // namespace
