// The script class g2TiledMap over g2TiledLayer: `new g2TiledMap(columns,
// rows, image, cellWidth, cellHeight)` makes the grid, the cell and
// animated-tile members change it, `doDraw` draws a viewport onto a Canvas
// and `endUpdate` invalidates, on any view (a View, ScrollView, TextView
// or Window), the cells of a viewport that show an animated tile changed since the last update.
// Numbers are integers read with the kit's readers. Each member takes its
// layer from the kit (any receiver that is no map, or a map holding none,
// is refused with "Object already destroyed"), reads its arguments, then
// tests them; the first failure ends the member with nothing changed.
// Members with nothing to answer return `this`; the properties `columns`
// and `rows` answer undefined for a map without a layer and refuse every
// other receiver, the class itself included.
#include "views/game2d/tiled_map_binding.h"

#include "engine/binding_kit.h"
#include "graphics/native_object.h"
#include "graphics/sk_canvas.h"
#include "views/game2d/tiled_layer.h"
#include "views/game2d/tiled_names.h"
#include "views/sk_view.h"
#include "views/ui_classes.h"

namespace {

namespace kit = nolvek::kit;
using Viewport = g2TiledLayer::Viewport;

constinit const kit::class_key tiled_map_key{.refused = kit::message::object_destroyed};

// The tile set: refuses `not_bitmap` for a value that is no Bitmap and
// "Object already destroyed" for a Bitmap without its pixels' object.
const SkBitmap& tile_set_of(nolvek_value image, const char16_t* not_bitmap) {
  return kit::argument<SkBitmap>(image, graphics_binding::bitmap_key, not_bitmap);
}

// Refuses a cell size no map can have.
void require_cell_size(int cellWidth, int cellHeight) {
  if (!g2TiledLayer::cellSizeAllowed(cellWidth, cellHeight)) kit::refuse(tiled_names::kCellSizeOutOfRange);
}

// An instance of the class, layer or not: constructing again replaces the
// grid.
nolvek_value construct(kit::call& c) {
  int columns = c.integer(0), rows = c.integer(1);
  nolvek_value image = c.value(2);
  int cellWidth = c.integer(3), cellHeight = c.integer(4);
  const SkBitmap& tiles = tile_set_of(image, tiled_names::kImageExpected);
  if (!g2TiledLayer::gridSizeAllowed(columns, rows)) kit::refuse(tiled_names::kMapSizeOutOfRange);
  require_cell_size(cellWidth, cellHeight);
  nolvek_value self = c.self();
  auto* layer = new g2TiledLayer(columns, rows, tiles, cellWidth, cellHeight);
  delete nolvek::native_data_ptr<g2TiledLayer>(self);
  nolvek::put_native_data(self, layer);
  return self;
}

Viewport viewport_at(kit::call& c, uint32_t first) {
  return Viewport{.x = c.integer(first), .y = c.integer(first + 1), .width = c.integer(first + 2),
                  .height = c.integer(first + 3)};
}

nolvek_value do_draw(kit::call& c, g2TiledLayer& layer) {
  nolvek_value canvas_value = c.value(0);
  Viewport viewport = viewport_at(c, 1);
  // A Canvas outside its event is refused as destroyed, as by its own members.
  SkCanvas& canvas = kit::argument<SkCanvas>(canvas_value, graphics_binding::canvas_key, tiled_names::kCanvasExpected);
  layer.draw(canvas, viewport);
  return c.self();
}

nolvek_value set_static_tile_set(kit::call& c, g2TiledLayer& layer) {
  nolvek_value image = c.value(0);
  int cellWidth = c.integer(1), cellHeight = c.integer(2);
  const SkBitmap& tiles = tile_set_of(image, tiled_names::kBitmapExpected);
  require_cell_size(cellWidth, cellHeight);
  layer.setStaticTileSet(tiles, cellWidth, cellHeight);
  return c.self();
}

nolvek_value fill_cells(kit::call& c, g2TiledLayer& layer) {
  int column = c.integer(0), row = c.integer(1), columns = c.integer(2), rows = c.integer(3), value = c.integer(4);
  layer.fillCells(column, row, columns, rows, value);
  return c.self();
}

// Refuses a cell outside the grid.
void require_cell(const g2TiledLayer& layer, int column, int row) {
  if (!layer.contains(column, row)) kit::refuse(tiled_names::kCellOutOfRange);
}

nolvek_value set_cell(kit::call& c, g2TiledLayer& layer) {
  int column = c.integer(0), row = c.integer(1), value = c.integer(2);
  require_cell(layer, column, row);
  layer.setCell(column, row, value);
  return c.self();
}

nolvek_value get_cell(kit::call& c, g2TiledLayer& layer) {
  int column = c.integer(0), row = c.integer(1);
  require_cell(layer, column, row);
  return nolvek::make_int(layer.cell(column, row));
}

nolvek_value create_animated_tile(kit::call& c, g2TiledLayer& layer) {
  int tile = c.integer(0);
  if (!layer.canAddAnimatedTile()) kit::refuse(tiled_names::kTooManyAnimatedTiles);
  return nolvek::make_int(layer.createAnimatedTile(tile));
}

// Refuses a reference to an animated tile that does not exist.
void require_animated(const g2TiledLayer& layer, int ref) {
  if (!layer.isAnimatedRef(ref)) kit::refuse(tiled_names::kAnimatedTileOutOfRange);
}

nolvek_value get_animated_tile(kit::call& c, g2TiledLayer& layer) {
  int ref = c.integer(0);
  require_animated(layer, ref);
  return nolvek::make_int(layer.animatedTile(ref));
}

nolvek_value set_animated_tile(kit::call& c, g2TiledLayer& layer) {
  int ref = c.integer(0), tile = c.integer(1);
  require_animated(layer, ref);
  layer.setAnimatedTile(ref, tile);
  return c.self();
}

nolvek_value begin_update(kit::call& c, g2TiledLayer& layer) {
  layer.beginUpdate();
  return c.self();
}

nolvek_value end_update(kit::call& c, g2TiledLayer& layer) {
  nolvek_value view_value = c.value(0);
  Viewport viewport = viewport_at(c, 1);
  // Any view (a ScrollView, a Window); one without its native view is
  // refused as destroyed.
  SkView& view = kit::argument<SkView>(view_value, ui_classes::view_key, tiled_names::kViewExpected);
  sk_sp<SkView> keep = sk_ref_sp(&view);
  layer.endUpdate(viewport, [&view](const SkRect& cell) { view.invalidate(&cell, false); });
  return c.self();
}

// columns and rows: undefined for a map holding no layer (an instance of
// a script class whose constructor never reached the map's).
template <int (g2TiledLayer::*Count)() const>
nolvek_value get_count(nolvek_vm*, g2TiledLayer* layer) {
  return layer ? nolvek::make_int((layer->*Count)()) : nolvek::make_undefined();
}

// Only the class's own instances reach it, also after the group is gone
// (the VM's last collection). Never reports: an object without a layer has
// nothing to free. The tile set's pixels go with the layer's own
// reference; the Bitmap object is not touched.
void finalize(nolvek_vm*, nolvek_value self) {
  auto* layer = nolvek::native_data_ptr<g2TiledLayer>(self);
  if (!layer) return;
  nolvek::put_native_data(self, nullptr);
  delete layer;
}

nolvek_method_def methods[] = {
    kit::constructor<tiled_map_key, construct>("this"),
    kit::method<tiled_map_key, do_draw>("doDraw"),
    kit::method<tiled_map_key, set_static_tile_set>("setStaticTileSet"),
    kit::method<tiled_map_key, fill_cells>("fillCells"),
    kit::method<tiled_map_key, set_cell>("setCell"),
    kit::method<tiled_map_key, get_cell>("getCell"),
    kit::method<tiled_map_key, create_animated_tile>("createAnimatedTile"),
    kit::method<tiled_map_key, get_animated_tile>("getAnimatedTile"),
    kit::method<tiled_map_key, set_animated_tile>("setAnimatedTile"),
    kit::method<tiled_map_key, begin_update>("beginUpdate"),
    kit::method<tiled_map_key, end_update>("endUpdate"),
    kit::end_methods(),
};

nolvek_prop_def properties[] = {
    kit::instance_property<tiled_map_key, get_count<&g2TiledLayer::columns>>("columns"),
    kit::instance_property<tiled_map_key, get_count<&g2TiledLayer::rows>>("rows"),
    kit::end_properties(),
};

nolvek_class_def tiled_map_class{.name = "g2TiledMap",
                                 .methods = methods,
                                 .properties = properties,
                                 .finalizer = finalize,
                                 .key = &tiled_map_key};

}  // namespace

void registerTiledMapClass(Game2dModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &tiled_map_class, ns);
  group.setClass(Game2dModule::tiled_map_slot, nlv::value{cls});
}
