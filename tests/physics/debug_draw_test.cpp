// Box2D's debug drawing onto the 2D layer's canvas: mapping, colours by body
// state, and a golden image of a small world.
#include "../graphics/canvas_test_util.h"
#include "../case_name.h"
#include "joint_test_world.h"
#include "physics/debug_draw.h"

namespace {

// Draws small Box2D worlds through the shared debug drawer onto an in-memory Skia canvas and reads
// single pixels back. Body-state colours are checked first on their own, as plain conversions. The
// fixture then fills a world, draws it at a given scale and compares pixels, and the last test
// compares a whole image. No drawing test steps its world, so bodies stay exactly where they were
// placed and the expected pixels follow from the mapping alone.
struct color_case {
  const char* source;
  b2Color color;
  SkColor expected;
};
void PrintTo(const color_case& c, std::ostream* os) { qvtest::print_source(c.source, os); }

struct Colors : ::testing::TestWithParam<color_case> {};

TEST_P(Colors, DropTheFractionAndAreOpaque) {
  EXPECT_EQ(b2DebugDrawOnSkia::color_of(GetParam().color), GetParam().expected);
}

// Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 127 and 0.7 * 255 = 178.5 gives 178. The
// last row shows clamping, -1 to 0 and 2 to 255.
INSTANTIATE_TEST_SUITE_P(
    BodyStates, Colors,
    ::testing::Values(color_case{"not active", {0.5f, 0.5f, 0.3f}, SkColorSetARGB(255, 127, 127, 76)},
                      color_case{"static", {0.5f, 0.9f, 0.5f}, SkColorSetARGB(255, 127, 229, 127)},
                      color_case{"kinematic", {0.5f, 0.5f, 0.9f}, SkColorSetARGB(255, 127, 127, 229)},
                      color_case{"asleep", {0.6f, 0.6f, 0.6f}, SkColorSetARGB(255, 153, 153, 153)},
                      color_case{"awake", {0.9f, 0.7f, 0.7f}, SkColorSetARGB(255, 229, 178, 178)},
                      color_case{"out of range", {-1.0f, 2.0f, 1.0f}, SkColorSetARGB(255, 0, 255, 255)}),
    qvtest::by_source{});

// At alpha 255 premultiplying leaves the channels unchanged and only packs them in the platform's
// pixel order.
SkPMColor opaque(unsigned r, unsigned g, unsigned b) { return SkPreMultiplyColor(SkColorSetARGB(255, r, g, b)); }

struct DebugDraw : joint_test_world {
  SkBitmap bitmap = blank_bitmap(64, 64);
  // Wraps the bitmap above, so it must be declared after it.
  SkCanvas canvas{bitmap};

  void draw(float scale, float height = 64, SkCanvas* on = nullptr) {
    physics_debug_draw().draw_world(world.get(), on ? on : &canvas, scale, height);
  }
};

TEST_F(DebugDraw, ABallIsADiscAtItsMappedCentre) {
  SkBitmap tall = blank_bitmap(100, 320);
  SkCanvas tall_canvas(tall);
  ball(b2_dynamicBody, {1, 2}, 0.5f);
  // World y points up and canvas y down: x = 1 * 48 = 48, y = 320 - 2 * 48 = 224, radius 0.5 * 48
  // = 24. The probes at 22 and 26 pixels fall on either side of that edge.
  draw(48, 320, &tall_canvas);
  const SkPMColor awake = opaque(229, 178, 178);
  EXPECT_EQ(pixel(tall, 48, 224), awake);
  EXPECT_EQ(pixel(tall, 48 + 22, 224), awake);
  EXPECT_EQ(pixel(tall, 48, 224 - 22), awake);
  EXPECT_EQ(pixel(tall, 48 + 26, 224), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(tall, 48, 224 + 26), 0xFFFFFFFFu);
}

TEST_F(DebugDraw, AStaticBoxIsAClosedOutline) {
  box(b2_staticBody, {4, 4}, 2);  // pixels 16..48 both ways at scale 8
  draw(8);
  const SkPMColor green = opaque(127, 229, 127);
  EXPECT_EQ(pixel(bitmap, 32, 16), green);  // top edge
  EXPECT_EQ(pixel(bitmap, 32, 48), green);  // bottom edge
  EXPECT_EQ(pixel(bitmap, 16, 32), green);  // the closing side
  EXPECT_EQ(pixel(bitmap, 48, 32), green);
  EXPECT_EQ(pixel(bitmap, 32, 32), 0xFFFFFFFFu);  // outline only
}

TEST_F(DebugDraw, ASleepingBallTurnsGrey) {
  b2Body* b = ball(b2_dynamicBody, {4, 4}, 1);
  b->SetAwake(false);
  draw(8);
  EXPECT_EQ(pixel(bitmap, 32, 32), opaque(153, 153, 153));
}

// With joints in the flags a revolute joint draws Box2D's ring around its
// anchor: a ring, not a disc.
TEST_F(DebugDraw, FlagsThatAddJointsDrawARevoluteJointsRing) {
  b2Body* hub = box(b2_staticBody, {4, 4}, 0.05f);
  b2Body* wheel = box(b2_dynamicBody, {4, 4}, 0.05f);
  ASSERT_TRUE(keep(create_revolute_joint(world.get(), hub, wheel, {4, 4}, {}, false)));
  physics_debug_draw().SetFlags(b2Draw::e_jointBit);
  draw(8);  // the ring: centre (32, 32), radius 0.5 * 8
  // The drawer is shared and keeps its flags, so later tests need shapes switched back on.
  physics_debug_draw().SetFlags(b2Draw::e_shapeBit);
  EXPECT_NE(pixel(bitmap, 36, 32), 0xFFFFFFFFu);
  EXPECT_NE(pixel(bitmap, 32, 28), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(bitmap, 30, 34), 0xFFFFFFFFu);  // inside the ring, off the spoke
}

TEST_F(DebugDraw, TheScaleOfEachDrawingCounts) {
  ball(b2_dynamicBody, {2, 6}, 0.5f);
  draw(8);  // centre (16, 16), radius 4
  EXPECT_EQ(pixel(bitmap, 16 + 6, 16), 0xFFFFFFFFu);
  draw(4);  // then (8, 40), radius 2: the first drawing stays
  EXPECT_EQ(pixel(bitmap, 8, 40), opaque(229, 178, 178));
  bitmap.eraseColor(0xFFFFFFFF);
  // y = 64 - 6 * 16 = -32 with radius 8, so a scale left over from an earlier drawing would show
  // up on the canvas.
  draw(16);  // centre (32, -32): off the canvas
  EXPECT_EQ(pixel(bitmap, 32, 0), 0xFFFFFFFFu);
}

TEST_F(DebugDraw, NoCanvasDrawsNothingAndLeavesNothingBehind) {
  ball(b2_dynamicBody, {4, 4}, 1);
  // A normal drawing comes first, so that there is a canvas the drawer could wrongly hold on to.
  draw(8);
  bitmap.eraseColor(0xFFFFFFFF);
  physics_debug_draw().draw_world(world.get(), nullptr, 8, 64);
  // Box2D drawing on its own after a debug drawing reaches no canvas.
  world->DebugDraw();
  EXPECT_EQ(pixel(bitmap, 32, 32), 0xFFFFFFFFu);
}

TEST_F(DebugDraw, EveryBodyStateMatchesTheGoldenImage) {
  b2BodyDef ground;
  ground.position = {4, 0.75f};
  b2PolygonShape floor;
  floor.SetAsBox(3.5f, 0.5f);
  world->CreateBody(&ground)->CreateFixture(&floor, 0);
  // One body for each state: awake, asleep, kinematic and disabled, besides the static floor; the
  // tilted triangle adds rotation.
  ball(b2_dynamicBody, {2, 4}, 1);
  box(b2_dynamicBody, {5.5f, 3.5f}, 0.75f)->SetAwake(false);
  ball(b2_kinematicBody, {6, 6.5f}, 0.5f);
  box(b2_dynamicBody, {2, 7}, 0.5f)->SetEnabled(false);
  b2BodyDef tilted;
  tilted.type = b2_dynamicBody;
  tilted.position = {4, 5.5f};
  tilted.angle = 0.5f;
  b2PolygonShape tri;
  b2Vec2 corners[] = {{-0.5f, -0.4f}, {0.6f, -0.4f}, {0, 0.6f}};
  tri.Set(corners, 3);
  world->CreateBody(&tilted)->CreateFixture(&tri, 1);
  draw(8);
  EXPECT_TRUE(matches_golden(bitmap, "debug_draw_bodies"));
}

}  // namespace
