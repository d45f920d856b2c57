// The script class g2TiledMap over g2TiledLayer: `new g2TiledMap(columns,
// rows, image, cellWidth, cellHeight)` makes the grid, the cell and
// animated-tile members change it, `doDraw` draws a viewport onto a Canvas
// and `endUpdate` invalidates, on a View or ScrollView, the cells of a
// viewport that show an animated tile changed since the last update.
// Numbers are integers read with the argument reader. Each member reads all
// its arguments, then finds its layer (refused with "Object already
// destroyed" when the object holds none), then tests the arguments; the
// first failure ends the member with nothing changed. Members with nothing
// to answer return `this`; the properties `columns` and `rows` answer
// undefined for an object without a layer.
#include "physics/tiled_map_binding.h"

#include "graphics/canvas_event.h"
#include "graphics/native_object.h"
#include "graphics/sk_canvas.h"
#include "physics/tiled_layer.h"
#include "physics/tiled_names.h"
#include "views/sk_view.h"
#include "views/ui_classes.h"

namespace {

using graphics_binding::fail;
using graphics_binding::guarded;
using Viewport = g2TiledLayer::Viewport;

// The layer of self when self is a map that holds one; null otherwise.
g2TiledLayer* layer_or_null(nolvek_vm* vm, nolvek_value self) {
  Game2dModule* group = Game2dModule::of(vm);
  return group && group->isTiledMap(self) ? nolvek::native_data_ptr<g2TiledLayer>(self) : nullptr;
}

// The layer of self, or null after raising "Object already destroyed".
g2TiledLayer* layer_of(nolvek_vm* vm, nolvek_value self) {
  g2TiledLayer* layer = layer_or_null(vm, self);
  if (!layer) graphics_binding::fail_destroyed(vm);
  return layer;
}

// The tile set of an image argument, or null after raising not_bitmap (or
// "Object already destroyed" for a Bitmap without its bitmap).
const SkBitmap* tile_set_of(nolvek_vm* vm, nolvek_value image, const char* not_bitmap) {
  return graphics_binding::argument_of<SkBitmap>(vm, image, GraphicsModule::bitmap_slot, not_bitmap);
}

// False after raising the message of a cell size no map can have.
bool cell_size_allowed(nolvek_vm* vm, int cellWidth, int cellHeight) {
  if (g2TiledLayer::cellSizeAllowed(cellWidth, cellHeight)) return true;
  fail(vm, tiled_names::kCellSizeOutOfRange);
  return false;
}

nolvek_value construct(nolvek_vm* vm) {
  nolvek_value self = 0, image = 0;
  int columns = 0, rows = 0, cellWidth = 0, cellHeight = 0;
  nolvek::args(vm).read_value(self).skip().read_int(columns).read_int(rows).read_value(image).read_int(cellWidth).read_int(
      cellHeight);
  Game2dModule* group = Game2dModule::of(vm);
  if (!group || !group->isTiledMap(self)) {
    graphics_binding::fail_destroyed(vm);
    return nolvek::make_undefined();
  }
  const SkBitmap* tiles = tile_set_of(vm, image, tiled_names::kImageExpected);
  if (!tiles) return nolvek::make_undefined();
  if (!g2TiledLayer::gridSizeAllowed(columns, rows)) return fail(vm, tiled_names::kMapSizeOutOfRange);
  if (!cell_size_allowed(vm, cellWidth, cellHeight)) return nolvek::make_undefined();
  auto* layer = new g2TiledLayer(columns, rows, *tiles, cellWidth, cellHeight);
  // Constructing again replaces the grid.
  delete nolvek::native_data_ptr<g2TiledLayer>(self);
  nolvek::put_native_data(self, layer);
  return self;
}

nolvek_value do_draw(nolvek_vm* vm) {
  nolvek_value self = 0, canvas_value = 0;
  Viewport viewport{};
  nolvek::args(vm).read_value(self).skip().read_value(canvas_value).read_int(viewport.x).read_int(viewport.y).read_int(
      viewport.width).read_int(viewport.height);
  g2TiledLayer* layer = layer_of(vm, self);
  if (!layer) return nolvek::make_undefined();
  void* native = graphics_binding::argument_object(vm, canvas_value, GraphicsModule::canvas_slot,
                                                   tiled_names::kCanvasExpected);
  if (!native) return nolvek::make_undefined();
  SkCanvas* canvas = canvasForScripts(native);
  if (!canvas) {
    graphics_binding::fail_destroyed(vm);
    return nolvek::make_undefined();
  }
  layer->draw(*canvas, viewport);
  return self;
}

nolvek_value set_static_tile_set(nolvek_vm* vm) {
  nolvek_value self = 0, image = 0;
  int cellWidth = 0, cellHeight = 0;
  nolvek::args(vm).read_value(self).skip().read_value(image).read_int(cellWidth).read_int(cellHeight);
  g2TiledLayer* layer = layer_of(vm, self);
  if (!layer) return nolvek::make_undefined();
  const SkBitmap* tiles = tile_set_of(vm, image, tiled_names::kBitmapExpected);
  if (!tiles || !cell_size_allowed(vm, cellWidth, cellHeight)) return nolvek::make_undefined();
  layer->setStaticTileSet(*tiles, cellWidth, cellHeight);
  return self;
}

nolvek_value fill_cells(nolvek_vm* vm) {
  nolvek_value self = 0;
  int column = 0, row = 0, columns = 0, rows = 0, value = 0;
  nolvek::args(vm).read_value(self).skip().read_int(column).read_int(row).read_int(columns).read_int(rows).read_int(
      value);
  g2TiledLayer* layer = layer_of(vm, self);
  if (!layer) return nolvek::make_undefined();
  layer->fillCells(column, row, columns, rows, value);
  return self;
}

nolvek_value set_cell(nolvek_vm* vm) {
  nolvek_value self = 0;
  int column = 0, row = 0, value = 0;
  nolvek::args(vm).read_value(self).skip().read_int(column).read_int(row).read_int(value);
  g2TiledLayer* layer = layer_of(vm, self);
  if (!layer) return nolvek::make_undefined();
  if (!layer->contains(column, row)) return fail(vm, tiled_names::kCellOutOfRange);
  layer->setCell(column, row, value);
  return self;
}

nolvek_value get_cell(nolvek_vm* vm) {
  nolvek_value self = 0;
  int column = 0, row = 0;
  nolvek::args(vm).read_value(self).skip().read_int(column).read_int(row);
  g2TiledLayer* layer = layer_of(vm, self);
  if (!layer) return nolvek::make_undefined();
  if (!layer->contains(column, row)) return fail(vm, tiled_names::kCellOutOfRange);
  return nolvek::make_int(layer->cell(column, row));
}

nolvek_value create_animated_tile(nolvek_vm* vm) {
  nolvek_value self = 0;
  int tile = 0;
  nolvek::args(vm).read_value(self).skip().read_int(tile);
  g2TiledLayer* layer = layer_of(vm, self);
  if (!layer) return nolvek::make_undefined();
  if (!layer->canAddAnimatedTile()) return fail(vm, tiled_names::kTooManyAnimatedTiles);
  return nolvek::make_int(layer->createAnimatedTile(tile));
}

nolvek_value get_animated_tile(nolvek_vm* vm) {
  nolvek_value self = 0;
  int ref = 0;
  nolvek::args(vm).read_value(self).skip().read_int(ref);
  g2TiledLayer* layer = layer_of(vm, self);
  if (!layer) return nolvek::make_undefined();
  if (!layer->isAnimatedRef(ref)) return fail(vm, tiled_names::kAnimatedTileOutOfRange);
  return nolvek::make_int(layer->animatedTile(ref));
}

nolvek_value set_animated_tile(nolvek_vm* vm) {
  nolvek_value self = 0;
  int ref = 0, tile = 0;
  nolvek::args(vm).read_value(self).skip().read_int(ref).read_int(tile);
  g2TiledLayer* layer = layer_of(vm, self);
  if (!layer) return nolvek::make_undefined();
  if (!layer->isAnimatedRef(ref)) return fail(vm, tiled_names::kAnimatedTileOutOfRange);
  layer->setAnimatedTile(ref, tile);
  return self;
}

nolvek_value begin_update(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  g2TiledLayer* layer = layer_of(vm, self);
  if (!layer) return nolvek::make_undefined();
  layer->beginUpdate();
  return self;
}

// A View or a ScrollView of the application's user-interface group. Without
// that group (an application that does not use "ui", or a loose script)
// there are no views, so every value is refused.
bool is_view(nolvek_vm* vm, nolvek_value v) {
  return ui_classes::isInstance(vm, v, UiModule::view_slot) || ui_classes::isInstance(vm, v, UiModule::scroll_view_slot);
}

nolvek_value end_update(nolvek_vm* vm) {
  nolvek_value self = 0, view_value = 0;
  Viewport viewport{};
  nolvek::args(vm).read_value(self).skip().read_value(view_value).read_int(viewport.x).read_int(viewport.y).read_int(
      viewport.width).read_int(viewport.height);
  g2TiledLayer* layer = layer_of(vm, self);
  if (!layer) return nolvek::make_undefined();
  if (!is_view(vm, view_value)) return fail(vm, tiled_names::kViewExpected);
  SkView* view = nolvek::native_data_ptr<SkView>(view_value);
  if (!view) {
    graphics_binding::fail_destroyed(vm);
    return nolvek::make_undefined();
  }
  sk_sp<SkView> keep = sk_ref_sp(view);
  layer->endUpdate(viewport, [view](const SkRect& cell) { view->invalidate(&cell, false); });
  return self;
}

nolvek_value get_columns(nolvek_vm* vm, nolvek_value self) {
  g2TiledLayer* layer = layer_or_null(vm, self);
  return layer ? nolvek::make_int(layer->columns()) : nolvek::make_undefined();
}

nolvek_value get_rows(nolvek_vm* vm, nolvek_value self) {
  g2TiledLayer* layer = layer_or_null(vm, self);
  return layer ? nolvek::make_int(layer->rows()) : nolvek::make_undefined();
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
    nolvek::method("this", guarded<construct>),
    nolvek::method("doDraw", guarded<do_draw>),
    nolvek::method("setStaticTileSet", guarded<set_static_tile_set>),
    nolvek::method("fillCells", guarded<fill_cells>),
    nolvek::method("setCell", guarded<set_cell>),
    nolvek::method("getCell", guarded<get_cell>),
    nolvek::method("createAnimatedTile", guarded<create_animated_tile>),
    nolvek::method("getAnimatedTile", guarded<get_animated_tile>),
    nolvek::method("setAnimatedTile", guarded<set_animated_tile>),
    nolvek::method("beginUpdate", begin_update),
    nolvek::method("endUpdate", guarded<end_update>),
    nolvek::end_methods(),
};

nolvek_prop_def properties[] = {
    nolvek::property("columns", get_columns),
    nolvek::property("rows", get_rows),
    nolvek::end_properties(),
};

nolvek_class_def tiled_map_class = {"g2TiledMap", methods, properties, nullptr, nullptr, nullptr,
                                    finalize,     nullptr, nullptr,    nullptr, 0};

}  // namespace

void registerTiledMapClass(Game2dModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &tiled_map_class, ns);
  group.setClass(Game2dModule::tiled_map_slot, nlv::value{cls});
}
