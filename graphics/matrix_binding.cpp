// The script class Matrix over SkMatrix: each object owns one heap matrix.
// Float arguments take integers too and reach the matrix as 32-bit floats;
// the rotate, scale and skew families take the pivot form when the script
// gives more than the plain arguments, and then need both pivot
// coordinates.
#include <optional>

#include "engine/binding_kit.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/matrix_ops.h"
#include "graphics/native_object.h"

namespace graphics_binding {
constinit const nolvek::kit::class_key matrix_key{.refused = nolvek::kit::message::object_destroyed};
}  // namespace graphics_binding

namespace {

using namespace graphics_binding;
namespace kit = nolvek::kit;

nolvek_value construct(kit::call& c) {
  bool made;
  // Calling the constructor again makes the identity of the matrix it has.
  constructed<SkMatrix>(c.self(), matrix_key.refused, &made).reset();
  return c.self();
}

nolvek_value reset(kit::call& c, SkMatrix& m) {
  m.reset();
  return c.self();
}

// The operations of a family, each with its plain and pivot forms.
using plain_op = void (SkMatrix::*)(SkScalar, SkScalar);
using pivot_op = void (SkMatrix::*)(SkScalar, SkScalar, SkScalar, SkScalar);
using plain_rotate_op = void (SkMatrix::*)(SkScalar);
using pivot_rotate_op = void (SkMatrix::*)(SkScalar, SkScalar, SkScalar);

// (dx, dy): the translations, which have no pivot form.
template <plain_op Plain>
nolvek_value two_floats(kit::call& c, SkMatrix& m) {
  auto dx = SkScalar(c.number(0)), dy = SkScalar(c.number(1));
  (m.*Plain)(dx, dy);
  return c.self();
}

// (sx, sy [, px, py]) for scale and skew.
template <plain_op Plain, pivot_op Pivot>
nolvek_value two_floats_about(kit::call& c, SkMatrix& m) {
  auto a = SkScalar(c.number(0)), b = SkScalar(c.number(1));
  if (c.count() > 2) {
    auto px = SkScalar(c.number(2)), py = SkScalar(c.number(3));
    (m.*Pivot)(a, b, px, py);
  } else {
    (m.*Plain)(a, b);
  }
  return c.self();
}

// degrees [, px, py]
template <plain_rotate_op Plain, pivot_rotate_op Pivot>
nolvek_value rotate(kit::call& c, SkMatrix& m) {
  auto degrees = SkScalar(c.number(0));
  if (c.count() > 1) {
    auto px = SkScalar(c.number(1)), py = SkScalar(c.number(2));
    (m.*Pivot)(degrees, px, py);
  } else {
    (m.*Plain)(degrees);
  }
  return c.self();
}

nolvek_value set_rect_to_rect(kit::call& c, SkMatrix& m) {
  int v[8] = {};
  for (uint32_t i = 0; i < 8; ++i) v[i] = c.integer(i);
  nolvek_value fit = c.value(8);
  std::optional<std::string_view> name;
  tool::string symbol;
  if (fit && nolvek::value_is_symbol(fit)) {
    symbol = nolvek::value_symbol_name(fit);
    name = std::string_view(symbol.c_str(), size_t(symbol.length()));
  }
  if (const char* refusal = matrixRectToRect(m, v, name)) return fail(c.vm(), refusal);
  return c.self();
}

template <int Element>
nolvek_value get_element(nolvek_vm*, SkMatrix& m) {
  return nolvek::make_float(double(m.get(Element)));
}

// Integers and floats are stored as 32-bit floats, anything else as 0.
template <int Element>
void set_element(nolvek_vm*, SkMatrix& m, nolvek_value v) {
  double d = nolvek::value_is_number(v) ? nolvek::value_to_float(v, 0) : 0;
  m.set(Element, SkScalar(d));
}

template <int Element>
constexpr nolvek_prop_def element_property(const char* name) {
  return kit::property<matrix_key, get_element<Element>, set_element<Element>>(name);
}

static_assert(kMatrixProperties[0].element == SkMatrix::kMTransX && kMatrixProperties[5].element == SkMatrix::kMSkewY);
nolvek_prop_def matrix_properties[] = {
    element_property<SkMatrix::kMTransX>(kMatrixProperties[0].name),
    element_property<SkMatrix::kMTransY>(kMatrixProperties[1].name),
    element_property<SkMatrix::kMScaleX>(kMatrixProperties[2].name),
    element_property<SkMatrix::kMScaleY>(kMatrixProperties[3].name),
    element_property<SkMatrix::kMSkewX>(kMatrixProperties[4].name),
    element_property<SkMatrix::kMSkewY>(kMatrixProperties[5].name),
    kit::end_properties(),
};

nolvek_method_def matrix_methods[] = {
    kit::constructor<matrix_key, construct>("this"),
    kit::method<matrix_key, reset>("reset"),
    kit::method<matrix_key, two_floats<&SkMatrix::preTranslate>>("preTranslate"),
    kit::method<matrix_key, two_floats<&SkMatrix::setTranslate>>("setTranslate"),
    kit::method<matrix_key, two_floats<&SkMatrix::postTranslate>>("postTranslate"),
    kit::method<matrix_key, rotate<&SkMatrix::preRotate, &SkMatrix::preRotate>>("preRotate"),
    kit::method<matrix_key, rotate<&SkMatrix::setRotate, &SkMatrix::setRotate>>("setRotate"),
    kit::method<matrix_key, rotate<&SkMatrix::postRotate, &SkMatrix::postRotate>>("postRotate"),
    kit::method<matrix_key, two_floats_about<&SkMatrix::preScale, &SkMatrix::preScale>>("preScale"),
    kit::method<matrix_key, two_floats_about<&SkMatrix::setScale, &SkMatrix::setScale>>("setScale"),
    kit::method<matrix_key, two_floats_about<&SkMatrix::postScale, &SkMatrix::postScale>>("postScale"),
    kit::method<matrix_key, two_floats_about<&SkMatrix::preSkew, &SkMatrix::preSkew>>("preSkew"),
    kit::method<matrix_key, two_floats_about<&SkMatrix::setSkew, &SkMatrix::setSkew>>("setSkew"),
    kit::method<matrix_key, two_floats_about<&SkMatrix::postSkew, &SkMatrix::postSkew>>("postSkew"),
    kit::method<matrix_key, set_rect_to_rect>("setRectToRect"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def matrix_class{.name = "Matrix",
                                    .methods = matrix_methods,
                                    .properties = matrix_properties,
                                    .finalizer = delete_finalizer<SkMatrix>,
                                    .key = &matrix_key};
