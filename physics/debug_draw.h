#pragma once
// b2DebugDrawOnSkia: Box2D's debug drawer over the 2D layer's canvas. World
// points become canvas points by the world's scale (pixels per world unit)
// and are flipped against the display's height, so world y grows upwards:
// (x, y) goes to (x * scale, height - y * scale), a radius r to r * scale.
// Box2D's colours (floats 0..1) become opaque 8-bit channels by dropping
// the fraction of c * 255.
//
// Shapes only are drawn unless the flags say more. Polygons are closed
// outlines, solid or not (the canvas strokes polygon points whatever the
// paint's style); circles are rings, solid circles discs without their
// axis; segments are lines; transforms and points are not drawn.
//
// The canvas and the scale are set for one drawing (draw_world) and cleared
// after it, so nothing draws through them between two drawings.
#include "physics/box2d_compat.h"

#include "graphics/sk_canvas.h"
#include "graphics/sk_paint.h"

class b2DebugDrawOnSkia : public b2Draw {
 public:
  b2DebugDrawOnSkia();

  // Draws the world onto the canvas with the world's scale and the
  // display's height. A null canvas draws nothing.
  void draw_world(b2World* world, SkCanvas* canvas, float scale, float displayHeight);

  void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) override;
  void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
  void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
  void DrawTransform(const b2Transform& xf) override;
  void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;

  // The paint colour for a Box2D colour.
  static SkColor color_of(const b2Color& color);

 private:
  SkPoint map(const b2Vec2& p) const;
  void outline(const b2Vec2* vertices, int32 count, SkPaint& paint, const b2Color& color);
  void circle(const b2Vec2& center, float radius, SkPaint& paint, const b2Color& color);

  SkPaint stroke_;
  SkPaint fill_;
  SkCanvas* canvas_ = nullptr;
  float scale_ = 0;
  float height_ = 0;
};

// The drawer every world's doDebugDraw uses.
b2DebugDrawOnSkia& physics_debug_draw();
