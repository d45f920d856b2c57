/*
 * Links native views and layouts to the script objects that stand for them. The lookups start from
 * the class slots of the VM's UI group, so the register functions must have filled those before an
 * object can be made or tested. scriptObjectFor reuses the object a view already has and otherwise
 * goes to newView. Ownership differs by path: adoptNewView takes over the reference of the code
 * that created the view, while newView and newStackLayout add one for the new object.
 */
#include "views/ui_classes.h"

#include "views/sk_stack_layout.h"
#include "views/sk_view.h"
#include "views/view_counters.h"

namespace ui_classes {

constinit const nolvek::kit::class_key view_key{};
constinit const nolvek::kit::class_key window_key{.base = &view_key};
constinit const nolvek::kit::class_key scroll_view_key{.base = &view_key};
constinit const nolvek::kit::class_key text_view_key{.base = &view_key};
constinit const nolvek::kit::class_key stack_layout_key{};

UiModule* group(nolvek_vm* vm) { return UiModule::of(vm); }

nolvek_value classOf(nolvek_vm* vm, UiModule::slot slot) {
  UiModule* g = group(vm);
  return g ? g->classAt(slot).bits : 0;
}

// A missing group or class gives 0 from classOf and so a plain false; the engine is not asked
// about a null class or value.
bool isInstance(nolvek_vm* vm, nolvek_value v, UiModule::slot slot) {
  nolvek_value cls = classOf(vm, slot);
  return cls && v && nolvek::value_is_instance_of(v, cls);
}

bool isViewInstance(nolvek_vm* vm, nolvek_value v) {
  return isInstance(vm, v, UiModule::view_slot) || isInstance(vm, v, UiModule::scroll_view_slot) ||
         isInstance(vm, v, UiModule::text_view_slot);
}

// There is no ref() here: the caller hands over the reference it holds and must not release it
// afterwards.
nolvek_value adoptNewView(nolvek_vm* vm, nolvek_value self, SkView* view, const tool::wstring& name) {
  view->setDoubleBuffer(true);
  view->setOpaque(false);
  view->setName(name);
  view->bindScriptObject(vm, self);
  view->scriptObjectHoldsRef = true;
  nolvek::put_native_data(self, view);
  return self;
}

nolvek_value newView(nolvek_vm* vm, SkView* view) {
  nolvek_value cls = classOf(vm, UiModule::view_slot);
  if (!cls) return nolvek::make_null();
  nolvek_value object = nolvek::new_instance(vm, cls);
  if (!object || !nolvek::native_api()->is_native_object(object)) return nolvek::make_null();
  // The reference is taken once a usable object exists, so the early returns above have nothing to
  // undo.
  view->ref();
  nolvek::put_native_data(object, view);
  view->bindScriptObject(vm, object);
  view->scriptObjectHoldsRef = true;
  return object;
}

nolvek_value scriptObjectFor(nolvek_vm* vm, SkView* view) {
  if (!view) return nolvek::make_null();
  nolvek_value v = view->scriptValue();
  return v ? v : newView(vm, view);
}

// The layout is not told about its object, unlike a view in newView. Two calls for one layout
// therefore give two separate objects, each with its own reference.
nolvek_value newStackLayout(nolvek_vm* vm, SkStackViewLayout* layout) {
  nolvek_value cls = classOf(vm, UiModule::stack_layout_slot);
  if (!cls) return nolvek::make_null();
  nolvek_value object = nolvek::new_instance(vm, cls);
  if (!object || !nolvek::native_api()->is_native_object(object)) return nolvek::make_null();
  if (layout) layout->ref();
  nolvek::put_native_data(object, layout);
  stack_layout_instances.up();
  return object;
}

}  // namespace ui_classes
