#pragma once
// The members of View that the scroll and text view classes repeat word
// for word (validity, drawing onto a Canvas, focus, parent, geometry and
// stretch), kept once so every class answers with the same messages.
#include "engine/nolvek.h"
#include "views/view_members.h"

namespace view_members {

nolvek_value isValid(nolvek_vm* vm);
nolvek_value draw(nolvek_vm* vm);
nolvek_value setFocus(nolvek_vm* vm);
nolvek_value hasFocus(nolvek_vm* vm);

nolvek_value getParent(nolvek_vm* vm, nolvek_value self);
nolvek_value getStretch(nolvek_vm* vm, nolvek_value self);
void setStretch(nolvek_vm* vm, nolvek_value self, nolvek_value value);

// left, top, width and height: read rounded, written as integers.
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

}  // namespace view_members
