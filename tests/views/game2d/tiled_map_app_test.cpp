// The tiled map in applications: which manifests give scripts the class,
// the group's instance test, a small map drawn by a view against its golden
// image (also after the script dropped its tile set), the rows a drawing's
// viewport picks, the window region an update invalidates, and endUpdate in
// an application without views.
// QV_UPDATE_GOLDENS=1 in the environment writes the golden image anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

#include "engine/nolvek.h"
#include "graphics/image_codec.h"
#include "tests/case_name.h"
#include "tests/graphics/image_test_util.h"
#include "tests/services/sensor_script_app.h"
#include "views/game2d/game2d_module.h"
#include "views/sk_window.h"

namespace {

using services_testing::script_app;

const std::string kTiles = test_data("tiled_tiles.png");

struct uses_case {
  const char* source;  // the manifest's "uses" value
  const char* name;
  bool hasMap;
};

void PrintTo(const uses_case& c, std::ostream* os) { qvtest::print_source(c.source, os); }

class TiledMapGroup : public ::testing::TestWithParam<uses_case> {};

TEST_P(TiledMapGroup, ScriptsHaveTheClassOnlyWhenTheManifestUsesTheGame) {
  script_app app(GetParam().source);
  ASSERT_NE(app.vm, nullptr);
  std::string out = app.run(u"= typeof g2TiledMap;");
  if (GetParam().hasMap)
    EXPECT_EQ(out, "Type");
  else
    EXPECT_NE(out.find("Error: "), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Manifests, TiledMapGroup,
                         ::testing::Values(uses_case{"game2d", "the game alone", true},
                                           uses_case{"ui, game2d, box2d", "the game among others", true},
                                           uses_case{"ui", "views only", false},
                                           uses_case{"box2d", "physics only", false},
                                           uses_case{"", "no uses line", false}),
                         [](const ::testing::TestParamInfo<uses_case>& info) {
                           return qvtest::case_name(info.param.name, info.index);
                         });

// The group's instance test, by which native code knows a map from other
// values: maps and instances of script classes derived from the class only.
TEST(TiledMapGroupInstances, OnlyMapsAndDerivedMapsAreTiledMaps) {
  script_app app("game2d");
  ASSERT_NE(app.vm, nullptr);
  const Game2dModule* group = Game2dModule::of(app.vm);
  ASSERT_NE(group, nullptr);
  std::u16string tiles(kTiles.begin(), kTiles.end());
  ASSERT_EQ(app.run(u"var map = new g2TiledMap(2, 2, Bitmap.fromFile(\"" + tiles + u"\"), 16, 16);"
                    u"class Level : g2TiledMap { function this() { } } var level = new Level();"
                    u"var image = Bitmap.fromFile(\"" + tiles + u"\"); var plain = {columns: 2};"),
            "");
  auto global = [&](const char* name) {
    return nolvek::fetch_prop(app.vm, app.vm->global_object().bits, nolvek::make_symbol(name));
  };
  EXPECT_TRUE(group->isTiledMap(global("map")));
  EXPECT_TRUE(group->isTiledMap(global("level")));
  for (const char* other : {"image", "plain", "g2TiledMap", "Level"})
    EXPECT_FALSE(group->isTiledMap(global(other))) << other;
  EXPECT_FALSE(group->isTiledMap(nolvek::make_null()));
}

// An application with views and the game: a window with one view at
// (8, 8), 64 x 40, whose draw handler scrolls the 5 x 4 map of 16-pixel
// cells by (8, 4) and draws the part it shows.
class TiledMapView : public ::testing::Test {
 protected:
  TiledMapView() : app("ui, game2d") {
    std::u16string tiles(kTiles.begin(), kTiles.end());
    EXPECT_EQ(app.run(u"var tileSet = \"" + tiles + u"\";" u"var w = new Quorvin.Window(\"w\");"
                      u"var view = new Quorvin.View(\"map\"); w.add(view);"
                      u"view.left = 8; view.top = 8; view.width = 64; view.height = 40;"
                      u"var map = new g2TiledMap(5, 4, Bitmap.fromFile(tileSet), 16, 16);"
                      u"for (var i = 0; i < 20; i++) map.setCell(i % 5, i / 5, i % 8);"
                      u"var wave = map.createAnimatedTile(6);"
                      u"map.setCell(2, 1, wave); map.setCell(4, 3, wave);"
                      u"view.onDraw = function(v, canvas) {"
                      u"  canvas.translate(-8, -4); map.doDraw(canvas, 8, 4, 64, 40); };"
                      u"gc();"),
              "");
    window = static_cast<SkWindow*>(app.session->host->app()->rootWindow());
  }

  // The view's part of the screen.
  SkBitmap view_pixels() {
    const SkBitmap& screen = window->getBitmap();
    return make_bitmap(64, 40, [&](int x, int y) { return *screen.getAddr32(8 + x, 8 + y); });
  }

  script_app app;
  SkWindow* window = nullptr;
};

TEST_F(TiledMapView, TheViewShowsTheScrolledMapLikeItsGoldenImageAfterTheTileSetWasDropped) {
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->update());
  SkBitmap drawn = view_pixels();
  const std::string golden = test_data("tiled_map_golden.png");
  if (const char* update = std::getenv("QV_UPDATE_GOLDENS"); update && *update == '1') {
    ASSERT_TRUE(SkImageEncoder::EncodeFile(golden.c_str(), drawn, SkImageEncoder::kPNG_Type, 100));
    GTEST_SKIP() << "golden image rewritten";
  }
  EXPECT_TRUE(images_near(drawn, load_golden("tiled_map_golden.png"), 1));
}

TEST_F(TiledMapView, AnUpdateDirtiesTheChangedCellsOnTheWindowOnly) {
  ASSERT_NE(window, nullptr);
  window->update();
  ASSERT_FALSE(window->isDirty());
  // Cell (2, 1) is map pixels (32, 16)-(48, 32), on the view unscrolled.
  EXPECT_EQ(app.run(u"map.beginUpdate(); map.setAnimatedTile(wave, 3);"
                    u"= map.endUpdate(view, 0, 0, 48, 32) === map;"),
            "true");
  cairo_rectangle_int_t r = window->dirtyBounds();
  EXPECT_EQ(std::make_tuple(r.x, r.y, r.width, r.height), std::make_tuple(40, 24, 16, 16));
  window->update();
  EXPECT_EQ(app.run(u"map.endUpdate(view, 0, 0, 64, 40);"), "");
  EXPECT_FALSE(window->isDirty());
  // The other cell of the tile lies outside the view's bounds.
  EXPECT_EQ(app.run(u"map.setAnimatedTile(wave, 5); map.endUpdate(view, 64, 48, 16, 16);"), "");
  EXPECT_FALSE(window->isDirty());
}

// Every argument of the members differs from the others, so each lands
// where it belongs: a block of 2 columns by 3 rows, one cell set, and the
// cell sizes of the constructor and of a new tile set seen in the window
// region an update of cell (5, 2) invalidates.
TEST_F(TiledMapView, MembersTakeTheirArgumentsInOrder) {
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(app.run(u"var m = new g2TiledMap(6, 5, Bitmap.fromFile(tileSet), 8, 4);"
                    u"m.fillCells(1, 0, 2, 3, 4); m.setCell(5, 2, 9); var r;"
                    u"function grid() { var rows = [];"
                    u"  for (var r = 0; r < m.rows; r++) { var line = [];"
                    u"    for (var c = 0; c < m.columns; c++) line.push(m.getCell(c, r));"
                    u"    rows.push(line.join(\"\")); }"
                    u"  return rows.join(\" \"); }"
                    u"= grid();"),
            "044000 044000 044009 000000 000000");

  // The first update's viewport is the changed cell alone, its x and y
  // apart, so a y taken from another argument misses the cell.
  auto invalidated_by_a_change = [&](const std::u16string& viewport) {
    window->update();
    EXPECT_EQ(app.run(u"r = m.createAnimatedTile(1); m.setCell(5, 2, r);"
                      u"m.beginUpdate(); m.setAnimatedTile(r, 2); m.endUpdate(view, " + viewport + u");"),
              "");
    cairo_rectangle_int_t d = window->dirtyBounds();
    return std::make_tuple(d.x, d.y, d.width, d.height);
  };
  // Cells of 8 x 4: cell (5, 2) is map pixels (40, 8)-(48, 12).
  EXPECT_EQ(invalidated_by_a_change(u"40, 8, 8, 4"), std::make_tuple(48, 16, 8, 4));
  // Cells of 4 x 8: (20, 16)-(24, 24).
  EXPECT_EQ(app.run(u"m.setStaticTileSet(Bitmap.fromFile(tileSet), 4, 8);"), "");
  EXPECT_EQ(invalidated_by_a_change(u"0, 16, 64, 40"), std::make_tuple(28, 24, 4, 8));
}

// doDraw's viewport picks the rows it draws: one starting at row 2 leaves
// the view's part above it as the view is without the map (each drawing
// clears the view first, since a view keeps what it drew before).
TEST_F(TiledMapView, DoDrawDrawsTheRowsFromTheViewportsTop) {
  ASSERT_NE(window, nullptr);
  auto drawn_with = [&](const std::u16string& draw) {
    EXPECT_EQ(app.run(u"view.onDraw = function(v, canvas) { canvas.clear(0xFF000000); " + draw + u" };"
                      u"view.invalidate();"), "");
    window->update();
    return view_pixels();
  };
  SkBitmap none = drawn_with(u"");
  SkBitmap whole = drawn_with(u"map.doDraw(canvas, 0, 0, 64, 40);");
  SkBitmap lower = drawn_with(u"map.doDraw(canvas, 0, 32, 64, 40);");
  auto rows = [](const SkBitmap& b, int top, int bottom) {
    return make_bitmap(64, bottom - top, [&](int x, int y) { return *b.getAddr32(x, top + y); });
  };
  ASSERT_FALSE(images_near(rows(whole, 0, 32), rows(none, 0, 32), 0));
  EXPECT_TRUE(images_near(rows(lower, 0, 32), rows(none, 0, 32), 0));
  EXPECT_TRUE(images_near(rows(lower, 32, 40), rows(whole, 32, 40), 0));
}

TEST_F(TiledMapView, BeginUpdateForgetsTheChangesBeforeIt) {
  ASSERT_NE(window, nullptr);
  window->update();
  EXPECT_EQ(app.run(u"map.setAnimatedTile(wave, 3); map.beginUpdate(); map.endUpdate(view, 0, 0, 64, 40);"), "");
  EXPECT_FALSE(window->isDirty());
}

// Each position, reference and cell size one step outside is refused, and
// the refusals change nothing.
TEST_F(TiledMapView, CellsAndAnimatedTilesOutsideTheMapAreRefused) {
  const std::pair<std::u16string, const char*> refused[] = {
      {u"map.setCell(5, 0, 1);", "Cell out of range"},
      {u"map.setCell(0, 4, 1);", "Cell out of range"},
      {u"map.getCell(5, 0);", "Cell out of range"},
      {u"map.getCell(0, -1);", "Cell out of range"},
      {u"map.getAnimatedTile(-2);", "Animated tile out of range"},
      {u"map.setAnimatedTile(-2, 1);", "Animated tile out of range"},
      {u"map.getAnimatedTile(0);", "Animated tile out of range"},
      {u"new g2TiledMap(2, 2, Bitmap.fromFile(tileSet), 0, 16);", "Cell size out of range"},
      {u"map.setStaticTileSet(Bitmap.fromFile(tileSet), 16, 0);", "Cell size out of range"},
  };
  for (const auto& [code, message] : refused)
    EXPECT_EQ(app.errors(code), message) << std::string(code.begin(), code.end());
  EXPECT_EQ(app.run(u"= map.getCell(0, 1) + \" \" + map.getCell(4, 3) + \" \" + map.getAnimatedTile(wave);"), "5 -1 6");
}

TEST_F(TiledMapView, EndUpdateTakesViewsOnly) {
  EXPECT_EQ(app.errors(u"map.endUpdate(map, 0, 0, 64, 40);"), "Instance of View expected");
  EXPECT_EQ(app.errors(u"map.endUpdate(new Quorvin.StackLayout(), 0, 0, 64, 40);"), "Instance of View expected");
  EXPECT_EQ(app.errors(u"map.endUpdate(view, 0, 0, 64);"), "parameter 4, expecting integer");
}

TEST_F(TiledMapView, MembersRefuseObjectsOfOtherClasses) {
  for (const char16_t* member : {u"doDraw", u"setStaticTileSet", u"fillCells", u"setCell", u"getCell",
                                 u"createAnimatedTile", u"getAnimatedTile", u"setAnimatedTile", u"beginUpdate",
                                 u"endUpdate"}) {
    for (const char16_t* receiver : {u"view", u"new Quorvin.StackLayout()", u"new Paint()", u"{x: 1}", u"g2TiledMap"}) {
      std::u16string call = std::u16string(u"g2TiledMap.") + member + u".call(" + receiver + u", 0, 0, 1, 1, 1);";
      EXPECT_EQ(app.errors(call), "Object already destroyed") << std::string(call.begin(), call.end());
    }
  }
  // The properties refuse the class value (no map), while a script class's
  // instance whose constructor never reached the map's holds no layer.
  EXPECT_EQ(app.errors(u"g2TiledMap.columns;"), "Object already destroyed");
  EXPECT_EQ(app.errors(u"g2TiledMap.rows;"), "Object already destroyed");
  EXPECT_EQ(app.run(u"class Unbuilt : g2TiledMap { function this() { } } var u = new Unbuilt();"
                    u"= map.columns + \" \" + u.columns + \" \" + u.rows;"),
            "5 undefined undefined");
}

TEST(TiledMapWithoutViews, EndUpdateRefusesEveryValue) {
  script_app app("game2d");
  ASSERT_NE(app.vm, nullptr);
  std::u16string tiles(kTiles.begin(), kTiles.end());
  app.run(u"var map = new g2TiledMap(2, 2, Bitmap.fromFile(\"" + tiles + u"\"), 16, 16);"
          u"var ref = map.createAnimatedTile(1); map.setCell(0, 0, ref); map.setAnimatedTile(ref, 2);");
  EXPECT_EQ(app.errors(u"map.endUpdate(map, 0, 0, 32, 32);"), "Instance of View expected");
  EXPECT_EQ(app.errors(u"map.endUpdate(null, 0, 0, 32, 32);"), "Instance of View expected");
  EXPECT_EQ(app.run(u"= map.getAnimatedTile(ref);"), "2");
}

}  // namespace
