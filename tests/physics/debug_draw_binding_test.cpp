// b2World.doDebugDraw as scripts call it: the world drawn on a Canvas
// object with the world's scale of the moment, flipped against the display
// height, and the refusal of anything that is not a Canvas.
#include "../graphics/canvas_test_util.h"
#include "physics/physics_binding.h"
#include "physics_vm.h"

namespace {

SkPMColor awake_ball() { return SkPreMultiplyColor(SkColorSetARGB(255, 229, 178, 178)); }

struct DebugDrawBinding : ::testing::Test {
  qvtest::physics_vm vm;
  int height = physics_binding::display_height();
  SkBitmap bitmap = blank_bitmap(64, height);
  SkCanvas canvas{bitmap};

  DebugDrawBinding() {
    vm.set_global("canvas", vm.group->newCanvas(&canvas));
    EXPECT_EQ(vm.run(u"var w = new b2World(0, -10);"
                     u"var ball = w.createBody(new b2CircleShape(1), #dynamic, 1, 0.3, 0.2, 4, 4);"),
              "");
  }
};

TEST_F(DebugDrawBinding, DrawsWithTheScaleOfEachCall) {
  EXPECT_EQ(vm.run(u"w.scale = 8; = w.doDebugDraw(canvas) === w;"), "true");
  EXPECT_EQ(pixel(bitmap, 32, height - 32), awake_ball());  // the centre (4, 4) at scale 8
  EXPECT_EQ(pixel(bitmap, 32 + 6, height - 32), awake_ball());
  EXPECT_EQ(pixel(bitmap, 32 + 10, height - 32), 0xFFFFFFFFu);
  bitmap.eraseColor(0xFFFFFFFF);
  EXPECT_EQ(vm.run(u"w.scale = 4; w.doDebugDraw(canvas);"), "");
  EXPECT_EQ(pixel(bitmap, 16, height - 16), awake_ball());
  EXPECT_EQ(pixel(bitmap, 32 - 6, height - 32 + 6), 0xFFFFFFFFu);
}

TEST_F(DebugDrawBinding, RefusesAnythingButACanvas) {
  for (const char16_t* call : {u"w.doDebugDraw(new Paint());", u"w.doDebugDraw();", u"w.doDebugDraw(ball);"})
    EXPECT_EQ(vm.attempt(call), "Instance of Canvas expected") << testing::PrintToString(std::u16string(call));
  EXPECT_EQ(pixel(bitmap, 32, height - 32), 0xFFFFFFFFu);
}

TEST_F(DebugDrawBinding, ADestroyedBodyIsNoLongerDrawn) {
  EXPECT_EQ(vm.run(u"w.scale = 8; w.destroyBody(ball); w.doDebugDraw(canvas);"), "");
  EXPECT_EQ(pixel(bitmap, 32, height - 32), 0xFFFFFFFFu);
}

}  // namespace
