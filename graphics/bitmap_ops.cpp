/*
 * Turns requests on paths, bytes and bitmaps into codec and resampling calls. Both file readers go
 * through decode_path and differ in the decode mode they ask for, while bytes in memory go
 * straight to the decoder. Writing picks the encoder from the path's extension and passes it one
 * fixed quality.
 */
#include "graphics/bitmap_ops.h"

#include "core/file_ops.h"
#include "graphics/graphics_names.h"
#include "graphics/resample.h"

namespace {

image_read decode_path(const char16_t* path, int sample, SkImageDecoder::Mode mode, SkBitmap* out) {
  // Testing for a file first lets callers tell a missing path or a folder from a file whose
  // contents fail to decode.
  if (!path || !tool::filesystem::is_file(path)) return image_read::not_found;
  tool::string os = tool::os_path(path);
  return SkImageDecoder::DecodeFile(os.c_str(), out, sample, mode) ? image_read::ok : image_read::cannot_decode;
}

}  // namespace

image_read bitmapFromFile(const char16_t* path, int sample, SkBitmap* out) {
  return decode_path(path, sample < 1 ? 1 : sample, SkImageDecoder::kDecodePixels_Mode, out);
}

bool bitmapFromBytes(const uint8_t* data, size_t size, int sample, SkBitmap* out) {
  return SkImageDecoder::DecodeMemory(data, size, out, sample, SkImageDecoder::kDecodePixels_Mode);
}

image_read imageFileSize(const char16_t* path, int* width, int* height) {
  SkBitmap b;
  image_read r = decode_path(path, 1, SkImageDecoder::kDecodeBounds_Mode, &b);
  // The outputs are written on success alone, so after a failure the caller's values stand.
  if (r == image_read::ok) {
    *width = b.width();
    *height = b.height();
  }
  return r;
}

SkImageEncoder::Type encoderTypeForPath(std::u16string_view path) {
  // For "a.b.PNG" the last dot leaves "PNG", which matches once lowered; "dir.png/file" leaves
  // "png/file", whose length already means JPEG.
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return SkImageEncoder::kJPEG_Type;
  std::u16string_view ext = path.substr(dot + 1);
  static constexpr char16_t png[] = u"png";
  if (ext.size() != 3) return SkImageEncoder::kJPEG_Type;
  for (size_t i = 0; i < 3; ++i) {
    char16_t c = ext[i] >= u'A' && ext[i] <= u'Z' ? char16_t(ext[i] - u'A' + u'a') : ext[i];
    if (c != png[i]) return SkImageEncoder::kJPEG_Type;
  }
  return SkImageEncoder::kPNG_Type;
}

bool destinationNeedsWarning(std::u16string_view scriptPath) {
  std::string_view scheme = graphics_names::kDataScheme;
  if (scriptPath.size() < scheme.size()) return true;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (scriptPath[i] != char16_t(scheme[i])) return true;
  return false;
}

bool writeBitmapFile(const SkBitmap& bitmap, const char16_t* path) {
  if (!path) return false;
  tool::string os = tool::os_path(path);
  return SkImageEncoder::EncodeFile(os.c_str(), bitmap, encoderTypeForPath(path), graphics_names::kFileQuality);
}

bool resizeByMode(const SkBitmap& src, int width, int height, std::string_view mode, SkBitmap* out) {
  return mode == graphics_names::kBilinear ? resizeBilinear(src, width, height, out)
                                           : resizeNearest(src, width, height, out);
}
