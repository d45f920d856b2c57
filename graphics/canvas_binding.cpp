// The script class Canvas over the SkCanvas a view hands to a draw handler.
// Coordinates and sizes are integers, angles and factors floats. A canvas
// that is gone, or whose event is over (see canvas_event.h), is refused
// with "Object already destroyed" before any argument is read; then each
// method reads its typed arguments in order, and tests its object and
// symbol arguments in the order of its messages; the first failure ends the
// method with nothing drawn, except that clipRect clips even after an
// unknown operation.
#include <string>
#include <vector>

#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "graphics/canvas_event.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/host_fonts.h"
#include "graphics/native_object.h"
#include "graphics/nine_patch.h"
#include "graphics/paint_names.h"
#include "graphics/sk_canvas.h"
#include "graphics/sk_wrapped_text.h"

namespace graphics_binding {
namespace {
// The pointer may belong to a canvas already destroyed. canvasForScripts uses it as a lookup key
// and never reads through it, so asking is fine even then.
bool drawable(void* native) { return canvasForScripts(native) != nullptr; }
}  // namespace
// The alive test ties this key to the canvas table: a Canvas object can hold a non-null pointer
// and still be refused, because its event has ended.
constinit const nolvek::kit::class_key canvas_key{.refused = nolvek::kit::message::object_destroyed,
                                                  .alive = drawable};
}  // namespace graphics_binding

namespace {

using namespace graphics_binding;
namespace kit = nolvek::kit;
namespace names = paint_names;

// The paint argument at script position i.
const SkPaint& paint_at(kit::call& c, uint32_t i, const char16_t* message) {
  // Callers get a reference and need no null test, since a value that is no Paint ends the method
  // here with the given message.
  return kit::argument<SkPaint>(c.value(i), paint_key, message);
}

// The four integers are edges, not a position and a size: 10, 20, 110, 70 gives a rectangle 100
// wide and 50 high.
SkRect rect_of(const int v[4]) {
  return SkRect::MakeLTRB(SkScalar(v[0]), SkScalar(v[1]), SkScalar(v[2]), SkScalar(v[3]));
}

// ---- state ----

nolvek_value clear(kit::call& c, SkCanvas& canvas) {
  // The script's integer is signed, so the cast keeps its bits: -16777216 becomes 0xFF000000.
  canvas.drawColor(SkColor(uint32_t(nolvek::value_to_int(c.value(0), 0))));
  // Returning the object itself lets scripts chain calls, and the other methods here do the same.
  return c.self();
}

nolvek_value clip_rect(kit::call& c, SkCanvas& canvas) {
  int v[4];
  for (uint32_t i = 0; i < 4; ++i) v[i] = c.integer(i);
  // Intersect stays in force when the operation is left out, is no symbol, or has an unknown name.
  int chosen = SkRegion::kIntersect_Op;
  // An operation that is no symbol is ignored; an unknown name still clips.
  int found = c.has(4) ? kit::find_choice(c.value(4), names::kClipOps) : -2;
  // find_choice gives a position in kClipOps, not an operation, so kClipOpValues must list its
  // values in the same order.
  if (found >= 0) chosen = names::kClipOpValues[found];
  canvas.clipRect(rect_of(v), SkRegion::Op(chosen));
  // The refusal comes after clipRect on purpose of order: an unknown name has already clipped by
  // intersection when the error is raised, and moving this test up would change what later drawing
  // shows.
  if (found == -1) kit::refuse(names::kUnknownOperation);
  return c.self();
}

nolvek_value save(kit::call& c, SkCanvas& canvas) {
  // Without an argument both the matrix and the clip are saved. A given symbol is looked up before
  // canvas.save runs, so a refused name leaves the save stack as it was.
  unsigned flags = SkCanvas::kMatrixClip_SaveFlag;
  if (c.has(0))
    flags = names::kSaveFlagValues[kit::choice(c.value(0), names::kSaveFlags, kit::message::symbol_expected,
                                               names::kUnknownSaveFlags)];
  canvas.save(flags);
  return c.self();
}

nolvek_value restore(kit::call& c, SkCanvas& canvas) {
  canvas.restore();
  return c.self();
}

nolvek_value concat(kit::call& c, SkCanvas& canvas) {
  // The matrix is checked while the argument is evaluated, so a wrong object leaves the canvas's
  // current matrix unchanged.
  canvas.concat(kit::argument<SkMatrix>(c.value(0), matrix_key, graphics_names::kInstanceOfMatrixRequired));
  return c.self();
}

// One body serves translate, scale and skew; the member function is a template argument, so each
// method table row gets its own instance.
template <void (SkCanvas::*Op)(SkScalar, SkScalar)>
nolvek_value two_floats(kit::call& c, SkCanvas& canvas) {
  // Two declarators fix the reading order. Reading both inside the call's argument list would
  // leave it to the compiler which bad argument is reported first.
  auto a = SkScalar(c.number(0)), b = SkScalar(c.number(1));
  (canvas.*Op)(a, b);
  return c.self();
}

nolvek_value rotate(kit::call& c, SkCanvas& canvas) {
  canvas.rotate(SkScalar(c.number(0)));
  return c.self();
}

// ---- text ----

nolvek_value draw_text(kit::call& c, SkCanvas& canvas) {
  tool::wstring text = c.text(0);
  int x = c.integer(1), y = c.integer(2);
  const SkPaint& paint = paint_at(c, 3, names::kPaintRequiredBang);
  useHostFonts();
  // drawText takes a length in bytes, not in characters: "é" is one UTF-16 unit but two bytes
  // here. The string is a named local so that its bytes outlive the call.
  std::string bytes = tool::utf8_of(text);
  canvas.drawText(bytes.data(), bytes.size(), SkScalar(x), SkScalar(y), paint);
  return c.self();
}

nolvek_value draw_text_box(kit::call& c, SkCanvas& canvas) {
  tool::wstring text = c.text(0);
  int v[4];
  // The text holds position 0, so the box's integers sit at 1 to 4, the paint at 5 and the
  // optional alignment at 6.
  for (uint32_t i = 0; i < 4; ++i) v[i] = c.integer(i + 1);
  const SkPaint& paint = paint_at(c, 5, names::kPaintExpected);
  int vertical = SkWrappedText::kStart_Align;
  if (c.has(6))
    vertical = kit::choice(c.value(6), names::kBoxAligns, kit::message::symbol_expected, names::kUnknownAlignment);
  useHostFonts();
  SkWrappedText box;
  box.setBox(SkScalar(v[0]), SkScalar(v[1]), SkScalar(v[2]), SkScalar(v[3]));
  box.setMode(SkWrappedText::kLineBreak_Mode);
  // The position in kBoxAligns is cast straight to the enum, with no value table between as
  // clipRect has, so the names must stay in the enum's order.
  box.setVerticalAlign(SkWrappedText::VerticalAlign(vertical));
  std::string bytes = tool::utf8_of(text);
  box.drawText(&canvas, bytes.data(), bytes.size(), paint);
  return c.self();
}

// ---- shapes ----

using shape_op = void (*)(SkCanvas&, const int*, const SkPaint&);

// N integers then a paint, refused with Message.
template <int N, shape_op Draw, const char16_t* Message>
nolvek_value shape(kit::call& c, SkCanvas& canvas) {
  // N must be the number of integers Draw reads: circle reads v[0] to v[2] and needs 3, round_rect
  // reads up to v[5] and needs 6. A smaller N would let Draw read past the array.
  int v[N];
  for (uint32_t i = 0; i < N; ++i) v[i] = c.integer(i);
  // The paint follows the integers, at position N. It is tested before Draw is entered, so a
  // refusal draws nothing.
  Draw(canvas, v, paint_at(c, N, Message));
  return c.self();
}

void line(SkCanvas& c, const int* v, const SkPaint& p) {
  c.drawLine(SkScalar(v[0]), SkScalar(v[1]), SkScalar(v[2]), SkScalar(v[3]), p);
}
void rect(SkCanvas& c, const int* v, const SkPaint& p) { c.drawRect(rect_of(v), p); }
void round_rect(SkCanvas& c, const int* v, const SkPaint& p) {
  // The first four integers are the edges and the last two the corner radii, x then y.
  c.drawRoundRect(rect_of(v), SkScalar(v[4]), SkScalar(v[5]), p);
}
void circle(SkCanvas& c, const int* v, const SkPaint& p) {
  c.drawCircle(SkScalar(v[0]), SkScalar(v[1]), SkScalar(v[2]), p);
}
void oval(SkCanvas& c, const int* v, const SkPaint& p) { c.drawOval(rect_of(v), p); }

nolvek_value draw_path(kit::call& c, SkCanvas& canvas) {
  const SkPath& path = kit::argument<SkPath>(c.value(0), path_key, names::kPathRequiredBang);
  canvas.drawPath(path, paint_at(c, 1, names::kPaintRequiredBang));
  return c.self();
}

nolvek_value draw_points(kit::call& c, SkCanvas& canvas) {
  nolvek_vm* vm = c.vm();
  // As with the save flags, this is a position that has to be mapped through a table of values in
  // the same order, which happens at the draw call.
  int m = kit::choice(c.value(0), names::kPointModes, names::kSymbolRequired, names::kInvalidMode);
  nolvek_value points = c.value(1);
  if (!nolvek::value_is_array(points)) kit::refuse(names::kArrayRequired);
  // The length is asked only once the value is known to be an array. An empty one is refused, not
  // drawn as nothing.
  uint32_t n = nolvek::array_length(vm, points);
  if (n == 0) kit::refuse(names::kInvalidArray);
  const SkPaint& paint = paint_at(c, 2, names::kPaintRequiredBang);
  // Points are collected first and drawn in one call at the end, so a bad fifth element means that
  // the four before it are not drawn either.
  std::vector<SkPoint> pts;
  pts.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    nolvek_value e = nolvek::fetch_elem(vm, points, i);
    // An element that is no object gives 0 for both coordinates, and the test below refuses it
    // along with a missing or non-integer x or y.
    nolvek_value x = nolvek::value_is_object(e) ? nolvek::fetch_prop_by_name(vm, e, "x") : 0;
    nolvek_value y = nolvek::value_is_object(e) ? nolvek::fetch_prop_by_name(vm, e, "y") : 0;
    if (!x || !y || !nolvek::value_is_int(x) || !nolvek::value_is_int(y)) kit::refuse(names::kIntegerRequired);
    pts.push_back(SkPoint::Make(SkScalar(nolvek::value_to_int(x, 0)), SkScalar(nolvek::value_to_int(y, 0))));
  }
  canvas.drawPoints(SkCanvas::PointMode(names::kPointModeValues[m]), pts.size(), pts.data(), paint);
  return c.self();
}

// ---- bitmaps ----

using bitmap_op = void (*)(SkCanvas&, const SkBitmap&, const SkMatrix*, const int*, const SkPaint*);

// bitmap, [matrix], N integers, [paint]: the bitmap, the matrix and the
// paint are tested in that order, with the method's messages; a paint left
// out is none, a paint given (null too) must be a Paint.
template <bool WithMatrix, int N, bitmap_op Draw, const char16_t* BitmapMessage, const char16_t* PaintMessage>
nolvek_value bitmap_draw(kit::call& c, SkCanvas& canvas) {
  // These are script positions. drawBitmapRect has no matrix and N = 8, so its integers are at 1
  // to 8 and its paint at 9; drawBitmapMatrix has N = 0, so its matrix is at 1 and its paint at 2.
  constexpr uint32_t first = WithMatrix ? 2 : 1, last = first + N;
  // C++ has no arrays of length zero, so the matrix form, which takes no integers, still gets one
  // unused slot.
  int v[N > 0 ? N : 1] = {};
  // Integers are read before the bitmap is tested, though the bitmap comes first in the script's
  // call; a call wrong in both reports the integer.
  for (uint32_t i = 0; i < N; ++i) v[i] = c.integer(first + i);
  const SkBitmap& bitmap = kit::argument<SkBitmap>(c.value(0), bitmap_key, BitmapMessage);
  const SkMatrix* m = nullptr;
  if constexpr (WithMatrix) m = &kit::argument<SkMatrix>(c.value(1), matrix_key, graphics_names::kInstanceOfMatrixRequired);
  const SkPaint* paint = c.has(last) ? &paint_at(c, last, PaintMessage) : nullptr;
  Draw(canvas, bitmap, m, v, paint);
  return c.self();
}

void at_point(SkCanvas& c, const SkBitmap& b, const SkMatrix*, const int* v, const SkPaint* p) {
  c.drawBitmap(b, SkScalar(v[0]), SkScalar(v[1]), p);
}
void by_matrix(SkCanvas& c, const SkBitmap& b, const SkMatrix* m, const int*, const SkPaint* p) {
  // The matrix is dereferenced unchecked, so this function may be paired only with WithMatrix =
  // true; otherwise m is null.
  c.drawBitmapMatrix(b, *m, p);
}
void rect_to_rect(SkCanvas& c, const SkBitmap& b, const SkMatrix*, const int* v, const SkPaint* p) {
  // The first four integers are the source edges in the bitmap, the last four the target edges on
  // the canvas: 0, 0, 16, 16, 100, 100, 132, 132 draws a 16-pixel square at twice its size.
  SkIRect src = SkIRect::MakeLTRB(v[0], v[1], v[2], v[3]);
  c.drawBitmapRect(b, &src, rect_of(v + 4), p);
}
void nine(SkCanvas& c, const SkBitmap& b, const SkMatrix*, const int* v, const SkPaint* p) {
  drawBitmapNine(&c, b, rect_of(v), p);
}

// The template arguments carry each method's argument count and messages, so a change to a drawing
// function's use of v has to be matched in its row here.
nolvek_method_def canvas_methods[] = {
    kit::method<canvas_key, clear>("clear"),
    kit::method<canvas_key, clip_rect>("clipRect"),
    kit::method<canvas_key, save>("save"),
    kit::method<canvas_key, restore>("restore"),
    kit::method<canvas_key, concat>("concat"),
    kit::method<canvas_key, two_floats<&SkCanvas::translate>>("translate"),
    kit::method<canvas_key, rotate>("rotate"),
    kit::method<canvas_key, two_floats<&SkCanvas::scale>>("scale"),
    kit::method<canvas_key, two_floats<&SkCanvas::skew>>("skew"),
    kit::method<canvas_key, draw_text>("drawText"),
    kit::method<canvas_key, draw_text_box>("drawTextBox"),
    kit::method<canvas_key, shape<4, line, names::kPaintRequired5th>>("drawLine"),
    kit::method<canvas_key, shape<4, rect, names::kPaintRequired5th>>("drawRect"),
    kit::method<canvas_key, shape<6, round_rect, names::kPaintRequired7th>>("drawRoundRect"),
    kit::method<canvas_key, shape<3, circle, names::kPaintRequired>>("drawCircle"),
    kit::method<canvas_key, shape<4, oval, names::kPaintRequired>>("drawOval"),
    kit::method<canvas_key, bitmap_draw<false, 2, at_point, names::kBitmapRequiredBang, names::kPaintRequiredBang>>(
        "drawBitmap"),
    kit::method<canvas_key, bitmap_draw<true, 0, by_matrix, names::kBitmapRequired, names::kPaintRequired>>(
        "drawBitmapMatrix"),
    kit::method<canvas_key, bitmap_draw<false, 8, rect_to_rect, names::kBitmapRequired, names::kPaintRequired>>(
        "drawBitmapRect"),
    kit::method<canvas_key, bitmap_draw<false, 4, nine, names::kBitmapRequiredBang, names::kPaintRequiredBang>>(
        "drawBitmapNine"),
    kit::method<canvas_key, draw_path>("drawPath"),
    kit::method<canvas_key, draw_points>("drawPoints"),
    kit::end_methods(),
};

}  // namespace

// No finalizer: the canvas belongs to whoever made it.
const nolvek_class_def canvas_class{.name = "Canvas", .methods = canvas_methods, .key = &canvas_key};
