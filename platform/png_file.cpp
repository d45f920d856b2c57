/*
 * Encodes an image row by row with libpng and sends the bytes through an AtomicFileWriter, which
 * is committed only after the encoding and all writes have succeeded. Two kinds of failure meet
 * here: libpng's own errors jump back to the setjmp point, while failed writes are noted in
 * png_target and looked at once the image is complete.
 */
#include "platform/png_file.h"

#include <png.h>

#include <vector>

#include "platform/atomic_file.h"

namespace {

struct png_target {
  AtomicFileWriter* file;
  bool ok;
};

void write_bytes(png_structp png, png_bytep data, size_t n) {
  auto* t = static_cast<png_target*>(png_get_io_ptr(png));
  if (!t->file->write(std::string_view(reinterpret_cast<const char*>(data), n))) t->ok = false;
}

// Must be given: without a flush function libpng falls back on one that treats the io pointer as a
// FILE, and here it is a png_target.
void flush_nothing(png_structp) {}

}  // namespace

bool writePngRgb(const std::string& path, int width, int height, const uint32_t* pixels,
                 std::string& error) {
  if (width <= 0 || height <= 0 || !pixels) {
    error = "empty image";
    return false;
  }
  AtomicFileWriter file(path);
  if (!file.isOpen()) {
    error = "cannot create the file";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // info is also null when png could not be made, so one test covers both.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  png_target target{&file, true};
  // Built before setjmp, as a longjmp must not skip the destructor of an object created after it.
  std::vector<png_byte> row(size_t(width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "PNG encoding failed";
    return false;
  }
  png_set_write_fn(png, &target, write_bytes, flush_nothing);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = pixels + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      // Narrowing to a byte drops the higher bits: 0xFF102030 is stored as 10 20 30 in hex.
      row[size_t(x) * 3] = png_byte(src[x] >> 16);
      row[size_t(x) * 3 + 1] = png_byte(src[x] >> 8);
      row[size_t(x) * 3 + 2] = png_byte(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (!target.ok || !file.commit()) {
    error = "cannot write the file";
    return false;
  }
  return true;
}
