#pragma once
// The shape every physics binding shares, over the graphics bindings'
// (graphics/native_object.h): methods are entered through guarded<f>, read
// `this` and their arguments with nolvek::args, then fetch their native
// object; an object holding none answers "Disposed object exception".
// Numbers cross as 32-bit floats; a point result is two results, x as
// extra result 1 and y returned.
#include <initializer_list>

#include "engine/nolvek.h"
#include "graphics/native_object.h"
#include "physics/box2d_module.h"
#include "physics/physics_world.h"

namespace physics_binding {

using graphics_binding::fail;
using graphics_binding::guarded;

// The VM's group; null only for a VM made without it.
inline Box2dModule* group_of(nolvek_vm* vm) { return Box2dModule::of(vm); }

// The native object of an instance of the slot's class, or null after
// raising "Disposed object exception".
void* native_in(nolvek_vm* vm, nolvek_value self, Box2dModule::slot slot);
inline PhysicsWorld* world_of(nolvek_vm* vm, nolvek_value self) {
  return static_cast<PhysicsWorld*>(native_in(vm, self, Box2dModule::world_slot));
}
inline b2Body* body_of(nolvek_vm* vm, nolvek_value self) {
  return static_cast<b2Body*>(native_in(vm, self, Box2dModule::body_slot));
}

// The argument read as a float, narrowed to 32 bits.
inline float narrow(double v) { return static_cast<float>(v); }
// True for numbers the library accepts; raises "Finite number expected"
// and answers false for the others (the library asserts on them).
bool finite_or_fail(nolvek_vm* vm, std::initializer_list<double> values);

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
