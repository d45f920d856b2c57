// JPEG through libjpeg(-turbo). Errors leave the library by longjmp, so the
// functions that call it keep their C++ objects in the caller's frame
// (jpeg_job) and hold none of their own between setjmp and those calls.
// A premature end of data or of a scan is only a warning to libjpeg (it pads
// the image with grey); here it fails the decode like any other damage.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "graphics/codec_internal.h"

namespace {

struct error_trap {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<error_trap*>(cinfo->err)->jump, 1); }

// Warnings that mean pixel data is missing: the rest would be invented.
void on_message(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  int code = cinfo->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC) on_error(cinfo);
}

void silent_output(j_common_ptr) {}

void on_progress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > SkImageDecoder::kMaxJpegScans)
    on_error(cinfo);
}

void install_trap(error_trap& trap) {
  jpeg_std_error(&trap.mgr);
  trap.mgr.error_exit = on_error;
  trap.mgr.emit_message = on_message;
  trap.mgr.output_message = silent_output;
}

struct jpeg_job {
  image_source* in;
  SkBitmap* out;
  int sample;
  SkImageDecoder::Mode mode;
  std::vector<JSAMPLE> row;
  jpeg_progress_mgr progress{};
};

// The largest DCT scaling (1/1, 1/2, 1/4, 1/8) that does not exceed n.
unsigned dct_denominator(int n) {
  unsigned d = 1;
  while (d < 8 && int(d * 2) <= n) d *= 2;
  return d;
}

SkPMColor pixel_of(const JSAMPLE* p, J_COLOR_SPACE space, bool inverted) {
  if (space == JCS_CMYK) {
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {  // plain CMYK stores ink; Adobe's files store its complement
      c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k;
    }
    return packARGB(255, c * k / 255, m * k / 255, y * k / 255);
  }
  return packARGB(255, p[0], p[1], p[2]);
}

bool decode_with(jpeg_decompress_struct& cinfo, error_trap& trap, jpeg_job& job) {
  if (setjmp(trap.jump)) return false;
  jpeg_create_decompress(&cinfo);  // clears every field but the error manager
  cinfo.progress = &job.progress;
  cinfo.mem->max_memory_to_use = long(kMaxPixelBytes);
  if (job.in->file()) jpeg_stdio_src(&cinfo, job.in->file());
  else jpeg_mem_src(&cinfo, job.in->data(), static_cast<unsigned long>(job.in->size()));
  jpeg_read_header(&cinfo, TRUE);
  int w = int(cinfo.image_width), h = int(cinfo.image_height);
  if (!pixelSizeAllowed(w, h)) return false;
  int n = job.sample < 1 ? 1 : job.sample;
  int ow = sampled_side(w, n), oh = sampled_side(h, n);
  if (!job.out->setConfig(SkBitmap::kARGB_8888_Config, ow, oh)) return false;
  if (job.mode == SkImageDecoder::kDecodeBounds_Mode) return true;

  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  cinfo.scale_num = 1;
  cinfo.scale_denom = dct_denominator(n);
  jpeg_start_decompress(&cinfo);
  int sw = int(cinfo.output_width), sh = int(cinfo.output_height);
  int comps = cinfo.output_components;
  if (sw <= 0 || sh <= 0 || (comps != 3 && comps != 4)) return false;
  job.out->allocPixelsOrThrow();
  job.row.resize(size_t(sw) * size_t(comps));
  JSAMPROW row = job.row.data();
  // What is left of the sample after the decoder's own scaling, as source
  // positions i * n / d in the scaled image.
  unsigned d = cinfo.scale_denom;
  int next = 0;  // the next output row
  for (int y = 0; y < sh && next < oh; ++y) {
    jpeg_read_scanlines(&cinfo, &row, 1);
    while (next < oh && std::min(sh - 1, int(uint64_t(next) * unsigned(n) / d)) == y) {
      SkPMColor* dst = job.out->getAddr32(0, next);
      for (int i = 0; i < ow; ++i) {
        int x = std::min(sw - 1, int(uint64_t(i) * unsigned(n) / d));
        dst[i] = pixel_of(row + size_t(x) * size_t(comps), cinfo.out_color_space, cinfo.saw_Adobe_marker);
      }
      ++next;
    }
  }
  if (next < oh) return false;
  jpeg_abort_decompress(&cinfo);
  job.out->setIsOpaque(true);
  job.out->notifyPixelsChanged();
  return true;
}

// The encoder's output buffer (libjpeg mallocs and grows it) is the job's:
// freed when the job ends, also when copying it out throws.
struct jpeg_out_job {
  const SkBitmap* bitmap;
  int quality;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<JSAMPLE> row;

  jpeg_out_job(const SkBitmap* b, int q) : bitmap(b), quality(q) {}
  ~jpeg_out_job() { std::free(buffer); }
  jpeg_out_job(const jpeg_out_job&) = delete;
  jpeg_out_job& operator=(const jpeg_out_job&) = delete;
};

bool encode_with(jpeg_compress_struct& cinfo, error_trap& trap, jpeg_out_job& job) {
  if (setjmp(trap.jump)) return false;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &job.buffer, &job.size);
  cinfo.image_width = JDIMENSION(job.bitmap->width());
  cinfo.image_height = JDIMENSION(job.bitmap->height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, job.quality < 0 ? 0 : job.quality > 100 ? 100 : job.quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPROW row = job.row.data();
  for (int y = 0; y < job.bitmap->height(); ++y) {
    const SkPMColor* src = job.bitmap->getAddr32(0, y);
    JSAMPLE* d = row;
    for (int x = 0; x < job.bitmap->width(); ++x) {
      *d++ = JSAMPLE(SkGetPackedR32(src[x]));
      *d++ = JSAMPLE(SkGetPackedG32(src[x]));
      *d++ = JSAMPLE(SkGetPackedB32(src[x]));
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

bool jpeg_decode(image_source& in, SkBitmap* bitmap, int sample, SkImageDecoder::Mode mode) {
  jpeg_decompress_struct cinfo{};
  error_trap trap{};
  install_trap(trap);
  cinfo.err = &trap.mgr;
  jpeg_job job{&in, bitmap, sample, mode, {}};
  job.progress.progress_monitor = on_progress;
  // Destroyed also when the decoder's own buffers run out of memory.
  std::unique_ptr<jpeg_decompress_struct, decltype(&jpeg_destroy_decompress)> destroy(&cinfo, jpeg_destroy_decompress);
  return decode_with(cinfo, trap, job);
}

bool jpeg_encode(const SkBitmap& bitmap, int quality, std::vector<uint8_t>* out) {
  jpeg_compress_struct cinfo{};
  error_trap trap{};
  install_trap(trap);
  cinfo.err = &trap.mgr;
  jpeg_out_job job(&bitmap, quality);
  job.row.resize(size_t(bitmap.width()) * 3);
  bool ok = encode_with(cinfo, trap, job);
  jpeg_destroy_compress(&cinfo);
  if (ok) out->assign(job.buffer, job.buffer + job.size);
  return ok;
}
