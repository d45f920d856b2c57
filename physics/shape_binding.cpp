// The script classes b2CircleShape and b2PolygonShape: each object owns one
// library shape, which b2World.createBody copies into a body's fixture, so
// a shape serves any number of bodies and its object may go at any time.
// Sizes must be finite numbers (the library asserts on mass data computed
// from the others); whether a shape can carry mass is decided when a body
// is made from it.
#include "physics/box2d_module.h"
#include "physics/physics_binding.h"
#include "physics/physics_names.h"

namespace {

using namespace physics_binding;
namespace names = physics_names;

nolvek_value circle_construct(nolvek_vm* vm) {
  nolvek_value self = 0;
  double radius = 0;
  nolvek::args(vm).read_value(self).skip().read_float(radius);
  Box2dModule* group = group_of(vm);
  if (!group || !group->isInstance(self, Box2dModule::circle_shape_slot)) return fail(vm, names::kDisposed);
  if (!finite_or_fail(vm, {radius})) return nolvek::make_undefined();
  auto* shape = new b2CircleShape();
  shape->m_radius = narrow(radius);
  shape->m_p.SetZero();
  // A constructor called again replaces the shape.
  delete nolvek::native_data_ptr<b2Shape>(self);
  nolvek::put_native_data(self, shape);
  return self;
}

// A centre member as a number, or nothing after raising `missing`.
bool centre_member(nolvek_vm* vm, nolvek_value centre, const char* name, const char* missing, double* out) {
  nolvek_value v = nolvek::value_is_object(centre) ? nolvek::fetch_prop_by_name(vm, centre, name) : 0;
  if (!v || !nolvek::value_is_number(v)) {
    fail(vm, missing);
    return false;
  }
  *out = nolvek::value_to_float(v, 0);
  return true;
}

nolvek_value polygon_from_rect(nolvek_vm* vm) {
  nolvek::pinned cls(vm);
  double half_width = 0, half_height = 0, angle = 0;
  nolvek_value centre = 0;
  nolvek::args(vm)
      .read_pinned(cls)
      .skip()
      .read_float(half_width)
      .read_float(half_height)
      .optional()
      .read_value(centre)
      .read_float(angle);
  double x = 0, y = 0;
  bool centred = centre && !nolvek::value_is_undefined(centre);
  if (centred && (!centre_member(vm, centre, "x", names::kNumberRequiredX, &x) ||
                  !centre_member(vm, centre, "y", names::kNumberRequiredY, &y)))
    return nolvek::make_undefined();
  if (!finite_or_fail(vm, {half_width, half_height, x, y, angle})) return nolvek::make_undefined();
  Box2dModule* group = group_of(vm);
  if (!group || !nolvek::native_api()->is_class(vm, cls.get())) return nolvek::make_null();
  // An object of another class must never hold a shape: its own finalizer
  // would free it as something else.
  nolvek_value object = nolvek::new_instance(vm, cls.get());
  if (!group->isInstance(object, Box2dModule::polygon_shape_slot)) return nolvek::make_null();
  auto* shape = new b2PolygonShape();
  if (centred)
    shape->SetAsBox(narrow(half_width), narrow(half_height), b2Vec2(narrow(x), narrow(y)), narrow(angle));
  else
    shape->SetAsBox(narrow(half_width), narrow(half_height));
  nolvek::put_native_data(object, shape);
  if (nolvek::native_data(object) != shape) {
    delete shape;
    return nolvek::make_null();
  }
  return object;
}

void shape_finalize(nolvek_vm*, nolvek_value self) {
  auto* shape = nolvek::native_data_ptr<b2Shape>(self);
  nolvek::put_native_data(self, nullptr);
  delete shape;
}

nolvek_method_def circle_methods[] = {
    nolvek::method("this", guarded<circle_construct>),
    nolvek::end_methods(),
};

nolvek_method_def polygon_methods[] = {
    nolvek::method("fromRect", guarded<polygon_from_rect>),
    nolvek::end_methods(),
};

}  // namespace

const nolvek_class_def b2circle_shape_class = {"b2CircleShape", circle_methods, nullptr, nullptr, nullptr, nullptr,
                                               shape_finalize, nullptr, nullptr, nullptr, 0};
const nolvek_class_def b2polygon_shape_class = {"b2PolygonShape", polygon_methods, nullptr, nullptr, nullptr, nullptr,
                                                shape_finalize, nullptr, nullptr, nullptr, 0};
