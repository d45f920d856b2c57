#pragma once
// The shape every graphics binding shares.
//
// A method native is written as nolvek_value f(nolvek_vm*) reading its
// arguments with nolvek::args (this, skip the callee, then the script's
// parameters) and is entered in its class table through guarded<f>, which
// turns an argument error into the reader's message and undefined. After
// reading its arguments it fetches its native object with native_of, which
// answers null, having raised "Object already destroyed", when `this` is not
// an instance of the class or its native object is gone; the native then
// returns undefined and touches nothing; an argument that must be an object
// of a graphics class is fetched with argument_of. Methods with nothing to
// answer return `this`.
//
// Objects are made by the class's constructor ("this", through
// constructed), by static factories (argument 0 is the class they were
// called on, read pinned because making the object allocates; new_object_of)
// or by GraphicsModule's new* operations; finalizers take the pointer, clear
// it, release the native object and count down.
//
// Enumerated settings travel as symbols compared exactly, in vocabulary
// order, with the names of graphics_names.
#include <cstdint>
#include <span>
#include <string>

#include "core/wstr.h"
#include "engine/binding_kit.h"
#include "engine/nolvek.h"
#include "graphics/instance_counter.h"
#include "graphics/graphics_module.h"

namespace graphics_binding {

// The key of Matrix, whose objects other classes take as arguments.
extern const nolvek::kit::class_key matrix_key;

// Records the message (ASCII or UTF-8) and answers undefined.
nolvek_value fail(nolvek_vm* vm, const char* message);
// Records the message with %s replaced by the UTF-8 argument; the argument
// is never read as a format.
nolvek_value fail_with(nolvek_vm* vm, const char* format, const std::string& argument);

// The method table entry for a native that reads arguments.
template <nolvek_value (*F)(nolvek_vm*)>
nolvek_value guarded(nolvek_vm* vm) {
  try {
    return F(vm);
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

// Raises "Object already destroyed".
void fail_destroyed(nolvek_vm* vm);

// The group of the VM running the native; null only for a VM made without
// the graphics module, where graphics classes cannot exist.
inline GraphicsModule* module_of(nolvek_vm* vm) { return GraphicsModule::of(vm); }

// The native object behind `self` when self is an instance of the slot's
// class that still has one; otherwise raises "Object already destroyed" and
// answers null.
void* native_object(nolvek_vm* vm, nolvek_value self, GraphicsModule::slot slot);
template <class T>
T* native_of(nolvek_vm* vm, nolvek_value self, GraphicsModule::slot slot) {
  return static_cast<T*>(native_object(vm, self, slot));
}

// The native object of an argument that must be an instance of the slot's
// class: null after raising `not_instance` (the class's own "Instance of
// ... required" text) for any other value, null and undefined included, or
// "Object already destroyed" when its native object is gone.
void* argument_object(nolvek_vm* vm, nolvek_value v, GraphicsModule::slot slot, const char* not_instance);
template <class T>
T* argument_of(nolvek_vm* vm, nolvek_value v, GraphicsModule::slot slot, const char* not_instance) {
  return static_cast<T*>(argument_object(vm, v, slot, not_instance));
}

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
// The same for a constructor not bound through the kit: null after raising
// "Object already destroyed" when self is no instance of the slot's class
// able to hold one (the class itself, say).
template <class T>
T* constructed(nolvek_vm* vm, nolvek_value self, GraphicsModule::slot slot, bool* made) {
  *made = false;
  GraphicsModule* group = module_of(vm);
  if (!group || !group->isInstance(self, slot)) {
    fail_destroyed(vm);
    return nullptr;
  }
  try {
    return &constructed<T>(self, nolvek::kit::message::object_destroyed, made);
  } catch (const nolvek::kit::refusal&) {
    fail_destroyed(vm);
    return nullptr;
  }
}

// A new instance of cls (a static factory's argument 0) holding native, or
// 0 after raising an error when cls makes no object that can hold it (the
// caller still owns native then).
nolvek_value new_object_of(nolvek_vm* vm, const nolvek::pinned& cls, void* native);
// The same for a static factory bound through the kit: cls is the call's
// `this`, pinned while the object is made.
inline nolvek_value new_object_of(nolvek::kit::call& c, void* native) {
  nolvek::pinned cls(c.vm());
  cls.set(c.self());
  return new_object_of(c.vm(), cls, native);
}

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

// The position in the vocabulary of the symbol's name, or -1 after raising
// not_symbol (a value that is not a symbol) or unknown (any other name).
int symbol_choice(nolvek_vm* vm, nolvek_value v, std::span<const char* const> vocabulary,
                  const char* not_symbol, const char* unknown);
// The symbol of a native value, or undefined when it has no name.
nolvek_value symbol_of(std::span<const char* const> vocabulary, int value);

// The UTF-8 form of script text.
std::string utf8_of(const tool::wstring& text);

// Unless warnings are off or there is no host, writes the warning line with
// %s of the format replaced by the UTF-8 argument.
void warn(const char* format, const std::string& argument);

}  // namespace graphics_binding
