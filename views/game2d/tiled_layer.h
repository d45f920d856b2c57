#pragma once
// g2TiledLayer: the grid of a tiled map. Each cell holds a tile number t >= 0
// of the tile set (an image cut into cells of the layer's cell size,
// numbered row by row) or a reference -k to animated tile k, whose current
// tile the script changes; the layer draws the cells of a viewport onto a
// canvas and names the cells that show an animated tile changed since the
// last update.
//
// The layer keeps its own reference to the tile set's pixels, so it never
// draws from a freed image: a Bitmap object dropped or reset later leaves
// the map drawing the tiles it was given. Every cell position, animated
// reference and tile number is checked before it is used: sizes are
// refused by the `*Allowed` tests before a layer is made, the accessors
// assume positions and references their tests accepted, and cells naming a
// tile outside the tile set, or an animated tile that does not exist, draw
// nothing. Map coordinates are pixels: cell (column, row) covers
// column * cellWidth .. (column + 1) * cellWidth and likewise downwards.
#include <bitset>
#include <cstdint>
#include <vector>

#include "graphics/sk_bitmap.h"
#include "graphics/sk_types.h"

class SkCanvas;

class g2TiledLayer {
 public:
  // Animated tile 0 is never used, so references run from -1 to -127.
  static constexpr int kMaxAnimatedTiles = 127;
  // The largest grid (16 MiB of cells), so a script cannot ask for memory
  // without bound.
  static constexpr int64_t kMaxCells = int64_t(1) << 22;

  static constexpr bool gridSizeAllowed(int columns, int rows) {
    return columns >= 0 && rows >= 0 && int64_t(columns) * int64_t(rows) <= kMaxCells;
  }
  static constexpr bool cellSizeAllowed(int cellWidth, int cellHeight) { return cellWidth > 0 && cellHeight > 0; }

  // A viewport in map pixels, and the cells it visits: columns c0 to c1 - 1
  // of rows r0 to r1 - 1 (none when c0 >= c1 or r0 >= r1).
  struct Viewport {
    int x, y, width, height;
  };
  struct CellRange {
    int c0, c1, r0, r1;
    bool empty() const { return c0 >= c1 || r0 >= r1; }
  };

  // Every cell 0, no animated tiles, no changes. The sizes must be allowed.
  g2TiledLayer(int columns, int rows, const SkBitmap& tileSet, int cellWidth, int cellHeight);

  int columns() const { return fColumns; }
  int rows() const { return fRows; }
  int cellWidth() const { return fCellWidth; }
  int cellHeight() const { return fCellHeight; }
  const SkBitmap& tileSet() const { return fTileSet; }

  // A new tile set and cell size (allowed), every cell 0 again; animated
  // tiles and changes stay.
  void setStaticTileSet(const SkBitmap& tileSet, int cellWidth, int cellHeight);

  bool contains(int column, int row) const { return column >= 0 && row >= 0 && column < fColumns && row < fRows; }
  int32_t cell(int column, int row) const { return fCells[index(column, row)]; }
  void setCell(int column, int row, int32_t value) { fCells[index(column, row)] = value; }
  // The block's part inside the grid; a block reaching outside is cut.
  void fillCells(int column, int row, int columns, int rows, int32_t value);

  int animatedCount() const { return fAnimatedCount; }
  bool canAddAnimatedTile() const { return fAnimatedCount < kMaxAnimatedTiles; }
  // Whether ref is -1 to -animatedCount.
  bool isAnimatedRef(int32_t ref) const { return ref < 0 && ref >= -fAnimatedCount; }
  // Adds animated tile k = animatedCount + 1 showing tile and answers -k.
  int32_t createAnimatedTile(int32_t tile);
  int32_t animatedTile(int32_t ref) const { return fAnimated[size_t(-int64_t(ref))]; }
  // The animated tile shows tile from now on and counts as changed.
  void setAnimatedTile(int32_t ref, int32_t tile);
  void beginUpdate() { fChanged.reset(); }
  bool hasChanges() const { return fChanged.any(); }

  CellRange visibleCells(const Viewport& viewport) const;
  // The map pixels of a cell.
  SkRect cellRect(int column, int row) const;
  // Draws every visited cell at its map position, whatever the viewport.
  void draw(SkCanvas& canvas, const Viewport& viewport) const;
  // Calls invalidate(rect) for each visited cell that shows an animated
  // tile changed since the last update, then forgets the changes.
  template <class Invalidate>
  void endUpdate(const Viewport& viewport, Invalidate&& invalidate);

 private:
  size_t index(int column, int row) const { return size_t(column) + size_t(row) * size_t(fColumns); }
  // The tile a cell shows, or -1 when it shows none.
  int32_t shownTile(int32_t value) const;

  SkBitmap fTileSet;
  int fColumns;
  int fRows;
  int fCellWidth;
  int fCellHeight;
  std::vector<int32_t> fCells;
  int fAnimatedCount = 0;
  int32_t fAnimated[kMaxAnimatedTiles + 1] = {};
  // The animated tiles set since the last update. Only whether a tile was
  // set matters, so a script that never updates cannot grow it.
  std::bitset<kMaxAnimatedTiles + 1> fChanged;
};

template <class Invalidate>
void g2TiledLayer::endUpdate(const Viewport& viewport, Invalidate&& invalidate) {
  if (!hasChanges()) return;
  CellRange cells = visibleCells(viewport);
  for (int row = cells.r0; row < cells.r1; ++row)
    for (int column = cells.c0; column < cells.c1; ++column) {
      int32_t value = cell(column, row);
      if (isAnimatedRef(value) && fChanged.test(size_t(-int64_t(value)))) invalidate(cellRect(column, row));
    }
  fChanged.reset();
}
