// PNG through libpng. libpng reports errors by longjmp, so every function
// that calls it keeps its C++ objects in the caller's frame (png_job) and
// holds none of its own between setjmp and the calls that may jump.
#include <png.h>

#include <csetjmp>
#include <vector>

#include "graphics/codec_internal.h"

namespace {

void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

void read_source(png_structp png, png_bytep data, size_t length) {
  auto* in = static_cast<image_source*>(png_get_io_ptr(png));
  if (in->read(data, length) != length) png_error(png, "truncated");
}

struct png_job {
  image_source* in;
  SkBitmap* out;
  int sample;
  SkImageDecoder::Mode mode;
  std::vector<png_byte> row;    // one decoded row, non-interlaced images
  std::vector<png_byte> image;  // the whole image, interlaced ones
  std::vector<png_bytep> rows;
};

// Premultiplied words for every n-th RGBA pixel of one row; false when a
// pixel is not fully opaque.
bool convert_row(const png_byte* rgba, SkPMColor* dst, int width, int n) {
  bool opaque = true;
  for (int i = 0; i < width; ++i) {
    const png_byte* p = rgba + size_t(i) * size_t(n) * 4;
    unsigned a = p[3];
    opaque = opaque && a == 255;
    dst[i] = packARGB(a, premultiply(p[0], a), premultiply(p[1], a), premultiply(p[2], a));
  }
  return opaque;
}

bool decode_with(png_structp png, png_infop info, png_job& job) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, job.in, read_source);
  png_set_user_limits(png, kMaxBitmapSide, kMaxBitmapSide);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!pixelSizeAllowed(w, h)) return false;
  int n = job.sample < 1 ? 1 : job.sample;
  int ow = sampled_side(int(w), n), oh = sampled_side(int(h), n);
  if (!job.out->setConfig(SkBitmap::kARGB_8888_Config, ow, oh)) return false;
  if (job.mode == SkImageDecoder::kDecodeBounds_Mode) return true;

  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(w) * 4) return false;
  job.out->allocPixelsOrThrow();

  bool opaque = true;
  if (passes > 1) {
    // Later passes fill in rows of earlier ones: the whole image is needed.
    job.image.resize(size_t(w) * h * 4);
    job.rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) job.rows[y] = job.image.data() + size_t(y) * w * 4;
    png_read_image(png, job.rows.data());
    for (int y = 0; y < oh; ++y)
      opaque = convert_row(job.rows[size_t(y) * n], job.out->getAddr32(0, y), ow, n) && opaque;
  } else {
    job.row.resize(size_t(w) * 4);
    for (png_uint_32 y = 0; y < h; ++y) {
      png_read_row(png, job.row.data(), nullptr);
      if (y % n == 0 && int(y / n) < oh) {
        opaque = convert_row(job.row.data(), job.out->getAddr32(0, int(y / n)), ow, n) && opaque;
        if (int(y / n) == oh - 1) break;  // rows below the last kept one are not needed
      }
    }
  }
  job.out->setIsOpaque(opaque);
  job.out->notifyPixelsChanged();
  return true;
}

struct png_writer {
  std::vector<uint8_t>* out;
};

void write_sink(png_structp png, png_bytep data, size_t length) {
  auto* w = static_cast<png_writer*>(png_get_io_ptr(png));
  w->out->insert(w->out->end(), data, data + length);
}
void flush_sink(png_structp) {}

bool encode_with(png_structp png, png_infop info, const SkBitmap& bitmap, png_writer& sink,
                 std::vector<png_byte>& row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &sink, write_sink, flush_sink);
  bool opaque = bitmap.isOpaque();
  int channels = opaque ? 3 : 4;
  png_set_IHDR(png, info, png_uint_32(bitmap.width()), png_uint_32(bitmap.height()), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.height(); ++y) {
    const SkPMColor* src = bitmap.getAddr32(0, y);
    png_byte* d = row.data();
    for (int x = 0; x < bitmap.width(); ++x) {
      SkPMColor c = src[x];
      unsigned a = opaque ? 255 : SkGetPackedA32(c);
      *d++ = png_byte(unpremultiply(SkGetPackedR32(c), a));
      *d++ = png_byte(unpremultiply(SkGetPackedG32(c), a));
      *d++ = png_byte(unpremultiply(SkGetPackedB32(c), a));
      if (channels == 4) *d++ = png_byte(a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  return true;
}

// libpng's structures, destroyed also when a C++ step among the calls (a
// buffer, the output) runs out of memory and throws.
struct png_structs {
  png_structp png;
  png_infop info;
  bool writing;
  ~png_structs() {
    if (writing) png_destroy_write_struct(&png, info ? &info : nullptr);
    else png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

}  // namespace

bool png_decode(image_source& in, SkBitmap* bitmap, int sample, SkImageDecoder::Mode mode) {
  png_structs s{png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning), nullptr, false};
  if (!s.png) return false;
  s.info = png_create_info_struct(s.png);
  png_job job{&in, bitmap, sample, mode, {}, {}, {}};
  return s.info && decode_with(s.png, s.info, job);
}

bool png_encode(const SkBitmap& bitmap, std::vector<uint8_t>* out) {
  png_structs s{png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning), nullptr, true};
  if (!s.png) return false;
  s.info = png_create_info_struct(s.png);
  png_writer sink{out};
  std::vector<png_byte> row(size_t(bitmap.width()) * 4);
  return s.info && encode_with(s.png, s.info, bitmap, sink, row);
}
