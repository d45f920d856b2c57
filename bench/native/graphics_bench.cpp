// The 2D layer: matrix concatenation and point mapping, path building and
// bounds, PNG and JPEG decode and encode of a 1024x1024 image, and the two
// resamplers. QV_BENCH_IMAGE_DIR, when set, names a folder that receives the
// encoded test images (bench/graphics_compare.sh hands them to ImageMagick).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/image_codec.h"
#include "graphics/resample.h"
#include "graphics/sk_matrix.h"
#include "graphics/sk_path.h"

namespace {

// A photo-like image: smooth gradients with a little deterministic noise, so
// that the codecs have realistic work.
const SkBitmap& test_image() {
  // Built on the first call and shared by every later one, so encoders and resamplers work on
  // identical pixels.
  static const SkBitmap image = [] {
    SkBitmap b;
    b.setConfig(SkBitmap::kARGB_8888_Config, 1024, 1024);
    b.allocPixels();
    uint32_t seed = 1;
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1024; ++x) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed starting seed makes the noise the
        // same on every run.
        seed = seed * 1664525u + 1013904223u;
        // The top three bits give noise from 0 to 7. Added to a gradient it can pass 255, where
        // the mask wraps it: x = 1023 with noise 7 gives 255 + 7 = 262, stored as 6.
        unsigned noise = seed >> 29;
        *b.getAddr32(x, y) = packARGB(255, (x / 4 + noise) & 0xFF, (y / 4 + noise) & 0xFF, ((x + y) / 8) & 0xFF);
      }
    b.setIsOpaque(true);
    return b;
  }();
  return image;
}

// Encodes the test image once per type and returns the kept bytes afterwards. The type is used
// directly as the index into files, so it must be 0 or 1. The optional file is written only on the
// call that does the encoding.
const std::vector<uint8_t>& encoded(SkImageEncoder::Type type) {
  static std::vector<uint8_t> files[2];
  std::vector<uint8_t>& data = files[type];
  if (data.empty()) {
    SkImageEncoder::EncodeData(test_image(), type, 80, &data);
    // An unset variable yields null and no file is written; a file that cannot be opened is
    // skipped as well, and the bytes are still returned.
    if (const char* dir = std::getenv("QV_BENCH_IMAGE_DIR")) {
      std::string path = std::string(dir) + (type == SkImageEncoder::kPNG_Type ? "/bench_1024.png" : "/bench_1024.jpg");
      if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
      }
    }
  }
  return data;
}

void BM_MatrixConcat(benchmark::State& state) {
  SkMatrix a, b;
  a.setRotate(30, 5, 5);
  b.setScale(1.0001f, 0.9999f);
  b.postTranslate(0.5f, -0.25f);
  for (auto _ : state) {
    // Each product is the input of the next, so the multiplication cannot be moved out of the
    // loop.
    a.preConcat(b);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_MatrixConcat);

void BM_MatrixMapPoints(benchmark::State& state) {
  SkMatrix m;
  // A rotation followed by an uneven scale leaves all four linear coefficients nonzero, so the
  // mapping cannot be treated as a plain scale or translation.
  m.setRotate(17);
  m.postScale(1.5f, 0.5f);
  m.postTranslate(3, 4);
  std::vector<SkPoint> src(1024), dst(1024);
  for (int i = 0; i < 1024; ++i) src[size_t(i)] = SkPoint{float(i), float(1024 - i)};
  for (auto _ : state) {
    m.mapPoints(dst.data(), src.data(), 1024);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MatrixMapPoints);

// Resets the path first, so one object can be refilled on every iteration without collecting old
// segments.
void build_path(SkPath& p) {
  p.reset();
  p.moveTo(0, 0);
  // 250 rounds of four segments each make the 1000 in the benchmark names.
  for (int i = 0; i < 250; ++i) {
    float f = float(i);
    p.lineTo(f, f * 0.5f);
    p.quadTo(f + 1, f, f + 2, f * 0.25f);
    p.cubicTo(f, f + 1, f + 2, f + 3, f + 4, f);
    // Relative to the end of the cubic, so it runs from (f + 4, f) to (f + 5, f - 1).
    p.rLineTo(1, -1);
  }
  p.close();
}

void BM_PathBuild1000Segments(benchmark::State& state) {
  SkPath p;
  for (auto _ : state) {
    build_path(p);
    benchmark::DoNotOptimize(p.countPoints());
  }
}
BENCHMARK(BM_PathBuild1000Segments);

void BM_PathBounds1000Segments(benchmark::State& state) {
  SkPath p;
  build_path(p);
  for (auto _ : state) benchmark::DoNotOptimize(p.getBounds());
}
BENCHMARK(BM_PathBounds1000Segments);

void BM_Decode1024(benchmark::State& state) {
  auto type = SkImageEncoder::Type(state.range(0));
  // Fetched before the loop, so producing the input is not part of the decode time.
  const std::vector<uint8_t>& data = encoded(type);
  int sample = int(state.range(1));
  for (auto _ : state) {
    // A new bitmap each time, so no decode can reuse pixels from the one before.
    SkBitmap b;
    if (!SkImageDecoder::DecodeMemory(data.data(), data.size(), &b, sample, SkImageDecoder::kDecodePixels_Mode))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(b.getPixels());
  }
  state.SetLabel(type == SkImageEncoder::kPNG_Type ? "png" : "jpeg");
}
BENCHMARK(BM_Decode1024)
    ->ArgNames({"type", "sample"})
    ->Args({SkImageEncoder::kPNG_Type, 1})
    ->Args({SkImageEncoder::kJPEG_Type, 1})
    ->Args({SkImageEncoder::kJPEG_Type, 4})
    ->Unit(benchmark::kMillisecond);

void BM_Encode1024(benchmark::State& state) {
  auto type = SkImageEncoder::Type(state.range(0));
  encoded(type);  // writes the comparison file when asked
  std::vector<uint8_t> out;
  for (auto _ : state) {
    // The call to encoded() above has already made sure the test image exists, so building it
    // never falls into this loop.
    if (!SkImageEncoder::EncodeData(test_image(), type, 80, &out)) state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(type == SkImageEncoder::kPNG_Type ? "png" : "jpeg q80");
}
BENCHMARK(BM_Encode1024)
    ->ArgName("type")
    ->Arg(SkImageEncoder::kPNG_Type)
    ->Arg(SkImageEncoder::kJPEG_Type)
    ->Unit(benchmark::kMillisecond);

void BM_Resize1024(benchmark::State& state) {
  bool bilinear = state.range(0) != 0;
  // Against the 1024 source, 512 halves each side and 2048 doubles it, so the output is 262144 or
  // 4194304 pixels, a factor of 16 between the two cases.
  int side = int(state.range(1));
  for (auto _ : state) {
    SkBitmap out;
    (bilinear ? resizeBilinear : resizeNearest)(test_image(), side, side, &out);
    benchmark::DoNotOptimize(out.getPixels());
  }
  state.SetLabel(bilinear ? "bilinear" : "nearest");
}
BENCHMARK(BM_Resize1024)
    ->ArgNames({"bilinear", "side"})
    ->Args({0, 512})
    ->Args({0, 2048})
    ->Args({1, 512})
    ->Args({1, 2048})
    ->Unit(benchmark::kMillisecond);

}  // namespace
