// The script class Path over SkPath: each object owns one heap path and is
// counted in "Path.instances". Segment coordinates are integers, with an
// optional last flag choosing the relative form; bounds come back as four
// results, left, top, right, bottom.
#include <memory>

#include "engine/binding_kit.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/native_object.h"
#include "graphics/path_ops.h"

namespace graphics_binding {
constinit const nolvek::kit::class_key path_key{.refused = nolvek::kit::message::object_destroyed,
                                                .not_class = graphics_names::kGraphicsClassRequiredText};
}  // namespace graphics_binding

namespace {

using namespace graphics_binding;
namespace kit = nolvek::kit;

// A second call keeps the same native path, so only a new one is counted; the finalizer counts
// down once for the object.
nolvek_value construct(kit::call& c) {
  bool made;
  SkPath& path = constructed<SkPath>(c.self(), path_key.refused, &made);
  // Calling the constructor again empties the path the object has.
  if (made)
    path_instances.up();
  else
    path.reset();
  return c.self();
}

// Text that does not parse answers undefined without an error, while a class that cannot hold a
// path answers undefined after new_object_of has raised one.
nolvek_value from_svg(kit::call& c) {
  tool::wstring text = c.text(0);
  std::unique_ptr<SkPath> path = pathFromSVG(std::u16string_view(text.c_str(), size_t(text.length())));
  if (!path) return nolvek::make_undefined();
  // The pointer is only lent here, so the unique_ptr still frees the path if no object takes it.
  nolvek_value object = new_object_of(c, path.get());
  if (!object) return nolvek::make_undefined();
  // From here the script object owns the path and its finalizer deletes it; keeping it in the
  // unique_ptr as well would free it twice.
  path.release();
  path_instances.up();
  return object;
}

// Methods without arguments.
template <void (SkPath::*Op)()>
nolvek_value no_arguments(kit::call& c, SkPath& path) {
  (path.*Op)();
  // Answering the receiver lets scripts chain calls, as the other drawing methods do.
  return c.self();
}

nolvek_value offset(kit::call& c, SkPath& path) {
  // Read as numbers, so fractions are kept, unlike the integer coordinates of the segments.
  auto dx = SkScalar(c.number(0)), dy = SkScalar(c.number(1));
  path.offset(dx, dy);
  return c.self();
}

// N integer coordinates and the relative flag, then the absolute or the
// relative operation.
template <int N, auto Absolute, auto Relative>
nolvek_value segment(kit::call& c, SkPath& path) {
  SkScalar f[N];
  for (int i = 0; i < N; ++i) f[i] = SkScalar(c.integer(uint32_t(i)));
  // The flag sits right after the coordinates, at index N, and counts as false when left out:
  // lineTo(10, 20) is absolute and lineTo(10, 20, true) is relative to the current point.
  bool relative = c.boolean(N, false);
  auto apply = [&](auto op) {
    // The constexpr tests keep only the call whose argument count fits op; the other two would not
    // compile for it.
    if constexpr (N == 2) (path.*op)(f[0], f[1]);
    if constexpr (N == 4) (path.*op)(f[0], f[1], f[2], f[3]);
    if constexpr (N == 6) (path.*op)(f[0], f[1], f[2], f[3], f[4], f[5]);
  };
  if (relative)
    apply(Relative);
  else
    apply(Absolute);
  return c.self();
}

using xy_op = void (SkPath::*)(SkScalar, SkScalar);
using quad_op = void (SkPath::*)(SkScalar, SkScalar, SkScalar, SkScalar);
using cubic_op = void (SkPath::*)(SkScalar, SkScalar, SkScalar, SkScalar, SkScalar, SkScalar);

// Five integers: the tangent arc; seven (six integers and a boolean): the
// arc of the oval in the rectangle.
nolvek_value arc_to(kit::call& c, SkPath& path) {
  constexpr uint32_t tangent_form = 5, oval_form = 7;
  int v[6] = {};
  bool force_move = false;
  // Both forms begin with five integers. They are read before the count is judged, so a refusal
  // over one of them comes before the wrong-number message.
  for (uint32_t i = 0; i < 5; ++i) v[i] = c.integer(i);
  uint32_t given = c.count();
  if (given == oval_form) {
    v[5] = c.integer(5);
    force_move = c.boolean(6);
  }
  // Checked before the path is touched, so a call with six arguments leaves it as it was.
  if (given != tangent_form && given != oval_form) kit::refuse(graphics_names::kWrongNumberOfArgument);
  if (given == tangent_form) {
    // The fifth value is the radius here, but the start angle in the oval form.
    path.arcTo(SkScalar(v[0]), SkScalar(v[1]), SkScalar(v[2]), SkScalar(v[3]), SkScalar(v[4]));
  } else {
    SkRect oval = SkRect::MakeLTRB(SkScalar(v[0]), SkScalar(v[1]), SkScalar(v[2]), SkScalar(v[3]));
    // Angles are in degrees, clockwise from the right-hand side: 0, 0, 100, 50 with start 0 and
    // sweep 90 runs from (100, 25) to (50, 50).
    path.arcTo(oval, SkScalar(v[4]), SkScalar(v[5]), force_move);
  }
  return c.self();
}

nolvek_value transform(kit::call& c, SkPath& path) {
  // The matrix is checked first, so a wrong argument leaves the path unchanged.
  path.transform(kit::argument<SkMatrix>(c.value(0), matrix_key, graphics_names::kInstanceOfMatrixRequired));
  return c.self();
}

// Several results reach the script's variables from the highest register
// down to the result itself: left in register 3, bottom returned.
template <class Maker, class T>
nolvek_value four_results(nolvek_vm* vm, const T (&v)[4], Maker make) {
  // The index runs against the registers: left goes to 3, top to 2 and right to 1.
  for (int i = 0; i < 3; ++i) nolvek::set_nth_retval(vm, 3 - i, make(v[i]));
  return make(v[3]);
}

// Gives the exact edges as floats, whereas the bounds property rounds them: a left edge of 1.6 is
// 1.6 here and 2 there.
nolvek_value get_bounds(kit::call& c, SkPath& path) {
  SkRect r = path.getBounds();
  const double v[4] = {r.fLeft, r.fTop, r.fRight, r.fBottom};
  return four_results(c.vm(), v, nolvek::make_float);
}

nolvek_value bounds(nolvek_vm* vm, SkPath& path) {
  std::array<int32_t, 4> b = roundedPathBounds(path);
  // Copied into a plain array because four_results deduces its element type from one.
  const int v[4] = {b[0], b[1], b[2], b[3]};
  return four_results(vm, v, nolvek::make_int);
}

nolvek_value fill_type(nolvek_vm*, SkPath& path) { return kit::symbol(graphics_names::kFillTypes, path.getFillType()); }

void set_fill_type(nolvek_vm*, SkPath& path, nolvek_value v) {
  // The position is cast straight to the enum, so kFillTypes has to follow the order of
  // SkPath::FillType.
  path.setFillType(SkPath::FillType(kit::choice(v, graphics_names::kFillTypes, kit::message::symbol_required,
                                                kit::message::unknown_style)));
}

nolvek_prop_def path_properties[] = {
    kit::property<path_key, bounds>("bounds"),
    kit::property<path_key, fill_type, set_fill_type>("fillType"),
    kit::end_properties(),
};

// The casts to xy_op, quad_op and cubic_op fix the signature, so an overloaded SkPath member
// resolves to the form with separate coordinates.
nolvek_method_def path_methods[] = {
    kit::constructor<path_key, construct>("this"),
    kit::class_method<path_key, from_svg>("fromSVG"),
    kit::method<path_key, no_arguments<&SkPath::close>>("close"),
    kit::method<path_key, no_arguments<&SkPath::reset>>("reset"),
    kit::method<path_key, offset>("offset"),
    kit::method<path_key, segment<2, xy_op(&SkPath::lineTo), xy_op(&SkPath::rLineTo)>>("lineTo"),
    kit::method<path_key, segment<2, xy_op(&SkPath::moveTo), xy_op(&SkPath::rMoveTo)>>("moveTo"),
    kit::method<path_key, segment<4, quad_op(&SkPath::quadTo), quad_op(&SkPath::rQuadTo)>>("quadTo"),
    kit::method<path_key, segment<6, cubic_op(&SkPath::cubicTo), cubic_op(&SkPath::rCubicTo)>>("cubicTo"),
    kit::method<path_key, arc_to>("arcTo"),
    kit::method<path_key, transform>("transform"),
    kit::method<path_key, get_bounds>("getBounds"),
    kit::end_methods(),
};

}  // namespace

// The finalizer deletes the path outright, so a path must never be shared between two objects.
const nolvek_class_def path_class{.name = "Path",
                                  .methods = path_methods,
                                  .properties = path_properties,
                                  .finalizer = counted_delete_finalizer<SkPath, path_instances>,
                                  .key = &path_key};
