// The script class View3D over Sk3DView: each object owns one camera view.
// Float arguments take integers too and reach the view as 32-bit floats;
// every method but getMatrix and dotWithNormal answers `this`, so calls
// chain. A restore without a matching save does nothing.
#include "engine/binding_kit.h"
#include "graphics/graphics_module.h"
#include "graphics/native_object.h"
#include "graphics/sk_camera.h"
#include "graphics/sk_canvas.h"

namespace {

using namespace graphics_binding;
namespace kit = nolvek::kit;

constinit const kit::class_key view3d_key{.refused = kit::message::object_destroyed};

// A second call on the same object finds its view already there and resets it in place to the
// state of a new one.
nolvek_value construct(kit::call& c) {
  bool made;
  Sk3DView& v = constructed<Sk3DView>(c.self(), view3d_key.refused, &made);
  if (!made) v = Sk3DView();
  return c.self();
}

// The operation is a template argument, so each instance is a plain function that the method table
// can name without any stored state.
template <void (Sk3DView::*Op)()>
nolvek_value no_argument(kit::call& c, Sk3DView& v) {
  (v.*Op)();
  return c.self();
}

template <void (Sk3DView::*Op)(SkScalar)>
nolvek_value one_float(kit::call& c, Sk3DView& v) {
  (v.*Op)(SkScalar(c.number(0)));
  return c.self();
}

nolvek_value translate(kit::call& c, Sk3DView& v) {
  // Separate declarations read the arguments in the order x, y, z; written inside the call, their
  // order would be unspecified.
  auto x = SkScalar(c.number(0)), y = SkScalar(c.number(1)), z = SkScalar(c.number(2));
  v.translate(x, y, z);
  return c.self();
}

// Answers the number itself, widened to double, so a call chain ends here.
nolvek_value dot_with_normal(kit::call& c, Sk3DView& v) {
  auto x = SkScalar(c.number(0)), y = SkScalar(c.number(1)), z = SkScalar(c.number(2));
  return nolvek::make_float(double(v.dotWithNormal(x, y, z)));
}

nolvek_value get_matrix(kit::call& c, Sk3DView& v) {
  GraphicsModule* group = module_of(c.vm());
  // Tested before the matrix is allocated, so there is nothing to free on this path.
  if (!group) return nolvek::make_undefined();
  // The Matrix owns its copy: later changes to the view leave it alone.
  auto* m = new SkMatrix();
  v.getMatrix(m);
  nolvek_value object = group->newMatrix(m);
  // The script object has taken over the matrix only if its native data is this very pointer.
  // Otherwise it still belongs to this function and would leak; deleting it after a takeover would
  // leave the object with a dangling pointer.
  if (!object || nolvek::native_data(object) != m) {
    delete m;
    return nolvek::make_undefined();
  }
  return object;
}

nolvek_value apply_to_canvas(kit::call& c, Sk3DView& v) {
  SkCanvas& canvas = kit::argument<SkCanvas>(c.value(0), canvas_key, u"Instance of Canvas required");
  SkMatrix m;
  v.getMatrix(&m);
  // Multiplies into the canvas's current matrix instead of replacing it, so applying the view
  // twice transforms twice. A caller who wants the old matrix back has to save the canvas first.
  canvas.concat(m);
  return c.self();
}

nolvek_method_def view3d_methods[] = {
    kit::constructor<view3d_key, construct>("this"),
    kit::method<view3d_key, no_argument<&Sk3DView::save>>("save"),
    kit::method<view3d_key, no_argument<&Sk3DView::restore>>("restore"),
    kit::method<view3d_key, translate>("translate"),
    kit::method<view3d_key, one_float<&Sk3DView::rotateX>>("rotateX"),
    kit::method<view3d_key, one_float<&Sk3DView::rotateY>>("rotateY"),
    kit::method<view3d_key, one_float<&Sk3DView::rotateZ>>("rotateZ"),
    kit::method<view3d_key, get_matrix>("getMatrix"),
    kit::method<view3d_key, apply_to_canvas>("applyToCanvas"),
    kit::method<view3d_key, dot_with_normal>("dotWithNormal"),
    kit::end_methods(),
};

nolvek_prop_def view3d_properties[] = {
    kit::end_properties(),
};

}  // namespace

// The finalizer deletes the view that construct attached, so its type must stay the one used
// there.
const nolvek_class_def view3d_class{.name = "View3D",
                                    .methods = view3d_methods,
                                    .properties = view3d_properties,
                                    .finalizer = delete_finalizer<Sk3DView>,
                                    .key = &view3d_key};
