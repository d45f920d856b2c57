/*
 * Front end to the PNG and JPEG codecs. Both decode entries reset the bitmap, recognise the format
 * from the leading bytes and pass an image_source to one shared dispatcher. Encoding goes through
 * memory, for files as well.
 */
#include "graphics/image_codec.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "graphics/codec_internal.h"
#include "platform/atomic_file.h"

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

SkImageDecoder::Format format_of(const unsigned char* p, size_t n) {
  // The length is tested before the bytes are read, so input shorter than a signature cannot match
  // it and empty input is unknown.
  if (n >= 8 && std::memcmp(p, kPngSignature, 8) == 0) return SkImageDecoder::kPNG_Format;
  if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return SkImageDecoder::kJPEG_Format;
  return SkImageDecoder::kUnknown_Format;
}

bool decode(image_source& in, SkImageDecoder::Format format, SkBitmap* bitmap, int sample,
            SkImageDecoder::Mode mode) {
  bool ok = false;
  if (format == SkImageDecoder::kPNG_Format) ok = png_decode(in, bitmap, sample, mode);
  else if (format == SkImageDecoder::kJPEG_Format) ok = jpeg_decode(in, bitmap, sample, mode);
  // A codec can fail after it has already set up the bitmap, as the JPEG one does when a scanline
  // is damaged, so the partial result is dropped here. An unknown format ends here too.
  if (!ok) bitmap->reset();
  return ok;
}

}  // namespace

SkImageDecoder::Format SkImageDecoder::GetFormat(const void* data, size_t size) {
  return data ? format_of(static_cast<const unsigned char*>(data), size) : kUnknown_Format;
}

bool SkImageDecoder::DecodeMemory(const void* data, size_t size, SkBitmap* bitmap, int sampleSize, Mode mode) {
  if (!bitmap) return false;
  bitmap->reset();
  // A null pointer counts as zero bytes whatever size was passed.
  image_source in(data, data ? size : 0);
  return decode(in, GetFormat(data, size), bitmap, sampleSize, mode);
}

bool SkImageDecoder::DecodeFile(const char* path, SkBitmap* bitmap, int sampleSize, Mode mode) {
  if (!bitmap || !path) return false;
  bitmap->reset();
  // Closed also when the decode throws (its pixels cannot be had).
  std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(path, "rb"), std::fclose);
  if (!f) return false;
  unsigned char head[8];
  size_t n = std::fread(head, 1, sizeof head, f.get());
  Format format = format_of(head, n);
  // Recognising the format consumed up to 8 bytes, and the codec has to read the signature again,
  // so a file that cannot be rewound fails.
  if (format == kUnknown_Format || std::fseek(f.get(), 0, SEEK_SET) != 0) return false;
  image_source in(f.get());
  return decode(in, format, bitmap, sampleSize, mode);
}

bool SkImageEncoder::EncodeData(const SkBitmap& bitmap, Type type, int quality, std::vector<uint8_t>* out) {
  // These checks precede the clear, so a refused bitmap leaves the caller's vector as it was.
  if (!out || bitmap.config() != SkBitmap::kARGB_8888_Config || !bitmap.getPixels() || bitmap.empty()) return false;
  out->clear();
  return type == kPNG_Type ? png_encode(bitmap, out) : jpeg_encode(bitmap, quality, out);
}

bool SkImageEncoder::EncodeFile(const char* path, const SkBitmap& bitmap, Type type, int quality) {
  std::vector<uint8_t> data;
  // The chain stops at the first failure, so nothing is written unless encoding succeeded.
  return path && EncodeData(bitmap, type, quality, &data) &&
         writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}
