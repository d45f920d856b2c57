#pragma once
// The shape shared by the classes whose objects hold one reference on a
// reference-counted native object that may also be missing (a gradient of
// no colours, a blur of no radius): making such an object adopts the
// reference, and the finalizer releases it when there is one.
#include "graphics/native_object.h"

namespace graphics_binding {

template <class T>
void unref_finalizer(nolvek_vm*, nolvek_value self) {
  auto* native = nolvek::native_data_ptr<T>(self);
  nolvek::put_native_data(self, nullptr);
  if (native) native->unref();
}
template <class T, instance_counter& Counter>
void counted_unref_finalizer(nolvek_vm* vm, nolvek_value self) {
  unref_finalizer<T>(vm, self);
  Counter.down();
}

// A new object of the factory's class adopting native (which may be none);
// undefined, with the reference released, when the class cannot hold it.
template <class T>
nolvek_value adopt(nolvek::kit::call& c, T* native) {
  nolvek_value object = new_object_of(c, native);
  if (object) return object;
  if (native) native->unref();
  return nolvek::make_undefined();
}
template <class T, instance_counter& Counter>
nolvek_value counted_adopt(nolvek::kit::call& c, T* native) {
  nolvek_value object = adopt(c, native);
  if (object != nolvek::make_undefined()) Counter.up();
  return object;
}

}  // namespace graphics_binding
