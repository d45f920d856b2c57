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

// An instance of the class, shape or not: a constructor called again
// replaces the shape.
nolvek_value circle_construct(kit::call& c) {
  double radius = c.number(0);
  require_finite({radius});
  nolvek_value self = c.self();
  auto* shape = new b2CircleShape();
  shape->m_radius = narrow(radius);
  shape->m_p.SetZero();
  delete nolvek::native_data_ptr<b2Shape>(self);
  nolvek::put_native_data(self, shape);
  return self;
}

// The script position of the centre argument (after the two half extents).
constexpr uint32_t centre_position = 2;

// A centre member as a number; refuses `missing` otherwise. The centre is
// taken from the call each time: a member's getter may run a script that
// moves it.
double centre_member(kit::call& c, const char* name, const char16_t* missing) {
  nolvek_value centre = c.value(centre_position);
  nolvek_value v = nolvek::value_is_object(centre) ? nolvek::fetch_prop_by_name(c.vm(), centre, name) : 0;
  if (!v || !nolvek::value_is_number(v)) kit::refuse(missing);
  return nolvek::value_to_float(v, 0);
}

// Called on b2PolygonShape or a class derived from it.
nolvek_value polygon_from_rect(kit::call& c) {
  nolvek_vm* vm = c.vm();
  nolvek::pinned cls(vm);
  cls.set(c.self());
  double half_width = c.number(0), half_height = c.number(1);
  nolvek_value centre = c.value(centre_position);
  double angle = c.number(3, 0);
  double x = 0, y = 0;
  bool centred = centre && !nolvek::value_is_undefined(centre);
  if (centred) {
    x = centre_member(c, "x", names::kNumberRequiredX);
    y = centre_member(c, "y", names::kNumberRequiredY);
  }
  require_finite({half_width, half_height, x, y, angle});
  // An object of another class must never hold a shape: its own finalizer
  // would free it as something else.
  nolvek_value object = nolvek::new_instance(vm, cls.get());
  if (!kit::is_instance(object, polygon_shape_key)) return nolvek::make_null();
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
    kit::constructor<circle_shape_key, circle_construct>("this"),
    kit::end_methods(),
};

nolvek_method_def polygon_methods[] = {
    kit::class_method<polygon_shape_key, polygon_from_rect>("fromRect"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def b2circle_shape_class{.name = "b2CircleShape",
                                           .methods = circle_methods,
                                           .finalizer = shape_finalize,
                                           .key = &physics_binding::circle_shape_key};
const nolvek_class_def b2polygon_shape_class{.name = "b2PolygonShape",
                                            .methods = polygon_methods,
                                            .finalizer = shape_finalize,
                                            .key = &physics_binding::polygon_shape_key};
