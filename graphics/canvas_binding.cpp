// The script class Canvas over the SkCanvas a view hands to a draw handler.
// Coordinates and sizes are integers, angles and factors floats. Each
// method reads all its arguments first, then finds its canvas (refused with
// "Object already destroyed" when the canvas is gone or its event is over,
// see canvas_event.h), then tests the arguments in the order of its
// messages; the first failure ends the method with nothing drawn, except
// that clipRect clips even after an unknown operation.
#include <string>
#include <vector>

#include "graphics/canvas_event.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/host_fonts.h"
#include "graphics/native_object.h"
#include "graphics/nine_patch.h"
#include "graphics/paint_names.h"
#include "graphics/sk_canvas.h"
#include "graphics/sk_wrapped_text.h"

namespace {

using namespace graphics_binding;
namespace names = paint_names;

SkCanvas* canvas_of(nolvek_vm* vm, nolvek_value self) {
  void* native = native_object(vm, self, GraphicsModule::canvas_slot);
  if (!native) return nullptr;
  SkCanvas* canvas = canvasForScripts(native);
  if (!canvas) fail_destroyed(vm);
  return canvas;
}

// The paint argument, or null after raising message (or "Object already
// destroyed" for a Paint without its paint).
const SkPaint* paint_of(nolvek_vm* vm, nolvek_value v, const char* message) {
  return argument_of<SkPaint>(vm, v, GraphicsModule::paint_slot, message);
}

SkRect rect_of(const int v[4]) {
  return SkRect::MakeLTRB(SkScalar(v[0]), SkScalar(v[1]), SkScalar(v[2]), SkScalar(v[3]));
}

// An optional paint: none when the script gave no argument there; a given
// value, null included, must be a Paint. False after raising message.
bool optional_paint(nolvek_vm* vm, bool given, nolvek_value v, const char* message, const SkPaint** out) {
  *out = nullptr;
  if (!given) return true;
  *out = paint_of(vm, v, message);
  return *out != nullptr;
}

// ---- state ----

nolvek_value clear(nolvek_vm* vm) {
  nolvek_value self = 0, color = 0;
  nolvek::args(vm).read_value(self).skip().read_value(color);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  canvas->drawColor(SkColor(uint32_t(nolvek::value_to_int(color, 0))));
  return self;
}

nolvek_value clip_rect(nolvek_vm* vm) {
  nolvek_value self = 0, op = 0;
  int v[4] = {};
  nolvek::args in(vm);
  in.read_value(self).skip().read_int(v[0]).read_int(v[1]).read_int(v[2]).read_int(v[3]);
  bool given = in.count() > in.position();
  in.optional().read_value(op);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  int chosen = SkRegion::kIntersect_Op;
  bool unknown = false;
  if (given && nolvek::value_is_symbol(op)) {
    tool::string name = nolvek::value_symbol_name(op);
    int i = graphics_names::lookup(names::kClipOps, std::string_view(name.c_str(), size_t(name.length())));
    if (i >= 0)
      chosen = names::kClipOpValues[i];
    else
      unknown = true;
  }
  canvas->clipRect(rect_of(v), SkRegion::Op(chosen));
  return unknown ? fail(vm, names::kUnknownOperation) : self;
}

nolvek_value save(nolvek_vm* vm) {
  nolvek_value self = 0, flags = 0;
  nolvek::args in(vm);
  in.read_value(self).skip();
  bool given = in.count() > in.position();
  in.optional().read_value(flags);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  unsigned value = SkCanvas::kMatrixClip_SaveFlag;
  if (given) {
    int i = symbol_choice(vm, flags, names::kSaveFlags, names::kSymbolExpected, names::kUnknownSaveFlags);
    if (i < 0) return nolvek::make_undefined();
    value = names::kSaveFlagValues[i];
  }
  canvas->save(value);
  return self;
}

nolvek_value restore(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  canvas->restore();
  return self;
}

nolvek_value concat(nolvek_vm* vm) {
  nolvek_value self = 0, matrix = 0;
  nolvek::args(vm).read_value(self).skip().read_value(matrix);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  auto* m = argument_of<SkMatrix>(vm, matrix, GraphicsModule::matrix_slot, names::kMatrixRequired);
  if (!m) return nolvek::make_undefined();
  canvas->concat(*m);
  return self;
}

template <void (SkCanvas::*Op)(SkScalar, SkScalar)>
nolvek_value two_floats(nolvek_vm* vm) {
  nolvek_value self = 0;
  double a = 0, b = 0;
  nolvek::args(vm).read_value(self).skip().read_float(a).read_float(b);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  (canvas->*Op)(SkScalar(a), SkScalar(b));
  return self;
}

nolvek_value rotate(nolvek_vm* vm) {
  nolvek_value self = 0;
  double degrees = 0;
  nolvek::args(vm).read_value(self).skip().read_float(degrees);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  canvas->rotate(SkScalar(degrees));
  return self;
}

// ---- text ----

nolvek_value draw_text(nolvek_vm* vm) {
  nolvek_value self = 0, paint_value = 0;
  tool::wstring text;
  int x = 0, y = 0;
  nolvek::args(vm).read_value(self).skip().read_string(text).read_int(x).read_int(y).read_value(paint_value);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  const SkPaint* paint = paint_of(vm, paint_value, names::kPaintRequiredBang);
  if (!paint) return nolvek::make_undefined();
  useHostFonts();
  std::string bytes = utf8_of(text);
  canvas->drawText(bytes.data(), bytes.size(), SkScalar(x), SkScalar(y), *paint);
  return self;
}

nolvek_value draw_text_box(nolvek_vm* vm) {
  nolvek_value self = 0, paint_value = 0, align = 0;
  tool::wstring text;
  int v[4] = {};
  nolvek::args in(vm);
  in.read_value(self).skip().read_string(text).read_int(v[0]).read_int(v[1]).read_int(v[2]).read_int(v[3]);
  in.read_value(paint_value);
  bool given = in.count() > in.position();
  in.optional().read_value(align);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  const SkPaint* paint = paint_of(vm, paint_value, names::kPaintExpected);
  if (!paint) return nolvek::make_undefined();
  int vertical = SkWrappedText::kStart_Align;
  if (given) {
    vertical = symbol_choice(vm, align, names::kBoxAligns, names::kSymbolExpected, names::kUnknownAlignment);
    if (vertical < 0) return nolvek::make_undefined();
  }
  useHostFonts();
  SkWrappedText box;
  box.setBox(SkScalar(v[0]), SkScalar(v[1]), SkScalar(v[2]), SkScalar(v[3]));
  box.setMode(SkWrappedText::kLineBreak_Mode);
  box.setVerticalAlign(SkWrappedText::VerticalAlign(vertical));
  std::string bytes = utf8_of(text);
  box.drawText(canvas, bytes.data(), bytes.size(), *paint);
  return self;
}

// ---- shapes ----

using shape_op = void (*)(SkCanvas&, const int*, const SkPaint&);

// N integers then a paint, failing with Message.
template <int N, shape_op Draw, const char* const* Message>
nolvek_value shape(nolvek_vm* vm) {
  nolvek_value self = 0, paint_value = 0;
  int v[N] = {};
  nolvek::args in(vm);
  in.read_value(self).skip();
  for (int& x : v) in.read_int(x);
  in.read_value(paint_value);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  const SkPaint* paint = paint_of(vm, paint_value, *Message);
  if (!paint) return nolvek::make_undefined();
  Draw(*canvas, v, *paint);
  return self;
}

void line(SkCanvas& c, const int* v, const SkPaint& p) {
  c.drawLine(SkScalar(v[0]), SkScalar(v[1]), SkScalar(v[2]), SkScalar(v[3]), p);
}
void rect(SkCanvas& c, const int* v, const SkPaint& p) { c.drawRect(rect_of(v), p); }
void round_rect(SkCanvas& c, const int* v, const SkPaint& p) {
  c.drawRoundRect(rect_of(v), SkScalar(v[4]), SkScalar(v[5]), p);
}
void circle(SkCanvas& c, const int* v, const SkPaint& p) {
  c.drawCircle(SkScalar(v[0]), SkScalar(v[1]), SkScalar(v[2]), p);
}
void oval(SkCanvas& c, const int* v, const SkPaint& p) { c.drawOval(rect_of(v), p); }

constexpr const char* kFifth = names::kPaintRequired5th;
constexpr const char* kSeventh = names::kPaintRequired7th;
constexpr const char* kPlain = names::kPaintRequired;

nolvek_value draw_path(nolvek_vm* vm) {
  nolvek_value self = 0, path_value = 0, paint_value = 0;
  nolvek::args(vm).read_value(self).skip().read_value(path_value).read_value(paint_value);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  auto* path = argument_of<SkPath>(vm, path_value, GraphicsModule::path_slot, names::kPathRequiredBang);
  if (!path) return nolvek::make_undefined();
  const SkPaint* paint = paint_of(vm, paint_value, names::kPaintRequiredBang);
  if (!paint) return nolvek::make_undefined();
  canvas->drawPath(*path, *paint);
  return self;
}

nolvek_value draw_points(nolvek_vm* vm) {
  nolvek_value self = 0, mode = 0, points = 0, paint_value = 0;
  nolvek::args(vm).read_value(self).skip().read_value(mode).read_value(points).read_value(paint_value);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  int m = symbol_choice(vm, mode, names::kPointModes, names::kSymbolRequired, names::kInvalidMode);
  if (m < 0) return nolvek::make_undefined();
  if (!nolvek::value_is_array(points)) return fail(vm, names::kArrayRequired);
  uint32_t n = nolvek::array_length(vm, points);
  if (n == 0) return fail(vm, names::kInvalidArray);
  const SkPaint* paint = paint_of(vm, paint_value, names::kPaintRequiredBang);
  if (!paint) return nolvek::make_undefined();
  std::vector<SkPoint> pts;
  pts.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    nolvek_value e = nolvek::fetch_elem(vm, points, i);
    nolvek_value x = nolvek::value_is_object(e) ? nolvek::fetch_prop_by_name(vm, e, "x") : 0;
    nolvek_value y = nolvek::value_is_object(e) ? nolvek::fetch_prop_by_name(vm, e, "y") : 0;
    if (!x || !y || !nolvek::value_is_int(x) || !nolvek::value_is_int(y)) return fail(vm, names::kIntegerRequired);
    pts.push_back(SkPoint::Make(SkScalar(nolvek::value_to_int(x, 0)), SkScalar(nolvek::value_to_int(y, 0))));
  }
  canvas->drawPoints(SkCanvas::PointMode(names::kPointModeValues[m]), pts.size(), pts.data(), *paint);
  return self;
}

// ---- bitmaps ----

using bitmap_op = void (*)(SkCanvas&, const SkBitmap&, const SkMatrix*, const int*, const SkPaint*);

// bitmap, [matrix], N integers, [paint]: the bitmap, the matrix and the
// paint are tested in that order, with the method's messages.
template <bool WithMatrix, int N, bitmap_op Draw, const char* const* BitmapMessage, const char* const* PaintMessage>
nolvek_value bitmap_draw(nolvek_vm* vm) {
  nolvek_value self = 0, bitmap_value = 0, matrix_value = 0, paint_value = 0;
  int v[N > 0 ? N : 1] = {};
  nolvek::args in(vm);
  in.read_value(self).skip().read_value(bitmap_value);
  if constexpr (WithMatrix) in.read_value(matrix_value);
  for (int i = 0; i < N; ++i) in.read_int(v[i]);
  bool given = in.count() > in.position();
  in.optional().read_value(paint_value);
  SkCanvas* canvas = canvas_of(vm, self);
  if (!canvas) return nolvek::make_undefined();
  auto* bitmap = argument_of<SkBitmap>(vm, bitmap_value, GraphicsModule::bitmap_slot, *BitmapMessage);
  if (!bitmap) return nolvek::make_undefined();
  const SkMatrix* m = nullptr;
  if constexpr (WithMatrix) {
    m = argument_of<SkMatrix>(vm, matrix_value, GraphicsModule::matrix_slot, names::kMatrixRequired);
    if (!m) return nolvek::make_undefined();
  }
  const SkPaint* paint;
  if (!optional_paint(vm, given, paint_value, *PaintMessage, &paint)) return nolvek::make_undefined();
  Draw(*canvas, *bitmap, m, v, paint);
  return self;
}

void at_point(SkCanvas& c, const SkBitmap& b, const SkMatrix*, const int* v, const SkPaint* p) {
  c.drawBitmap(b, SkScalar(v[0]), SkScalar(v[1]), p);
}
void by_matrix(SkCanvas& c, const SkBitmap& b, const SkMatrix* m, const int*, const SkPaint* p) {
  c.drawBitmapMatrix(b, *m, p);
}
void rect_to_rect(SkCanvas& c, const SkBitmap& b, const SkMatrix*, const int* v, const SkPaint* p) {
  SkIRect src = SkIRect::MakeLTRB(v[0], v[1], v[2], v[3]);
  c.drawBitmapRect(b, &src, rect_of(v + 4), p);
}
void nine(SkCanvas& c, const SkBitmap& b, const SkMatrix*, const int* v, const SkPaint* p) {
  drawBitmapNine(&c, b, rect_of(v), p);
}

constexpr const char* kBitmapBang = names::kBitmapRequiredBang;
constexpr const char* kBitmapPlain = names::kBitmapRequired;
constexpr const char* kPaintBang = names::kPaintRequiredBang;

nolvek_method_def canvas_methods[] = {
    nolvek::method("clear", guarded<clear>),
    nolvek::method("clipRect", guarded<clip_rect>),
    nolvek::method("save", guarded<save>),
    nolvek::method("restore", restore),
    nolvek::method("concat", guarded<concat>),
    nolvek::method("translate", guarded<two_floats<&SkCanvas::translate>>),
    nolvek::method("rotate", guarded<rotate>),
    nolvek::method("scale", guarded<two_floats<&SkCanvas::scale>>),
    nolvek::method("skew", guarded<two_floats<&SkCanvas::skew>>),
    nolvek::method("drawText", guarded<draw_text>),
    nolvek::method("drawTextBox", guarded<draw_text_box>),
    nolvek::method("drawLine", guarded<shape<4, line, &kFifth>>),
    nolvek::method("drawRect", guarded<shape<4, rect, &kFifth>>),
    nolvek::method("drawRoundRect", guarded<shape<6, round_rect, &kSeventh>>),
    nolvek::method("drawCircle", guarded<shape<3, circle, &kPlain>>),
    nolvek::method("drawOval", guarded<shape<4, oval, &kPlain>>),
    nolvek::method("drawBitmap", guarded<bitmap_draw<false, 2, at_point, &kBitmapBang, &kPaintBang>>),
    nolvek::method("drawBitmapMatrix", guarded<bitmap_draw<true, 0, by_matrix, &kBitmapPlain, &kPlain>>),
    nolvek::method("drawBitmapRect", guarded<bitmap_draw<false, 8, rect_to_rect, &kBitmapPlain, &kPlain>>),
    nolvek::method("drawBitmapNine", guarded<bitmap_draw<false, 4, nine, &kBitmapBang, &kPaintBang>>),
    nolvek::method("drawPath", guarded<draw_path>),
    nolvek::method("drawPoints", guarded<draw_points>),
    nolvek::end_methods(),
};

}  // namespace

// No finalizer: the canvas belongs to whoever made it.
const nolvek_class_def canvas_class = {"Canvas", canvas_methods, nullptr, nullptr, nullptr, nullptr,
                                       nullptr,  nullptr,        nullptr, nullptr, 0};
