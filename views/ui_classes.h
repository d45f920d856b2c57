#pragma once
// The view module's script classes in a VM: the UI group (Timer in the
// global namespace; Window, View, ScrollView, TextView and StackLayout
// inside the class "Quorvin"), instance tests, and the wrapping of native
// views and layouts in new script objects.
#include "engine/binding_kit.h"
#include "engine/nolvek.h"
#include "host/module_groups.h"

class SkView;
class SkStackViewLayout;

// The UI group's classes in slot order (also their registration order: a
// derived class after its base): X(slot, register function of ui_classes).
// A class joins the group with one line here; its slot is NAME_slot.
#define QV_UI_CLASSES(X)                     \
  X(timer, registerTimerClass)               \
  X(window, registerWindowClass)             \
  X(view, registerViewClass)                 \
  X(scroll_view, registerScrollViewClass)    \
  X(text_view, registerTextViewClass)        \
  X(stack_layout, registerStackLayoutClass)

// The "ui" group of an application.
class UiModule : public ModuleGroupOf<UiModule> {
 public:
#define QV_UI_SLOT(slot, fn) slot##_slot,
  enum slot : size_t { QV_UI_CLASSES(QV_UI_SLOT) slot_count };
#undef QV_UI_SLOT
  using ModuleGroupOf::ModuleGroupOf;
};

// Gives applications whose manifest uses "ui" the group; the program's
// installers call it.
void installUiModule();

namespace ui_classes {

// The classes' keys (engine/binding_kit.h): View's members take the objects
// of every view class (Window, ScrollView and TextView are views); each
// class's own members take only its own. All refuse with "Object already
// destroyed".
extern const nolvek::kit::class_key view_key;
extern const nolvek::kit::class_key window_key;
extern const nolvek::kit::class_key scroll_view_key;
extern const nolvek::kit::class_key text_view_key;
extern const nolvek::kit::class_key stack_layout_key;

// The UI group of the VM, or null.
UiModule* group(nolvek_vm* vm);
// The class value of a slot, or 0 when the group or class is missing.
nolvek_value classOf(nolvek_vm* vm, UiModule::slot slot);
bool isInstance(nolvek_vm* vm, nolvek_value v, UiModule::slot slot);
// View, ScrollView or TextView (or a script class derived from one).
bool isViewInstance(nolvek_vm* vm, nolvek_value v);

// The object a script sees for a view: its wrapper, else its bound object,
// else a new View object bound to it (holding a reference of its own).
nolvek_value scriptObjectFor(nolvek_vm* vm, SkView* view);
// A new View object over the view, bound to it.
nolvek_value newView(nolvek_vm* vm, SkView* view);
// Makes a view the native object of `self`, a script object being
// constructed: the view is named, transparent and double-buffered (the
// display surface is 32-bit, never 16-bit RGB 565), and bound to the
// object, which holds its reference. Answers self.
nolvek_value adoptNewView(nolvek_vm* vm, nolvek_value self, SkView* view, const tool::wstring& name);
// A new StackLayout object holding a reference on the layout (or none),
// counted as an instance.
nolvek_value newStackLayout(nolvek_vm* vm, SkStackViewLayout* layout);

// Timer, whose binding is the host's, in the global namespace.
void registerTimerClass(UiModule& group, nolvek_value ns);
void registerViewClass(UiModule& group, nolvek_value ns);
void registerWindowClass(UiModule& group, nolvek_value ns);
void registerStackLayoutClass(UiModule& group, nolvek_value ns);
void registerScrollViewClass(UiModule& group, nolvek_value ns);
void registerTextViewClass(UiModule& group, nolvek_value ns);

}  // namespace ui_classes
