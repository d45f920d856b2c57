/*
 * Answers view members straight from the VM's argument slots. Apart from isValid, each resolves
 * its object to a live view first and returns early when there is none. Drawing, focusing and
 * changing the stretch hold a reference, so the view outlasts whatever those calls set off.
 */
#include "views/view_common_members.h"

#include "graphics/canvas_event.h"
#include "host/module_groups.h"
#include "views/ui_classes.h"
#include "views/view_canvas.h"

namespace view_members {

// Reads the native pointer directly instead of going through liveView, so an object whose view is
// gone still gets a plain false.
nolvek_value isValid(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  return nolvek::make_bool(self && nolvek::native_data(self) != nullptr);
}

nolvek_value draw(nolvek_vm* vm) {
  try {
    nolvek_value self = 0, canvasObject = 0;
    nolvek::args(vm).read_value(self).skip().read_value(canvasObject);
    SkView* v = liveView(vm, self);
    if (!v) return nolvek::make_undefined();
    GraphicsModule* group = GraphicsModule::of(vm);
    if (!group || !group->isCanvas(canvasObject)) return nolvek::fail(vm, u"Instance of Canvas required!");
    SkCanvas* sk = canvasForScripts(nolvek::native_data(canvasObject));
    if (!sk) return nolvek::fail(vm, u"Object already destroyed");
    sk_sp<SkView> keep = sk_ref_sp(v);
    ViewCanvas canvas(*sk);
    int depth = canvas.save();
    v->draw(canvas, false);
    // Also closes saves left open during the draw: if save answered 3 and the count has since
    // grown to 6, it comes back to 3.
    canvas.restoreToCount(depth);
    return nolvek::args(vm).get(0);
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value setFocus(nolvek_vm* vm) {
  SkView* v = liveThis(vm);
  if (!v) return nolvek::make_undefined();
  sk_sp<SkView> keep = sk_ref_sp(v);
  return nolvek::make_bool(v->setFocus());
}

nolvek_value hasFocus(nolvek_vm* vm) {
  SkView* v = liveThis(vm);
  return v ? nolvek::make_bool(v->hasFocus()) : nolvek::make_undefined();
}

nolvek_value getParent(nolvek_vm* vm, nolvek_value self) {
  SkView* v = liveView(vm, self);
  if (!v) return nolvek::make_undefined();
  return v->getParent() ? ui_classes::scriptObjectFor(vm, v->getParent()) : nolvek::make_null();
}

namespace {

// The index is a pair of bits, 1 for horizontal and 2 for vertical, so "both" sits at 3. The
// getter and the setter depend on this order.
constinit const char* const stretch_names[] = {"none", "horz", "vert", "both"};

}  // namespace

nolvek_value getStretch(nolvek_vm* vm, nolvek_value self) {
  SkView* v = liveView(vm, self);
  if (!v) return nolvek::make_undefined();
  return nolvek::make_symbol(stretch_names[(v->isStretchHorz() ? 1 : 0) | (v->isStretchVert() ? 2 : 0)]);
}

void setStretch(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkView* v = liveView(vm, self);
  if (!v) return;
  if (!nolvek::value_is_symbol(value)) return nolvek::raise_error(vm, u"Symbol expected");
  tool::string name = nolvek::value_symbol_name(value);
  for (int bits = 0; bits < 4; ++bits)
    if (name == stretch_names[bits]) {
      // Both stretch bits are cleared first and the other flags kept: going from "both" to "vert"
      // gives bits 2, so only the vertical one is set again.
      uint8_t flags = v->getFlags() & ~(SkView::kStretchHorz | SkView::kStretchVert);
      if (bits & 1) flags |= SkView::kStretchHorz;
      if (bits & 2) flags |= SkView::kStretchVert;
      sk_sp<SkView> keep = sk_ref_sp(v);
      v->setFlags(flags);
      return;
    }
  nolvek::raise_error(vm, u"Unknown stretch");
}

}  // namespace view_members
