// A 320x480 frame of 600 bitmap tile draws (a 20x30 map of 16x16 tiles cut
// from a 256x256 tile set) plus 200 short text draws, through the canvas and,
// as the floor this layer can reach, the same frame with plain Cairo calls.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "graphics/bitmap_surface.h"
#include "graphics/font_host.h"
#include "graphics/font_strike.h"
#include "bench/native/patterned_bitmap.h"
#include "graphics/sk_canvas.h"

namespace {

// Times one 320x480 frame drawn two ways into the same kind of bitmap, once through SkCanvas and
// once through raw Cairo calls. Both take their source rectangles from tileOf and place 600 tiles
// and 200 text lines at the same coordinates, so the two times can be compared. Each benchmark
// configures the font host before it touches text and builds its bitmaps ahead of the timed loop.
constexpr int kWidth = 320, kHeight = 480, kTile = 16, kCols = kWidth / kTile, kRows = 30;
constexpr const char* kLine = "Score 12345 lives 3";

// Spreads the draws over the whole tile set: 37 is odd, so i * 37 modulo 256 visits all 256 tiles
// before one repeats. For i = 7 the index is 259 % 256 = 3, which is column 3 of row 0, x from 48
// to 64.
SkIRect tileOf(int i) {
  int t = (i * 37) % 256, tx = (t % 16) * kTile, ty = (t / 16) * kTile;
  return SkIRect::MakeLTRB(tx, ty, tx + kTile, ty + kTile);
}

void BM_CanvasFrame(benchmark::State& state) {
  configureFontHost(font_sources{{kSystemFontFolder}, {}, kDefaultFontList, nullptr, {}});
  SkBitmap frame = makeBitmap(kWidth, kHeight), tiles = makeBitmap(256, 256);
  SkPaint text;
  text.setAntiAlias(state.range(0) != 0);
  text.setTextSize(12);
  for (auto _ : state) {
    SkCanvas canvas(frame);
    for (int i = 0; i < kCols * kRows; ++i) {
      SkIRect src = tileOf(i);
      float x = float((i % kCols) * kTile), y = float((i / kCols) * kTile);
      canvas.drawBitmapRect(tiles, &src, SkRect::MakeLTRB(x, y, x + kTile, y + kTile));
    }
    // 19 is the length of kLine. Four columns 80 apart and 50 baselines 9 apart put the last line
    // at y = 12 + 49 * 9 = 453, still inside the frame.
    for (int i = 0; i < 200; ++i) canvas.drawText(kLine, 19, float(i % 4) * 80, float(12 + (i / 4) * 9), text);
  }
}
BENCHMARK(BM_CanvasFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_PlainCairoFrame(benchmark::State& state) {
  configureFontHost(font_sources{{kSystemFontFolder}, {}, kDefaultFontList, nullptr, {}});
  SkBitmap frame = makeBitmap(kWidth, kHeight), tiles = makeBitmap(256, 256);
  cairo_surface_t* tileSurface = createBitmapSurface(tiles);
  SkPaint paint;
  paint.setTextSize(12);
  // Antialiasing is fixed on here, so the run to compare with is the canvas one with argument 1.
  paint.setAntiAlias(true);
  auto strike = paint.strike();
  std::vector<SkPlacedGlyph> placed;
  // The line is laid out once, before timing; the loop only adds each line's offset to these
  // positions.
  layoutText(paint, kLine, 19, &placed);
  std::vector<cairo_glyph_t> glyphs(placed.size());
  for (auto _ : state) {
    cairo_surface_t* target = createBitmapSurface(frame);
    cairo_t* cr = cairo_create(target);
    for (int i = 0; i < kCols * kRows; ++i) {
      SkIRect src = tileOf(i);
      double x = (i % kCols) * kTile, y = (i / kCols) * kTile;
      // The offset is where the tile set's own corner lands, so that source pixel (fLeft, fTop)
      // falls on (x, y). For i = 7, x is 112 and fLeft is 48, so the surface starts at 64.
      cairo_set_source_surface(cr, tileSurface, x - src.fLeft, y - src.fTop);
      // Setting a source surface makes a new pattern with the default filter, so the filter has to
      // be set again for each tile.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_rectangle(cr, x, y, kTile, kTile);
      cairo_fill(cr);
    }
    cairo_set_font_face(cr, strike->cairoFace());
    cairo_set_font_size(cr, 12);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int i = 0; i < 200; ++i) {
      double x = (i % 4) * 80, y = 12 + (i / 4) * 9;
      for (size_t g = 0; g < placed.size(); ++g) glyphs[g] = cairo_glyph_t{placed[g].fID, x + placed[g].fX, y};
      cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
  }
  cairo_surface_destroy(tileSurface);
}
BENCHMARK(BM_PlainCairoFrame)->Unit(benchmark::kMillisecond);

}  // namespace
