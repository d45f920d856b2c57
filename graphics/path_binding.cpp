// The script class Path over SkPath: each object owns one heap path and is
// counted in "Path.instances". Segment coordinates are integers, with an
// optional last flag choosing the relative form; bounds come back as four
// results, left, top, right, bottom.
#include <memory>

#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/native_object.h"
#include "graphics/path_ops.h"

namespace {

using namespace graphics_binding;

SkPath* path_of(nolvek_vm* vm, nolvek_value self) { return native_of<SkPath>(vm, self, GraphicsModule::path_slot); }

nolvek_value construct(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  bool made;
  SkPath* path = constructed<SkPath>(vm, self, GraphicsModule::path_slot, &made);
  if (!path) return nolvek::make_undefined();
  // Calling the constructor again empties the path the object has.
  if (made)
    path_instances.up();
  else
    path->reset();
  return self;
}

nolvek_value from_svg(nolvek_vm* vm) {
  nolvek::pinned cls;
  tool::wstring text;
  nolvek::args(vm).read_pinned(cls).skip().read_string(text);
  std::unique_ptr<SkPath> path = pathFromSVG(std::u16string_view(text.c_str(), size_t(text.length())));
  if (!path) return nolvek::make_undefined();
  nolvek_value object = new_object_of(vm, cls, path.get());
  if (!object) return nolvek::make_undefined();
  path.release();
  path_instances.up();
  return object;
}

// Methods without arguments.
template <void (SkPath::*Op)()>
nolvek_value no_arguments(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  SkPath* path = path_of(vm, self);
  if (!path) return nolvek::make_undefined();
  (path->*Op)();
  return self;
}

nolvek_value offset(nolvek_vm* vm) {
  nolvek_value self = 0;
  double dx = 0, dy = 0;
  nolvek::args(vm).read_value(self).skip().read_float(dx).read_float(dy);
  SkPath* path = path_of(vm, self);
  if (!path) return nolvek::make_undefined();
  path->offset(SkScalar(dx), SkScalar(dy));
  return self;
}

// N integer coordinates and the relative flag, then the absolute or the
// relative operation.
template <int N, auto Absolute, auto Relative>
nolvek_value segment(nolvek_vm* vm) {
  nolvek_value self = 0;
  int c[N] = {};
  bool relative = false;
  nolvek::args in(vm);
  in.read_value(self).skip();
  for (int& x : c) in.read_int(x);
  in.optional().read_bool(relative);
  SkPath* path = path_of(vm, self);
  if (!path) return nolvek::make_undefined();
  SkScalar f[N];
  for (int i = 0; i < N; ++i) f[i] = SkScalar(c[i]);
  auto apply = [&](auto op) {
    if constexpr (N == 2) (path->*op)(f[0], f[1]);
    if constexpr (N == 4) (path->*op)(f[0], f[1], f[2], f[3]);
    if constexpr (N == 6) (path->*op)(f[0], f[1], f[2], f[3], f[4], f[5]);
  };
  if (relative)
    apply(Relative);
  else
    apply(Absolute);
  return self;
}

using xy_op = void (SkPath::*)(SkScalar, SkScalar);
using quad_op = void (SkPath::*)(SkScalar, SkScalar, SkScalar, SkScalar);
using cubic_op = void (SkPath::*)(SkScalar, SkScalar, SkScalar, SkScalar, SkScalar, SkScalar);

// Five integers: the tangent arc; seven (six integers and a boolean): the
// arc of the oval in the rectangle.
nolvek_value arc_to(nolvek_vm* vm) {
  constexpr uint32_t tangent_form = 5, oval_form = 7;
  nolvek_value self = 0;
  int c[6] = {};
  bool force_move = false;
  nolvek::args in(vm);
  in.read_value(self).skip();
  for (int i = 0; i < 5; ++i) in.read_int(c[i]);
  uint32_t given = in.count() - 2;
  if (given == oval_form) in.read_int(c[5]).read_bool(force_move);
  if (given != tangent_form && given != oval_form) return fail(vm, graphics_names::kWrongNumberOfArgument);
  SkPath* path = path_of(vm, self);
  if (!path) return nolvek::make_undefined();
  if (given == tangent_form) {
    path->arcTo(SkScalar(c[0]), SkScalar(c[1]), SkScalar(c[2]), SkScalar(c[3]), SkScalar(c[4]));
  } else {
    SkRect oval = SkRect::MakeLTRB(SkScalar(c[0]), SkScalar(c[1]), SkScalar(c[2]), SkScalar(c[3]));
    path->arcTo(oval, SkScalar(c[4]), SkScalar(c[5]), force_move);
  }
  return self;
}

nolvek_value transform(nolvek_vm* vm) {
  nolvek_value self = 0, matrix = 0;
  nolvek::args(vm).read_value(self).skip().read_value(matrix);
  SkPath* path = path_of(vm, self);
  if (!path) return nolvek::make_undefined();
  SkMatrix* m =
      argument_of<SkMatrix>(vm, matrix, GraphicsModule::matrix_slot, graphics_names::kInstanceOfMatrixRequired);
  if (!m) return nolvek::make_undefined();
  path->transform(*m);
  return self;
}

// Several results reach the script's variables from the highest register
// down to the result itself: left in register 3, bottom returned.
template <class Maker, class T>
nolvek_value four_results(nolvek_vm* vm, const T (&v)[4], Maker make) {
  for (int i = 0; i < 3; ++i) nolvek::set_nth_retval(vm, 3 - i, make(v[i]));
  return make(v[3]);
}

nolvek_value get_bounds(nolvek_vm* vm) {
  SkPath* path = path_of(vm, nolvek::args(vm).get(0));
  if (!path) return nolvek::make_undefined();
  SkRect r = path->getBounds();
  const double v[4] = {r.fLeft, r.fTop, r.fRight, r.fBottom};
  return four_results(vm, v, nolvek::make_float);
}

nolvek_value bounds(nolvek_vm* vm, nolvek_value self) {
  SkPath* path = path_of(vm, self);
  if (!path) return nolvek::make_undefined();
  std::array<int32_t, 4> b = roundedPathBounds(*path);
  const int v[4] = {b[0], b[1], b[2], b[3]};
  return four_results(vm, v, nolvek::make_int);
}

nolvek_value fill_type(nolvek_vm* vm, nolvek_value self) {
  SkPath* path = path_of(vm, self);
  return path ? symbol_of(graphics_names::kFillTypes, path->getFillType()) : nolvek::make_undefined();
}

void set_fill_type(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkPath* path = path_of(vm, self);
  if (!path) return;
  int type = symbol_choice(vm, v, graphics_names::kFillTypes, graphics_names::kPathSymbolRequired,
                           graphics_names::kPathUnknownStyle);
  if (type >= 0) path->setFillType(SkPath::FillType(type));
}

nolvek_prop_def path_properties[] = {
    nolvek::property("bounds", bounds),
    nolvek::property("fillType", fill_type, set_fill_type),
    nolvek::end_properties(),
};

nolvek_method_def path_methods[] = {
    nolvek::method("this", construct),
    nolvek::method("fromSVG", guarded<from_svg>),
    nolvek::method("close", no_arguments<&SkPath::close>),
    nolvek::method("reset", no_arguments<&SkPath::reset>),
    nolvek::method("offset", guarded<offset>),
    nolvek::method("lineTo", guarded<segment<2, xy_op(&SkPath::lineTo), xy_op(&SkPath::rLineTo)>>),
    nolvek::method("moveTo", guarded<segment<2, xy_op(&SkPath::moveTo), xy_op(&SkPath::rMoveTo)>>),
    nolvek::method("quadTo", guarded<segment<4, quad_op(&SkPath::quadTo), quad_op(&SkPath::rQuadTo)>>),
    nolvek::method("cubicTo", guarded<segment<6, cubic_op(&SkPath::cubicTo), cubic_op(&SkPath::rCubicTo)>>),
    nolvek::method("arcTo", guarded<arc_to>),
    nolvek::method("transform", guarded<transform>),
    nolvek::method("getBounds", get_bounds),
    nolvek::end_methods(),
};

}  // namespace

const nolvek_class_def path_class = {"Path",  path_methods, path_properties, nullptr,
                                     nullptr, nullptr,      counted_delete_finalizer<SkPath, path_instances>,
                                     nullptr, nullptr,      nullptr,
                                     0};
