#include "views/game2d/tiled_layer.h"

#include <algorithm>

#include "graphics/sk_canvas.h"

g2TiledLayer::g2TiledLayer(int columns, int rows, const SkBitmap& tileSet, int cellWidth, int cellHeight)
    : fTileSet(tileSet),
      fColumns(columns),
      fRows(rows),
      fCellWidth(cellWidth),
      fCellHeight(cellHeight),
      fCells(size_t(columns) * size_t(rows), 0) {}

void g2TiledLayer::setStaticTileSet(const SkBitmap& tileSet, int cellWidth, int cellHeight) {
  fTileSet = tileSet;
  fCellWidth = cellWidth;
  fCellHeight = cellHeight;
  std::fill(fCells.begin(), fCells.end(), 0);
}

void g2TiledLayer::fillCells(int column, int row, int columns, int rows, int32_t value) {
  // In 64 bits: a position plus a count may pass the 32-bit range.
  int64_t c0 = std::max<int64_t>(column, 0), r0 = std::max<int64_t>(row, 0);
  int64_t c1 = std::min<int64_t>(int64_t(column) + columns, fColumns);
  int64_t r1 = std::min<int64_t>(int64_t(row) + rows, fRows);
  for (int64_t r = r0; r < r1; ++r)
    for (int64_t c = c0; c < c1; ++c) fCells[index(int(c), int(r))] = value;
}

int32_t g2TiledLayer::createAnimatedTile(int32_t tile) {
  ++fAnimatedCount;
  fAnimated[fAnimatedCount] = tile;
  return -fAnimatedCount;
}

void g2TiledLayer::setAnimatedTile(int32_t ref, int32_t tile) {
  size_t k = size_t(-int64_t(ref));
  fAnimated[k] = tile;
  fChanged.set(k);
}

g2TiledLayer::CellRange g2TiledLayer::visibleCells(const Viewport& v) const {
  // Divisions drop the fraction, so a viewport starting less than a cell
  // left of or above the map starts at its first column or row, and one
  // starting a whole cell or more outside visits nothing.
  int64_t c0 = v.x / fCellWidth, r0 = v.y / fCellHeight;
  if (c0 < 0 || r0 < 0) return CellRange{0, 0, 0, 0};
  int64_t c1 = std::min<int64_t>(fColumns, c0 + (int64_t(v.width) + fCellWidth) / fCellWidth + 1);
  int64_t r1 = std::min<int64_t>(fRows, r0 + (int64_t(v.height) + fCellHeight) / fCellHeight + 1);
  return CellRange{int(c0), int(std::max(c1, c0)), int(r0), int(std::max(r1, r0))};
}

SkRect g2TiledLayer::cellRect(int column, int row) const {
  int64_t left = int64_t(column) * fCellWidth, top = int64_t(row) * fCellHeight;
  return SkRect::MakeLTRB(SkScalar(left), SkScalar(top), SkScalar(left + fCellWidth), SkScalar(top + fCellHeight));
}

int32_t g2TiledLayer::shownTile(int32_t value) const {
  if (value >= 0) return value;
  if (!isAnimatedRef(value)) return -1;
  int32_t tile = animatedTile(value);
  return tile >= 0 ? tile : -1;
}

void g2TiledLayer::draw(SkCanvas& canvas, const Viewport& viewport) const {
  // Tiles per row of the tile set: none when it is narrower than a cell.
  int perRow = fTileSet.width() / fCellWidth;
  if (perRow <= 0 || !fTileSet.readyToDraw()) return;
  CellRange cells = visibleCells(viewport);
  for (int row = cells.r0; row < cells.r1; ++row)
    for (int column = cells.c0; column < cells.c1; ++column) {
      int32_t tile = shownTile(cell(column, row));
      if (tile < 0) continue;
      int64_t left = int64_t(tile % perRow) * fCellWidth, top = int64_t(tile / perRow) * fCellHeight;
      // A tile past the image's last row has no pixels.
      if (top >= fTileSet.height()) continue;
      SkIRect source = SkIRect::MakeLTRB(int32_t(left), int32_t(top), int32_t(left + fCellWidth), int32_t(top + fCellHeight));
      canvas.drawBitmapRect(fTileSet, &source, cellRect(column, row), nullptr);
    }
}
