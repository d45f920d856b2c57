// The script class Matrix over SkMatrix: each object owns one heap matrix.
// Float arguments take integers too and reach the matrix as 32-bit floats;
// the rotate, scale and skew families take the pivot form when the script
// gives more than the plain arguments, and then need both pivot
// coordinates.
#include <optional>

#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/matrix_ops.h"
#include "graphics/native_object.h"

namespace {

using namespace graphics_binding;

SkMatrix* matrix_of(nolvek_vm* vm, nolvek_value self) {
  return native_of<SkMatrix>(vm, self, GraphicsModule::matrix_slot);
}

nolvek_value construct(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  bool made;
  SkMatrix* m = constructed<SkMatrix>(vm, self, GraphicsModule::matrix_slot, &made);
  if (!m) return nolvek::make_undefined();
  // Calling the constructor again makes the identity of the matrix it has.
  m->reset();
  return self;
}

nolvek_value reset(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  SkMatrix* m = matrix_of(vm, self);
  if (!m) return nolvek::make_undefined();
  m->reset();
  return self;
}

// The operations of a family, each with its plain and pivot forms.
using plain_op = void (SkMatrix::*)(SkScalar, SkScalar);
using pivot_op = void (SkMatrix::*)(SkScalar, SkScalar, SkScalar, SkScalar);
using plain_rotate_op = void (SkMatrix::*)(SkScalar);
using pivot_rotate_op = void (SkMatrix::*)(SkScalar, SkScalar, SkScalar);

// (dx, dy): the translations, which have no pivot form.
template <plain_op Plain>
nolvek_value two_floats(nolvek_vm* vm) {
  nolvek_value self = 0;
  double a = 0, b = 0;
  nolvek::args(vm).read_value(self).skip().read_float(a).read_float(b);
  SkMatrix* m = matrix_of(vm, self);
  if (!m) return nolvek::make_undefined();
  (m->*Plain)(SkScalar(a), SkScalar(b));
  return self;
}

// (sx, sy [, px, py]) for scale and skew.
template <plain_op Plain, pivot_op Pivot>
nolvek_value two_floats_about(nolvek_vm* vm) {
  nolvek_value self = 0;
  double a = 0, b = 0, px = 0, py = 0;
  nolvek::args in(vm);
  in.read_value(self).skip().read_float(a).read_float(b);
  bool pivot = in.count() > in.position();
  if (pivot) in.read_float(px).read_float(py);
  SkMatrix* m = matrix_of(vm, self);
  if (!m) return nolvek::make_undefined();
  if (pivot)
    (m->*Pivot)(SkScalar(a), SkScalar(b), SkScalar(px), SkScalar(py));
  else
    (m->*Plain)(SkScalar(a), SkScalar(b));
  return self;
}

// degrees [, px, py]
template <plain_rotate_op Plain, pivot_rotate_op Pivot>
nolvek_value rotate(nolvek_vm* vm) {
  nolvek_value self = 0;
  double degrees = 0, px = 0, py = 0;
  nolvek::args in(vm);
  in.read_value(self).skip().read_float(degrees);
  bool pivot = in.count() > in.position();
  if (pivot) in.read_float(px).read_float(py);
  SkMatrix* m = matrix_of(vm, self);
  if (!m) return nolvek::make_undefined();
  if (pivot)
    (m->*Pivot)(SkScalar(degrees), SkScalar(px), SkScalar(py));
  else
    (m->*Plain)(SkScalar(degrees));
  return self;
}

nolvek_value set_rect_to_rect(nolvek_vm* vm) {
  nolvek_value self = 0, fit = 0;
  int v[8] = {};
  nolvek::args in(vm);
  in.read_value(self).skip();
  for (int& x : v) in.read_int(x);
  in.optional().read_value(fit);
  SkMatrix* m = matrix_of(vm, self);
  if (!m) return nolvek::make_undefined();
  std::optional<std::string_view> name;
  tool::string symbol;
  if (fit && nolvek::value_is_symbol(fit)) {
    symbol = nolvek::value_symbol_name(fit);
    name = std::string_view(symbol.c_str(), size_t(symbol.length()));
  }
  if (const char* refusal = matrixRectToRect(*m, v, name)) return fail(vm, refusal);
  return self;
}

template <int Element>
nolvek_value get_element(nolvek_vm* vm, nolvek_value self) {
  SkMatrix* m = matrix_of(vm, self);
  return m ? nolvek::make_float(double(m->get(Element))) : nolvek::make_undefined();
}

// Integers and floats are stored as 32-bit floats, anything else as 0.
template <int Element>
void set_element(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkMatrix* m = matrix_of(vm, self);
  if (!m) return;
  double d = nolvek::value_is_number(v) ? nolvek::value_to_float(v, 0) : 0;
  m->set(Element, SkScalar(d));
}

template <int Element>
constexpr nolvek_prop_def element_property(const char* name) {
  return nolvek::property(name, get_element<Element>, set_element<Element>);
}

static_assert(kMatrixProperties[0].element == SkMatrix::kMTransX && kMatrixProperties[5].element == SkMatrix::kMSkewY);
nolvek_prop_def matrix_properties[] = {
    element_property<SkMatrix::kMTransX>(kMatrixProperties[0].name),
    element_property<SkMatrix::kMTransY>(kMatrixProperties[1].name),
    element_property<SkMatrix::kMScaleX>(kMatrixProperties[2].name),
    element_property<SkMatrix::kMScaleY>(kMatrixProperties[3].name),
    element_property<SkMatrix::kMSkewX>(kMatrixProperties[4].name),
    element_property<SkMatrix::kMSkewY>(kMatrixProperties[5].name),
    nolvek::end_properties(),
};

nolvek_method_def matrix_methods[] = {
    nolvek::method("this", construct),
    nolvek::method("reset", reset),
    nolvek::method("preTranslate", guarded<two_floats<&SkMatrix::preTranslate>>),
    nolvek::method("setTranslate", guarded<two_floats<&SkMatrix::setTranslate>>),
    nolvek::method("postTranslate", guarded<two_floats<&SkMatrix::postTranslate>>),
    nolvek::method("preRotate", guarded<rotate<&SkMatrix::preRotate, &SkMatrix::preRotate>>),
    nolvek::method("setRotate", guarded<rotate<&SkMatrix::setRotate, &SkMatrix::setRotate>>),
    nolvek::method("postRotate", guarded<rotate<&SkMatrix::postRotate, &SkMatrix::postRotate>>),
    nolvek::method("preScale", guarded<two_floats_about<&SkMatrix::preScale, &SkMatrix::preScale>>),
    nolvek::method("setScale", guarded<two_floats_about<&SkMatrix::setScale, &SkMatrix::setScale>>),
    nolvek::method("postScale", guarded<two_floats_about<&SkMatrix::postScale, &SkMatrix::postScale>>),
    nolvek::method("preSkew", guarded<two_floats_about<&SkMatrix::preSkew, &SkMatrix::preSkew>>),
    nolvek::method("setSkew", guarded<two_floats_about<&SkMatrix::setSkew, &SkMatrix::setSkew>>),
    nolvek::method("postSkew", guarded<two_floats_about<&SkMatrix::postSkew, &SkMatrix::postSkew>>),
    nolvek::method("setRectToRect", guarded<set_rect_to_rect>),
    nolvek::end_methods(),
};

}  // namespace

const nolvek_class_def matrix_class = {"Matrix",       matrix_methods, matrix_properties, nullptr,
                                       nullptr,        nullptr,        delete_finalizer<SkMatrix>,
                                       nullptr,        nullptr,        nullptr,
                                       0};
