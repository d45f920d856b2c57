#pragma once
// The members that the view classes (View, Window, and the scroll and text
// views) share word for word: each acts on the SkView of an object of any
// view class (ui_classes::view_key), the kit having refused every other
// receiver with "Object already destroyed". One table entry per member, so
// every class answers with the same messages.
#include "engine/binding_kit.h"
#include "engine/nolvek.h"
#include "views/sk_view.h"

namespace view_members {

namespace kit = nolvek::kit;

// A Boolean property read or written through one of SkView's own accessors;
// the write holds a reference since a setter may run handlers.
template <bool (SkView::*Get)() const>
nolvek_value get_flag(nolvek_vm*, SkView& v) {
  return nolvek::make_bool((v.*Get)());
}

template <void (SkView::*Set)(bool)>
void set_flag(nolvek_vm*, SkView& v, nolvek_value value) {
  sk_sp<SkView> keep = sk_ref_sp(&v);
  (v.*Set)(nolvek::value_is_true(value));
}

template <SkScalar (SkView::*Get)() const>
nolvek_value get_scalar(nolvek_vm*, SkView& v) {
  return nolvek::make_int(SkScalarRoundToInt((v.*Get)()));
}

template <void (SkView::*Set)(SkScalar)>
void set_scalar(nolvek_vm*, SkView& v, nolvek_value value) {
  sk_sp<SkView> keep = sk_ref_sp(&v);
  (v.*Set)(SkScalar(nolvek::value_to_int(value, 0)));
}

// Methods. isValid takes an instance whose view is gone (and answers false).
nolvek_value isValid(kit::call& c);
nolvek_value draw(kit::call& c, SkView& v);
nolvek_value setFocus(kit::call& c, SkView& v);
nolvek_value hasFocus(kit::call& c, SkView& v);
nolvek_value detach(kit::call& c, SkView& v);
nolvek_value invalidate(kit::call& c, SkView& v);
nolvek_value suspendLayout(kit::call& c, SkView& v);
nolvek_value resumeLayout(kit::call& c, SkView& v);
nolvek_value performLayout(kit::call& c, SkView& v);
nolvek_value suspendDrawing(kit::call& c, SkView& v);
nolvek_value resumeDrawing(kit::call& c, SkView& v);
nolvek_value add(kit::call& c, SkView& v);
nolvek_value removeAll(kit::call& c, SkView& v);
nolvek_value find(kit::call& c, SkView& v);
nolvek_value getChildrenBounds(kit::call& c, SkView& v);
nolvek_value getChildrenSize(kit::call& c, SkView& v);

// A rectangle as four results, each rounded: left, top, right, bottom in
// that order for a script receiving them into a list (bottom is the answer,
// right, top and left the extra results 1 to 3); all undefined without one.
nolvek_value rectResult(nolvek_vm* vm, const SkRect& r);
nolvek_value noRectResult(nolvek_vm* vm);

// Properties.
nolvek_value getParent(nolvek_vm* vm, SkView& v);
nolvek_value getStretch(nolvek_vm* vm, SkView& v);
void setStretch(nolvek_vm* vm, SkView& v, nolvek_value value);
nolvek_value getName(nolvek_vm* vm, SkView& v);
void setName(nolvek_vm* vm, SkView& v, nolvek_value value);
nolvek_value getLayout(nolvek_vm* vm, SkView& v);
void setLayout(nolvek_vm* vm, SkView& v, nolvek_value value);
nolvek_value getChildrenCount(nolvek_vm* vm, SkView& v);

// Items (children by index or name) and iteration (children first to last).
nolvek_value getItem(nolvek_vm* vm, SkView& v, nolvek_value key);
nolvek_value iterate(nolvek_vm* vm, SkView& v, nolvek_value* position, int mode);
// Clears the object's native pointer and releases its reference.
void finalize(nolvek_vm* vm, nolvek_value self);

}  // namespace view_members
