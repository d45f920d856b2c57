// The script class View3D over Sk3DView: each object owns one camera view.
// Float arguments take integers too and reach the view as 32-bit floats;
// every method but getMatrix and dotWithNormal answers `this`, so calls
// chain. A restore without a matching save does nothing.
#include "graphics/canvas_event.h"
#include "graphics/graphics_module.h"
#include "graphics/native_object.h"
#include "graphics/sk_camera.h"
#include "graphics/sk_canvas.h"

namespace {

using namespace graphics_binding;

Sk3DView* view_of(nolvek_vm* vm, nolvek_value self) {
  return native_of<Sk3DView>(vm, self, GraphicsModule::view3d_slot);
}

nolvek_value construct(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  bool made;
  Sk3DView* v = constructed<Sk3DView>(vm, self, GraphicsModule::view3d_slot, &made);
  if (!v) return nolvek::make_undefined();
  if (!made) *v = Sk3DView();
  return self;
}

template <void (Sk3DView::*Op)()>
nolvek_value no_argument(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  Sk3DView* v = view_of(vm, self);
  if (!v) return nolvek::make_undefined();
  (v->*Op)();
  return self;
}

template <void (Sk3DView::*Op)(SkScalar)>
nolvek_value one_float(nolvek_vm* vm) {
  nolvek_value self = 0;
  double a = 0;
  nolvek::args(vm).read_value(self).skip().read_float(a);
  Sk3DView* v = view_of(vm, self);
  if (!v) return nolvek::make_undefined();
  (v->*Op)(SkScalar(a));
  return self;
}

nolvek_value translate(nolvek_vm* vm) {
  nolvek_value self = 0;
  double x = 0, y = 0, z = 0;
  nolvek::args(vm).read_value(self).skip().read_float(x).read_float(y).read_float(z);
  Sk3DView* v = view_of(vm, self);
  if (!v) return nolvek::make_undefined();
  v->translate(SkScalar(x), SkScalar(y), SkScalar(z));
  return self;
}

nolvek_value dot_with_normal(nolvek_vm* vm) {
  nolvek_value self = 0;
  double x = 0, y = 0, z = 0;
  nolvek::args(vm).read_value(self).skip().read_float(x).read_float(y).read_float(z);
  Sk3DView* v = view_of(vm, self);
  if (!v) return nolvek::make_undefined();
  return nolvek::make_float(double(v->dotWithNormal(SkScalar(x), SkScalar(y), SkScalar(z))));
}

nolvek_value get_matrix(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  Sk3DView* v = view_of(vm, self);
  if (!v) return nolvek::make_undefined();
  GraphicsModule* group = module_of(vm);
  if (!group) return nolvek::make_undefined();
  // The Matrix owns its copy: later changes to the view leave it alone.
  auto* m = new SkMatrix();
  v->getMatrix(m);
  nolvek_value object = group->newMatrix(m);
  if (!object || nolvek::native_data(object) != m) {
    delete m;
    return nolvek::make_undefined();
  }
  return object;
}

nolvek_value apply_to_canvas(nolvek_vm* vm) {
  nolvek_value self = 0, canvasObject = 0;
  nolvek::args(vm).read_value(self).skip().read_value(canvasObject);
  Sk3DView* v = view_of(vm, self);
  if (!v) return nolvek::make_undefined();
  GraphicsModule* group = module_of(vm);
  if (!group || !group->isCanvas(canvasObject)) return fail(vm, "Instance of Canvas required");
  SkCanvas* canvas = canvasForScripts(nolvek::native_data(canvasObject));
  if (!canvas) {
    fail_destroyed(vm);
    return nolvek::make_undefined();
  }
  SkMatrix m;
  v->getMatrix(&m);
  canvas->concat(m);
  return self;
}

nolvek_method_def view3d_methods[] = {
    nolvek::method("this", construct),
    nolvek::method("save", no_argument<&Sk3DView::save>),
    nolvek::method("restore", no_argument<&Sk3DView::restore>),
    nolvek::method("translate", guarded<translate>),
    nolvek::method("rotateX", guarded<one_float<&Sk3DView::rotateX>>),
    nolvek::method("rotateY", guarded<one_float<&Sk3DView::rotateY>>),
    nolvek::method("rotateZ", guarded<one_float<&Sk3DView::rotateZ>>),
    nolvek::method("getMatrix", get_matrix),
    nolvek::method("applyToCanvas", guarded<apply_to_canvas>),
    nolvek::method("dotWithNormal", guarded<dot_with_normal>),
    nolvek::end_methods(),
};

nolvek_prop_def view3d_properties[] = {
    nolvek::end_properties(),
};

}  // namespace

const nolvek_class_def view3d_class = {"View3D", view3d_methods, view3d_properties, nullptr,
                                       nullptr,  nullptr,        delete_finalizer<Sk3DView>,
                                       nullptr,  nullptr,        nullptr,
                                       0};
