// Box2D's debug drawer over the 2D layer's canvas.
#include "physics/debug_draw.h"

#include <algorithm>
#include <vector>

b2DebugDrawOnSkia::b2DebugDrawOnSkia() {
  SetFlags(e_shapeBit);
  stroke_.setStyle(SkPaint::kStroke_Style);
  fill_.setStyle(SkPaint::kFill_Style);
}

b2DebugDrawOnSkia& physics_debug_draw() {
  // Built on the first call and then shared, so its canvas, scale and paints serve one drawing at
  // a time.
  static b2DebugDrawOnSkia drawer;
  return drawer;
}

void b2DebugDrawOnSkia::draw_world(b2World* world, SkCanvas* canvas, float scale, float displayHeight) {
  if (!canvas) return;
  canvas_ = canvas;
  scale_ = scale;
  height_ = displayHeight;
  // The world keeps this pointer after the call, so the drawer must outlive any later DebugDraw on
  // that world.
  world->SetDebugDraw(this);
  world->DebugDraw();
  canvas_ = nullptr;
}

SkColor b2DebugDrawOnSkia::color_of(const b2Color& color) {
  // Clamping comes first because converting a negative float to unsigned is undefined and a value
  // above 1 would overflow the channel: 1.2 gives 255, 0.5 gives 127.
  auto channel = [](float c) { return unsigned(std::clamp(c, 0.0f, 1.0f) * 255.0f); };
  return SkColorSetARGB(255, channel(color.r), channel(color.g), channel(color.b));
}

SkPoint b2DebugDrawOnSkia::map(const b2Vec2& p) const {
  // With scale 32 and height 480, the world point (2, 3) lands at (64, 384).
  return SkPoint::Make(p.x * scale_, height_ - p.y * scale_);
}

void b2DebugDrawOnSkia::outline(const b2Vec2* vertices, int32 count, SkPaint& paint, const b2Color& color) {
  // An empty list must stop here, since front() and back() below need at least one point.
  if (!canvas_ || count < 1) return;
  paint.setColor(color_of(color));
  std::vector<SkPoint> points(static_cast<size_t>(count));
  for (int32 i = 0; i < count; ++i) points[size_t(i)] = map(vertices[i]);
  canvas_->drawPoints(SkCanvas::kPolygon_PointMode, points.size(), points.data(), paint);
  // The polygon point mode joins neighbours only: four points give the edges 0-1, 1-2 and 2-3, and
  // this line adds the closing edge between 0 and 3.
  canvas_->drawLine(points.front().fX, points.front().fY, points.back().fX, points.back().fY, paint);
}

void b2DebugDrawOnSkia::circle(const b2Vec2& center, float radius, SkPaint& paint, const b2Color& color) {
  if (!canvas_) return;
  paint.setColor(color_of(color));
  SkPoint c = map(center);
  canvas_->drawCircle(c.fX, c.fY, radius * scale_, paint);
}

void b2DebugDrawOnSkia::DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) {
  outline(vertices, count, stroke_, color);
}

void b2DebugDrawOnSkia::DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& color) {
  outline(vertices, count, fill_, color);
}

void b2DebugDrawOnSkia::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
  circle(center, radius, stroke_, color);
}

void b2DebugDrawOnSkia::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2&, const b2Color& color) {
  circle(center, radius, fill_, color);
}

void b2DebugDrawOnSkia::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
  if (!canvas_) return;
  stroke_.setColor(color_of(color));
  SkPoint a = map(p1), b = map(p2);
  canvas_->drawLine(a.fX, a.fY, b.fX, b.fY, stroke_);
}

// b2Draw declares this and DrawPoint pure virtual, so the empty bodies are needed for the class to
// be instantiated.
void b2DebugDrawOnSkia::DrawTransform(const b2Transform&) {}

void b2DebugDrawOnSkia::DrawPoint(const b2Vec2&, float, const b2Color&) {}
