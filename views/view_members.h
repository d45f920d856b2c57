#pragma once
// The members that the view classes (View, Window, and the scroll and text
// views) share word for word: each reads `this`, reports "Object already
// destroyed" for an object whose native view is gone, and otherwise acts on
// the object's SkView. One table entry per member, so every class answers
// with the same messages.
#include "engine/nolvek.h"
#include "views/sk_view.h"

namespace view_members {

// The native view of an object, or null after reporting a destroyed one.
SkView* liveView(nolvek_vm* vm, nolvek_value self);
// Reads `this` and answers its live view (null after a report).
SkView* liveThis(nolvek_vm* vm);

// A Boolean property read or written through one of SkView's own accessors;
// the write holds a reference since a setter may run handlers.
template <bool (SkView::*Get)() const>
nolvek_value get_flag(nolvek_vm* vm, nolvek_value self) {
  SkView* v = liveView(vm, self);
  return v ? nolvek::make_bool((v->*Get)()) : nolvek::make_undefined();
}

template <void (SkView::*Set)(bool)>
void set_flag(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkView* v = liveView(vm, self);
  if (!v) return;
  sk_sp<SkView> keep = sk_ref_sp(v);
  (v->*Set)(nolvek::value_is_true(value));
}

template <SkScalar (SkView::*Get)() const>
nolvek_value get_scalar(nolvek_vm* vm, nolvek_value self) {
  SkView* v = liveView(vm, self);
  return v ? nolvek::make_int(SkScalarRoundToInt((v->*Get)())) : nolvek::make_undefined();
}

template <void (SkView::*Set)(SkScalar)>
void set_scalar(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkView* v = liveView(vm, self);
  if (!v) return;
  sk_sp<SkView> keep = sk_ref_sp(v);
  (v->*Set)(SkScalar(nolvek::value_to_int(value, 0)));
}

// Methods.
nolvek_value isValid(nolvek_vm* vm);
nolvek_value draw(nolvek_vm* vm);
nolvek_value setFocus(nolvek_vm* vm);
nolvek_value hasFocus(nolvek_vm* vm);
nolvek_value detach(nolvek_vm* vm);
nolvek_value invalidate(nolvek_vm* vm);
nolvek_value suspendLayout(nolvek_vm* vm);
nolvek_value resumeLayout(nolvek_vm* vm);
nolvek_value performLayout(nolvek_vm* vm);
nolvek_value suspendDrawing(nolvek_vm* vm);
nolvek_value resumeDrawing(nolvek_vm* vm);
nolvek_value add(nolvek_vm* vm);
nolvek_value removeAll(nolvek_vm* vm);
nolvek_value find(nolvek_vm* vm);
nolvek_value getChildrenBounds(nolvek_vm* vm);
nolvek_value getChildrenSize(nolvek_vm* vm);

// A rectangle as four results, each rounded: left, top, right, bottom in
// that order for a script receiving them into a list (bottom is the answer,
// right, top and left the extra results 1 to 3); all undefined without one.
nolvek_value rectResult(nolvek_vm* vm, const SkRect& r);
nolvek_value noRectResult(nolvek_vm* vm);

// Properties.
nolvek_value getParent(nolvek_vm* vm, nolvek_value self);
nolvek_value getStretch(nolvek_vm* vm, nolvek_value self);
void setStretch(nolvek_vm* vm, nolvek_value self, nolvek_value v);
nolvek_value getName(nolvek_vm* vm, nolvek_value self);
void setName(nolvek_vm* vm, nolvek_value self, nolvek_value v);
nolvek_value getLayout(nolvek_vm* vm, nolvek_value self);
void setLayout(nolvek_vm* vm, nolvek_value self, nolvek_value v);
nolvek_value getChildrenCount(nolvek_vm* vm, nolvek_value self);
nolvek_value getClipToBounds(nolvek_vm* vm, nolvek_value self);
void setClipToBounds(nolvek_vm* vm, nolvek_value self, nolvek_value v);
nolvek_value getDoubleBuffer(nolvek_vm* vm, nolvek_value self);
void setDoubleBuffer(nolvek_vm* vm, nolvek_value self, nolvek_value v);
nolvek_value getOpaque(nolvek_vm* vm, nolvek_value self);
void setOpaque(nolvek_vm* vm, nolvek_value self, nolvek_value v);

// Items (children by index or name) and iteration (children first to last).
nolvek_value getItem(nolvek_vm* vm, nolvek_value self, nolvek_value key);
nolvek_value iterate(nolvek_vm* vm, nolvek_value* position, nolvek_value self, int mode);
// Clears the object's native pointer and releases its reference.
void finalize(nolvek_vm* vm, nolvek_value self);

}  // namespace view_members
