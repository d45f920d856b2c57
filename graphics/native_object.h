#pragma once
// What the graphics bindings share beside the binding kit
// (engine/binding_kit.h), through which every graphics member is bound.
//
// The keys of the classes whose objects other classes take as arguments
// (a Paint for Canvas, a Matrix for Path, a Canvas for View3D); an argument
// of such a class is read with kit::argument and the class's own "Instance
// of ... required" text.
//
// Objects are made by the class's constructor ("this", through
// constructed), by static factories (kit::class_method, whose `this` is the
// class they were called on; new_object_of) or by GraphicsModule's new*
// operations; finalizers take the pointer, clear it, release the native
// object and count down.
#include <string>

#include "engine/binding_kit.h"
#include "engine/nolvek.h"
#include "graphics/graphics_module.h"
#include "graphics/instance_counter.h"

namespace graphics_binding {

extern const nolvek::kit::class_key canvas_key;
extern const nolvek::kit::class_key paint_key;
extern const nolvek::kit::class_key path_key;
extern const nolvek::kit::class_key bitmap_key;
extern const nolvek::kit::class_key shader_key;
extern const nolvek::kit::class_key typeface_key;
extern const nolvek::kit::class_key matrix_key;
extern const nolvek::kit::class_key color_filter_key;
extern const nolvek::kit::class_key mask_filter_key;

// Records the message (ASCII or UTF-8) and answers undefined.
nolvek_value fail(nolvek_vm* vm, const char* message);
// Records the message with %s replaced by the UTF-8 argument; the argument
// is never read as a format.
nolvek_value fail_with(nolvek_vm* vm, const char* format, const std::string& argument);

// The group of the VM running the native; null only for a VM made without
// the graphics module, where graphics classes cannot exist.
inline GraphicsModule* module_of(nolvek_vm* vm) { return GraphicsModule::of(vm); }

// The constructor's part for a class whose object owns its native object,
// its receiver already checked by the kit: the native object self already
// has (the constructor called again), or a new T put in place (*made set).
// Refuses with `refused` when self cannot hold one.
template <class T>
T& constructed(nolvek_value self, const char16_t* refused, bool* made) {
  *made = false;
  if (T* existing = nolvek::native_data_ptr<T>(self)) return *existing;
  T* native = new T();
  nolvek::put_native_data(self, native);
  if (nolvek::native_data(self) != native) {
    delete native;
    nolvek::kit::refuse(refused);
  }
  *made = true;
  return *native;
}

// A new instance of the static factory's class (the call's `this`, pinned
// while the object is made) holding native, or 0 after raising "Graphics
// class required" when that class makes no object that can hold it (the
// caller still owns native then).
nolvek_value new_object_of(nolvek::kit::call& c, void* native);

// The finalizer of a class whose object alone owns its native object, and
// the same for a class that counts its instances.
template <class T>
void delete_finalizer(nolvek_vm*, nolvek_value self) {
  T* native = nolvek::native_data_ptr<T>(self);
  nolvek::put_native_data(self, nullptr);
  delete native;
}
template <class T, instance_counter& Counter>
void counted_delete_finalizer(nolvek_vm* vm, nolvek_value self) {
  delete_finalizer<T>(vm, self);
  Counter.down();
}

// Unless warnings are off or there is no host, writes the warning line with
// %s of the format replaced by the UTF-8 argument.
void warn(const char* format, const std::string& argument);

}  // namespace graphics_binding
