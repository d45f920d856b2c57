// The tiled layer on its own: which cells a viewport visits, where each
// cell's tile comes from in the tile set and where it goes on the canvas,
// animated tiles, the cells an update invalidates, and the positions,
// references, tiles and tile sets that draw or change nothing.
#include "views/game2d/tiled_layer.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <tuple>

#include "graphics/sk_canvas.h"
#include "tests/case_name.h"
#include "tests/graphics/image_test_util.h"

namespace {

constexpr SkPMColor kBackground = 0xFFFFFFFF;

// A tile set of 4 x 2 tiles of 16 x 16 pixels; every pixel tells its tile
// and place (tile in red, x in green, y in blue), never the background.
SkBitmap tile_set(int width = 64, int height = 32) {
  return make_bitmap(width, height, [](int x, int y) {
    return packARGB(255, unsigned((y / 16) * 4 + x / 16), unsigned(x), unsigned(y));
  });
}

SkBitmap blank(int width, int height) {
  SkBitmap b;
  EXPECT_TRUE(b.setConfig(SkBitmap::kARGB_8888_Config, width, height));
  EXPECT_TRUE(b.allocPixels());
  b.eraseColor(kBackground);
  return b;
}

// The 4 x 3 map of 16-pixel cells over the tile set.
class TiledLayer : public ::testing::Test {
 protected:
  SkBitmap tiles = tile_set();
  g2TiledLayer layer{4, 3, tiles, 16, 16};
  SkBitmap screen = blank(96, 64);

  void draw(g2TiledLayer::Viewport viewport) {
    SkCanvas canvas(screen);
    layer.draw(canvas, viewport);
  }
  // Whether the cell's pixels on the screen are the tile's pixels of the
  // tile set, pixel for pixel.
  testing::AssertionResult shows(int column, int row, int tile) {
    int sx = (tile % 4) * 16, sy = (tile / 4) * 16;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        SkPMColor drawn = *screen.getAddr32(column * 16 + x, row * 16 + y), source = *tiles.getAddr32(sx + x, sy + y);
        if (drawn != source)
          return testing::AssertionFailure() << "cell (" << column << ", " << row << ") pixel (" << x << ", " << y
                                             << "): " << std::hex << drawn << " instead of " << source;
      }
    return testing::AssertionSuccess();
  }
  // Whether the screen shows nothing in the cell.
  testing::AssertionResult untouched(int column, int row) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (*screen.getAddr32(column * 16 + x, row * 16 + y) != kBackground)
          return testing::AssertionFailure() << "cell (" << column << ", " << row << ") drawn at (" << x << ", " << y
                                             << ")";
    return testing::AssertionSuccess();
  }
  // The cells an update invalidates, by their map rectangles.
  std::set<std::tuple<int, int, int, int>> invalidated(g2TiledLayer::Viewport viewport) {
    std::set<std::tuple<int, int, int, int>> cells;
    layer.endUpdate(viewport, [&](const SkRect& r) {
      cells.insert({int(r.fLeft), int(r.fTop), int(r.fRight), int(r.fBottom)});
    });
    return cells;
  }
};

struct viewport_case {
  const char* source;
  g2TiledLayer::Viewport viewport;
  g2TiledLayer::CellRange cells;
};

void PrintTo(const viewport_case& c, std::ostream* os) { qvtest::print_source(c.source, os); }

class VisibleCells : public TiledLayer, public ::testing::WithParamInterface<viewport_case> {};

TEST_P(VisibleCells, VisitsTheColumnsAndRowsOfTheViewport) {
  g2TiledLayer::CellRange got = layer.visibleCells(GetParam().viewport), want = GetParam().cells;
  if (want.empty()) {
    EXPECT_TRUE(got.empty()) << got.c0 << ".." << got.c1 << " x " << got.r0 << ".." << got.r1;
  } else {
    EXPECT_EQ(std::tie(got.c0, got.c1, got.r0, got.r1), std::tie(want.c0, want.c1, want.r0, want.r1));
  }
}

constexpr g2TiledLayer::CellRange kNothing{0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Viewports, VisibleCells,
    ::testing::Values(
        viewport_case{"a 32 pixel square at the origin reaches one cell further each way", {0, 0, 32, 32}, {0, 4, 0, 3}},
        viewport_case{"a small viewport inside", {20, 17, 10, 10}, {1, 3, 1, 3}},
        viewport_case{"less than a cell left of the map starts at column 0", {-10, 0, 16, 16}, {0, 3, 0, 3}},
        viewport_case{"less than a cell above the map starts at row 0", {0, -15, 16, 16}, {0, 3, 0, 3}},
        viewport_case{"a whole cell left of the map visits nothing", {-16, 0, 64, 48}, kNothing},
        viewport_case{"a whole cell above the map visits nothing", {0, -16, 64, 48}, kNothing},
        viewport_case{"right of the map visits nothing", {64, 0, 64, 48}, kNothing},
        viewport_case{"a negative size visits nothing", {0, 0, -100, -100}, kNothing},
        viewport_case{"the largest size stops at the grid", {0, 0, INT_MAX, INT_MAX}, {0, 4, 0, 3}},
        viewport_case{"the largest position visits nothing", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, kNothing},
        viewport_case{"the lowest position visits nothing", {INT_MIN, INT_MIN, 64, 48}, kNothing}),
    qvtest::by_source());

TEST_F(TiledLayer, EachCellShowsItsTileFromTheTileSetRowByRow) {
  layer.setCell(1, 1, 5);  // the image rectangle (16, 16)-(32, 32)
  layer.setCell(3, 0, 3);
  layer.setCell(0, 2, 7);
  draw({0, 0, 64, 48});
  EXPECT_TRUE(shows(1, 1, 5));
  EXPECT_TRUE(shows(3, 0, 3));
  EXPECT_TRUE(shows(0, 2, 7));
  // Tile 0 is an ordinary tile: every other cell shows it.
  EXPECT_TRUE(shows(0, 0, 0));
  EXPECT_TRUE(shows(3, 2, 0));
  // Nothing beyond the grid.
  EXPECT_TRUE(untouched(4, 0));
  EXPECT_TRUE(untouched(0, 3));
}

TEST_F(TiledLayer, TheViewportChoosesCellsButNotWhereTheyGo) {
  layer.fillCells(0, 0, 4, 3, 6);
  draw({32, 16, 1, 1});  // columns 2 and 3 of rows 1 and 2
  EXPECT_TRUE(shows(2, 1, 6));
  EXPECT_TRUE(shows(3, 2, 6));
  EXPECT_TRUE(untouched(1, 1));
  EXPECT_TRUE(untouched(2, 0));
}

// A viewport of one pixel at (16, 0) visits columns 1 and 2 of rows 0 and
// 1: the cells on each side of that block stay as they were.
TEST_F(TiledLayer, OnlyTheVisitedCellsAreDrawn) {
  layer.fillCells(0, 0, 4, 3, 6);
  draw({16, 0, 1, 1});
  EXPECT_TRUE(shows(1, 0, 6));
  EXPECT_TRUE(shows(2, 1, 6));
  EXPECT_TRUE(untouched(0, 0));
  EXPECT_TRUE(untouched(3, 0));
  EXPECT_TRUE(untouched(1, 2));
}

TEST_F(TiledLayer, AViewportLessThanACellOutsideDrawsFromTheEdgeAndAWholeCellOutsideNothing) {
  draw({-10, 0, 16, 16});
  EXPECT_TRUE(shows(0, 0, 0));
  screen.eraseColor(kBackground);
  draw({-16, 0, 64, 48});
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) EXPECT_TRUE(untouched(column, row));
}

TEST_F(TiledLayer, AnAnimatedCellShowsTheTileItsAnimatedTileShowsNow) {
  EXPECT_EQ(layer.createAnimatedTile(1), -1);
  EXPECT_EQ(layer.createAnimatedTile(2), -2);
  EXPECT_EQ(layer.createAnimatedTile(4), -3);
  layer.setCell(2, 1, -2);
  draw({0, 0, 64, 48});
  EXPECT_TRUE(shows(2, 1, 2));
  layer.setAnimatedTile(-2, 7);
  draw({0, 0, 64, 48});
  EXPECT_TRUE(shows(2, 1, 7));
  // Tile 0 is a tile like any other.
  layer.setAnimatedTile(-2, 0);
  draw({0, 0, 64, 48});
  EXPECT_TRUE(shows(2, 1, 0));
}

TEST_F(TiledLayer, CellsWithoutATileDrawNothing) {
  layer.createAnimatedTile(-3);
  layer.setCell(0, 0, 8);         // past the last tile of the set
  layer.setCell(1, 0, 1000000);   // far past
  layer.setCell(2, 0, INT_MAX);
  layer.setCell(3, 0, -1);        // an animated tile showing no tile
  layer.setCell(0, 1, -2);        // an animated tile never made
  layer.setCell(1, 1, INT_MIN);
  draw({0, 0, 64, 48});
  for (int column = 0; column < 4; ++column) EXPECT_TRUE(untouched(column, 0));
  EXPECT_TRUE(untouched(0, 1));
  EXPECT_TRUE(untouched(1, 1));
  EXPECT_TRUE(shows(2, 1, 0));
}

TEST_F(TiledLayer, ATileSetNarrowerThanACellOrWithoutPixelsDrawsNothing) {
  layer.setStaticTileSet(tile_set(), 65, 16);
  draw({0, 0, 64, 48});
  EXPECT_TRUE(untouched(0, 0));
  layer.setStaticTileSet(SkBitmap(), 16, 16);
  draw({0, 0, 64, 48});
  EXPECT_TRUE(untouched(0, 0));
}

// One tile per row of the set: tile t is its row t.
TEST_F(TiledLayer, ATileSetExactlyOneCellWideDrawsItsTilesDownwards) {
  layer.setStaticTileSet(tiles, 64, 16);
  layer.setCell(0, 1, 1);
  draw({0, 0, 64, 48});
  EXPECT_EQ(*screen.getAddr32(0, 0), *tiles.getAddr32(0, 0));
  EXPECT_EQ(*screen.getAddr32(63, 15), *tiles.getAddr32(63, 15));
  EXPECT_EQ(*screen.getAddr32(0, 16), *tiles.getAddr32(0, 16));
}

TEST_F(TiledLayer, ATileInTheCutOffLastRowOfTheSetDrawsItsPartOnly) {
  tiles = tile_set(64, 24);  // the second row of tiles is 8 pixels high
  layer.setStaticTileSet(tiles, 16, 16);
  layer.setCell(0, 0, 4);
  draw({0, 0, 64, 48});
  EXPECT_EQ(*screen.getAddr32(0, 0), *tiles.getAddr32(0, 16));
  EXPECT_EQ(*screen.getAddr32(15, 7), *tiles.getAddr32(15, 23));
  EXPECT_EQ(*screen.getAddr32(0, 8), kBackground);
}

TEST_F(TiledLayer, TheLayerKeepsTheTileSetPixelsItWasGiven) {
  SkBitmap* given = new SkBitmap(tile_set());
  g2TiledLayer own(1, 1, *given, 16, 16);
  own.setCell(0, 0, 5);
  delete given;
  SkCanvas canvas(screen);
  own.draw(canvas, {0, 0, 16, 16});
  EXPECT_TRUE(shows(0, 0, 5));
}

TEST_F(TiledLayer, ANewTileSetClearsTheCellsAndKeepsAnimatedTiles) {
  layer.fillCells(0, 0, 4, 3, 3);
  int32_t ref = layer.createAnimatedTile(6);
  layer.setStaticTileSet(tile_set(), 8, 8);
  EXPECT_EQ(layer.cellWidth(), 8);
  EXPECT_EQ(layer.columns(), 4);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) EXPECT_EQ(layer.cell(column, row), 0);
  EXPECT_EQ(layer.animatedTile(ref), 6);
  EXPECT_EQ(layer.animatedCount(), 1);
}

TEST_F(TiledLayer, BlocksAreCutToTheGridWhateverTheirNumbers) {
  layer.fillCells(-1, -1, 2, 2, 1);
  layer.fillCells(3, 2, INT_MAX, INT_MAX, 2);
  layer.fillCells(INT_MAX, 0, INT_MAX, 1, 3);
  layer.fillCells(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 4);
  layer.fillCells(1, 1, -5, 2, 5);
  EXPECT_EQ(layer.cell(0, 0), 1);
  EXPECT_EQ(layer.cell(1, 0), 0);
  EXPECT_EQ(layer.cell(3, 2), 2);
  EXPECT_EQ(layer.cell(1, 1), 0);
}

TEST_F(TiledLayer, PositionsAndReferencesAreTestedBeforeUse) {
  EXPECT_TRUE(layer.contains(3, 2));
  EXPECT_FALSE(layer.contains(4, 0));
  EXPECT_FALSE(layer.contains(0, 3));
  EXPECT_FALSE(layer.contains(-1, 0));
  EXPECT_FALSE(layer.contains(0, INT_MIN));
  EXPECT_FALSE(layer.isAnimatedRef(-1));
  layer.createAnimatedTile(0);
  EXPECT_TRUE(layer.isAnimatedRef(-1));
  EXPECT_FALSE(layer.isAnimatedRef(-2));
  EXPECT_FALSE(layer.isAnimatedRef(0));
  EXPECT_FALSE(layer.isAnimatedRef(1));
  EXPECT_FALSE(layer.isAnimatedRef(INT_MIN));
  for (int i = 1; i < g2TiledLayer::kMaxAnimatedTiles; ++i) layer.createAnimatedTile(i);
  EXPECT_FALSE(layer.canAddAnimatedTile());
  EXPECT_TRUE(layer.isAnimatedRef(-127));
  EXPECT_FALSE(layer.isAnimatedRef(-128));
}

TEST(TiledLayerSizes, GridsAndCellsOutsideTheLimitsAreRefused) {
  EXPECT_TRUE(g2TiledLayer::gridSizeAllowed(0, 0));
  EXPECT_TRUE(g2TiledLayer::gridSizeAllowed(2048, 2048));
  EXPECT_FALSE(g2TiledLayer::gridSizeAllowed(2049, 2048));
  EXPECT_FALSE(g2TiledLayer::gridSizeAllowed(-1, 4));
  EXPECT_FALSE(g2TiledLayer::gridSizeAllowed(INT_MAX, INT_MAX));
  EXPECT_TRUE(g2TiledLayer::cellSizeAllowed(1, 1));
  EXPECT_FALSE(g2TiledLayer::cellSizeAllowed(0, 16));
  EXPECT_FALSE(g2TiledLayer::cellSizeAllowed(16, -1));
}

TEST_F(TiledLayer, AnUpdateInvalidatesTheVisibleCellsOfChangedAnimatedTilesOnce) {
  int32_t first = layer.createAnimatedTile(1), second = layer.createAnimatedTile(2);
  layer.setCell(0, 0, first);
  layer.setCell(3, 2, first);
  layer.setCell(1, 1, second);
  layer.setCell(2, 1, 1);  // the same tile, but not animated
  layer.beginUpdate();
  layer.setAnimatedTile(first, 7);
  EXPECT_EQ(invalidated({0, 0, 64, 48}), (std::set<std::tuple<int, int, int, int>>{{0, 0, 16, 16}, {48, 32, 64, 48}}));
  EXPECT_TRUE(invalidated({0, 0, 64, 48}).empty());
}

TEST_F(TiledLayer, AnUpdateInvalidatesOnlyInsideTheViewportInMapPixels) {
  int32_t ref = layer.createAnimatedTile(1);
  layer.fillCells(0, 0, 4, 3, ref);
  layer.setAnimatedTile(ref, 2);  // counted without beginUpdate
  EXPECT_EQ(invalidated({40, 20, 1, 1}),
            (std::set<std::tuple<int, int, int, int>>{{32, 16, 48, 32}, {48, 16, 64, 32}, {32, 32, 48, 48}, {48, 32, 64, 48}}));
  // The changes are gone even for the cells the viewport left out.
  EXPECT_TRUE(invalidated({0, 0, 64, 48}).empty());
}

TEST_F(TiledLayer, BeginUpdateForgetsEarlierChangesAndRepeatedChangesCountOnce) {
  int32_t a = layer.createAnimatedTile(1), b = layer.createAnimatedTile(2);
  layer.setCell(0, 0, a);
  layer.setCell(1, 0, b);
  layer.setAnimatedTile(a, 3);
  layer.beginUpdate();
  EXPECT_FALSE(layer.hasChanges());
  for (int i = 0; i < 1000; ++i) layer.setAnimatedTile(b, i % 8);
  EXPECT_EQ(invalidated({0, 0, 64, 48}), (std::set<std::tuple<int, int, int, int>>{{16, 0, 32, 16}}));
}

TEST_F(TiledLayer, AnUpdateWithoutChangesOrOutsideTheMapInvalidatesNothing) {
  int32_t ref = layer.createAnimatedTile(1);
  layer.setCell(0, 0, ref);
  EXPECT_TRUE(invalidated({0, 0, 64, 48}).empty());
  layer.setAnimatedTile(ref, 2);
  EXPECT_TRUE(invalidated({-16, 0, 64, 48}).empty());
}

}  // namespace
