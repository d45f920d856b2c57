#pragma once
// What the physics bindings share over the binding kit
// (engine/binding_kit.h): the classes' keys, every one refusing a foreign
// receiver or an object without its native object with "Disposed object
// exception"; the finite-number check; the point result. Numbers cross as
// 32-bit floats; a point result is two results, x as extra result 1 and y
// returned.
#include <initializer_list>

#include "engine/binding_kit.h"
#include "physics/box2d_module.h"
#include "physics/joint_create.h"
#include "physics/physics_world.h"

namespace physics_binding {

namespace kit = nolvek::kit;

extern const kit::class_key world_key;
extern const kit::class_key body_key;
extern const kit::class_key contact_key;
// Circles and polygons are shapes to the members that take any shape.
extern const kit::class_key shape_key;
extern const kit::class_key circle_shape_key;
extern const kit::class_key polygon_shape_key;
// Every joint class is a joint to the members that take any joint; a
// joint class's members refuse an object whose joint has gone.
extern const kit::class_key joint_key;
extern const kit::class_key revolute_joint_key;
extern const kit::class_key distance_joint_key;
extern const kit::class_key friction_joint_key;
extern const kit::class_key gear_joint_key;
extern const kit::class_key prismatic_joint_key;
extern const kit::class_key line_joint_key;
extern const kit::class_key mouse_joint_key;
extern const kit::class_key pulley_joint_key;
extern const kit::class_key weld_joint_key;

// Refuses with the refusal's message; does nothing for none.
void report(joint_refusal refusal);

// The argument read as a float, narrowed to 32 bits.
inline float narrow(double v) { return static_cast<float>(v); }
// Refuses "Finite number expected" unless every value stays finite once
// narrowed (the library asserts on the others).
void require_finite(std::initializer_list<double> values);

// Two results: x as extra result 1, y returned.
nolvek_value two_results(nolvek_vm* vm, b2Vec2 v);
inline nolvek_value float_result(float v) { return nolvek::make_float(double(v)); }

// The ASCII text on the console as it stands (no level tag, no line end);
// without a host, on the VM's output.
void write_console(nolvek_vm* vm, const char* text);
// The emulated display's size in pixels (the default skin's without a host).
int display_width();
int display_height();

}  // namespace physics_binding
