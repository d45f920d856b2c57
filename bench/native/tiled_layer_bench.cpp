// A 64x64 tiled map of 16x16 cells, every fourth cell animated, drawn in a
// 320x480 frame (the viewport scrolls a little each frame, as a game does),
// and the update after every animated tile changed, which invalidates the
// animated cells of the same viewport.
#include <benchmark/benchmark.h>

#include "bench/native/patterned_bitmap.h"
#include "graphics/sk_canvas.h"
#include "views/game2d/tiled_layer.h"

namespace {

constexpr int kFrameWidth = 320, kFrameHeight = 480, kMapSide = 64, kCell = 16;

// 256 tiles of a 256x256 tile set; 16 animated tiles.
g2TiledLayer makeMap(const SkBitmap& tiles) {
  g2TiledLayer map(kMapSide, kMapSide, tiles, kCell, kCell);
  for (int i = 0; i < 16; ++i) map.createAnimatedTile(i);
  for (int row = 0; row < kMapSide; ++row)
    for (int column = 0; column < kMapSide; ++column) {
      int i = row * kMapSide + column;
      map.setCell(column, row, i % 4 == 0 ? -(1 + i % 16) : (i * 37) % 256);
    }
  return map;
}

void BM_TiledLayerFrame(benchmark::State& state) {
  SkBitmap frame = makeBitmap(kFrameWidth, kFrameHeight), tiles = makeBitmap(256, 256);
  g2TiledLayer map = makeMap(tiles);
  int scroll = 0;
  for (auto _ : state) {
    SkCanvas canvas(frame);
    int x = scroll % 200, y = scroll % 300;
    canvas.translate(SkScalar(-x), SkScalar(-y));
    map.draw(canvas, {x, y, kFrameWidth, kFrameHeight});
    ++scroll;
    benchmark::DoNotOptimize(frame.getPixels());
  }
}
BENCHMARK(BM_TiledLayerFrame)->Unit(benchmark::kMicrosecond);

void BM_TiledLayerUpdate(benchmark::State& state) {
  SkBitmap tiles = makeBitmap(256, 256);
  g2TiledLayer map = makeMap(tiles);
  int invalidated = 0;
  for (auto _ : state) {
    map.beginUpdate();
    for (int i = 1; i <= 16; ++i) map.setAnimatedTile(-i, i);
    map.endUpdate({0, 0, kFrameWidth, kFrameHeight}, [&](const SkRect&) { ++invalidated; });
  }
  benchmark::DoNotOptimize(invalidated);
}
BENCHMARK(BM_TiledLayerUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
