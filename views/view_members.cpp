#include "views/view_members.h"

#include "graphics/canvas_event.h"
#include "host/clock.h"
#include "host/module_groups.h"
#include "host/shell_host.h"
#include "views/sk_stack_layout.h"
#include "views/sk_view.h"
#include "views/ui_classes.h"
#include "views/view_canvas.h"

namespace view_members {

namespace {

constexpr char16_t kDestroyed[] = u"Object already destroyed";

nolvek_value self_of(nolvek_vm* vm) { return nolvek::args(vm).get(0); }

SkView* view_of(nolvek_value self) { return nolvek::native_data_ptr<SkView>(self); }

SkView* child_at(SkView* view, int index) {
  if (index < 0) return nullptr;
  SkView* c = view->firstChild();
  for (int i = 0; c && i < index; ++i) {
    c = c->nextSibling();
    if (c == view->firstChild()) return nullptr;
  }
  return c;
}

// A method without arguments that acts on the view and answers `this`.
template <typename Act>
nolvek_value act_on_this(nolvek_vm* vm, Act act) {
  SkView* v = liveThis(vm);
  if (!v) return nolvek::make_undefined();
  sk_sp<SkView> keep = sk_ref_sp(v);
  act(v);
  return self_of(vm);
}

}  // namespace

SkView* liveView(nolvek_vm* vm, nolvek_value self) {
  bool view = ui_classes::isViewInstance(vm, self) || ui_classes::isInstance(vm, self, UiModule::window_slot);
  SkView* v = view ? view_of(self) : nullptr;
  if (!v) nolvek::raise_error(vm, kDestroyed);
  return v;
}

SkView* liveThis(nolvek_vm* vm) { return liveView(vm, self_of(vm)); }

nolvek_value invalidate(nolvek_vm* vm) {
  try {
    nolvek::args a(vm);
    nolvek_value self = 0;
    int box[4] = {0, 0, 0, 0};
    a.read_value(self).skip().optional().read_int(box[0]).read_int(box[1]).read_int(box[2]).read_int(box[3]);
    SkView* v = liveView(vm, self);
    if (!v) return nolvek::make_undefined();
    quorvin::Host* host = quorvin::Host::instance();
    if (host && host->isDebug()) {
      tool::string name = v->getName().utf8();
      host->logInfo("invalidate.%s\t%d", name.c_str(), int(uint32_t(host->clock().now())));
    }
    sk_sp<SkView> keep = sk_ref_sp(v);
    if (a.count() == 6) {
      SkRect r = SkRect::MakeLTRB(SkScalar(box[0]), SkScalar(box[1]), SkScalar(box[2]), SkScalar(box[3]));
      v->invalidate(&r, false);
    } else {
      v->invalidateAll();
    }
    return nolvek::args(vm).get(0);
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value suspendLayout(nolvek_vm* vm) { return act_on_this(vm, [](SkView* v) { v->suspendLayout(); }); }
nolvek_value resumeLayout(nolvek_vm* vm) { return act_on_this(vm, [](SkView* v) { v->resumeLayout(true); }); }
nolvek_value performLayout(nolvek_vm* vm) { return act_on_this(vm, [](SkView* v) { v->performLayout(); }); }
nolvek_value suspendDrawing(nolvek_vm* vm) { return act_on_this(vm, [](SkView* v) { v->suspendDrawing(); }); }
nolvek_value resumeDrawing(nolvek_vm* vm) { return act_on_this(vm, [](SkView* v) { v->resumeDrawing(); }); }
nolvek_value removeAll(nolvek_vm* vm) { return act_on_this(vm, [](SkView* v) { v->removeAll(); }); }

nolvek_value add(nolvek_vm* vm) {
  try {
    nolvek::args a(vm);
    nolvek_value self = 0, child = 0, pos = 0;
    a.read_value(self).skip().read_value(child).optional().read_value(pos);
    SkView* parent = liveView(vm, self);
    if (!parent) return nolvek::make_undefined();
    bool front = false;
    if (pos && nolvek::value_is_symbol(pos)) {
      tool::string name = nolvek::value_symbol_name(pos);
      if (name == "front")
        front = true;
      else if (name != "back")
        return nolvek::fail(vm, u"Wrong pos symbol!");
    }
    nolvek_value wrapper = 0;
    if (nolvek::value_is_object(child)) {
      nolvek_value inner = nolvek::fetch_prop_by_name(vm, child, "native");
      if (inner && !nolvek::value_is_undefined(inner)) {
        wrapper = child;
        child = inner;
      }
    }
    if (!ui_classes::isViewInstance(vm, child)) return nolvek::fail(vm, u"Instance of View/ScrollView/TextView required!");
    SkView* view = view_of(child);
    if (!view) return nolvek::fail(vm, kDestroyed);
    if (wrapper) {
      if (view->wrapperObject.is_set()) return nolvek::fail(vm, u"Internal error, script object already set");
      view->wrapperObject.attach(vm);
      view->wrapperObject.set(wrapper);
    }
    if (view->getParent()) return nolvek::fail(vm, u"Already owned");
    if (parent->isSelfOrAncestor(view)) return nolvek::fail(vm, u"A view cannot be added to itself or to a view inside it");
    sk_sp<SkView> keepParent = sk_ref_sp(parent);
    sk_sp<SkView> keepChild = sk_ref_sp(view);
    SkView* linked = front ? parent->addChildFront(view) : parent->addChildBack(view);
    // The parent's link takes over the reference the child's object held.
    if (linked && view->getParent() == parent && view->scriptObjectHoldsRef) {
      view->scriptObjectHoldsRef = false;
      view->unref();
    }
    return nolvek::args(vm).get(0);
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value find(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    tool::wstring name;
    nolvek::args(vm).read_value(self).skip().read_string(name);
    SkView* v = liveView(vm, self);
    if (!v) return nolvek::make_undefined();
    SkView* found = v->find(name.c_str(), name.length());
    return found ? ui_classes::scriptObjectFor(vm, found) : nolvek::make_null();
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

namespace {

// The children's union; false (nothing usable) without a child of any
// size, whose sentinel bounds round to nothing meaningful.
bool usable_bounds(SkView* v, SkRect* r) { return v->childrenBounds(r) && !r->isEmpty(); }

}  // namespace

nolvek_value getChildrenBounds(nolvek_vm* vm) {
  SkView* v = liveThis(vm);
  if (!v) return nolvek::make_undefined();
  SkRect r;
  return usable_bounds(v, &r) ? rectResult(vm, r) : noRectResult(vm);
}

nolvek_value rectResult(nolvek_vm* vm, const SkRect& r) {
  nolvek::set_nth_retval(vm, 1, nolvek::make_int(SkScalarRoundToInt(r.fRight)));
  nolvek::set_nth_retval(vm, 2, nolvek::make_int(SkScalarRoundToInt(r.fTop)));
  nolvek::set_nth_retval(vm, 3, nolvek::make_int(SkScalarRoundToInt(r.fLeft)));
  return nolvek::make_int(SkScalarRoundToInt(r.fBottom));
}

nolvek_value noRectResult(nolvek_vm* vm) {
  for (int i = 1; i <= 3; ++i) nolvek::set_nth_retval(vm, i, nolvek::make_undefined());
  return nolvek::make_undefined();
}

nolvek_value getChildrenSize(nolvek_vm* vm) {
  SkView* v = liveThis(vm);
  if (!v) return nolvek::make_undefined();
  SkRect r;
  if (!usable_bounds(v, &r)) {
    nolvek::set_nth_retval(vm, 1, nolvek::make_undefined());
    return nolvek::make_undefined();
  }
  nolvek::set_nth_retval(vm, 1, nolvek::make_int(SkScalarRoundToInt(r.width())));
  return nolvek::make_int(SkScalarRoundToInt(r.height()));
}

nolvek_value getName(nolvek_vm* vm, nolvek_value self) {
  SkView* v = liveView(vm, self);
  if (!v) return nolvek::make_undefined();
  return nolvek::make_string(vm, v->getName().c_str(), uint32_t(v->getName().length()));
}

void setName(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  if (SkView* v = liveView(vm, self))
    v->setName(nolvek::value_is_string(value) ? nolvek::value_to_wstring(value) : tool::wstring());
}

nolvek_value getLayout(nolvek_vm* vm, nolvek_value self) {
  SkView* v = liveView(vm, self);
  if (!v) return nolvek::make_undefined();
  return ui_classes::newStackLayout(vm, static_cast<SkStackViewLayout*>(v->getLayout()));
}

void setLayout(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkView* v = liveView(vm, self);
  if (!v) return;
  sk_sp<SkView> keep = sk_ref_sp(v);
  if (nolvek::value_is_null(value)) {
    v->setLayout(nullptr, true);
  } else if (ui_classes::isInstance(vm, value, UiModule::stack_layout_slot)) {
    auto* layout = nolvek::native_data_ptr<SkStackViewLayout>(value);
    if (!layout) {
      nolvek::raise_error(vm, kDestroyed);
      return;
    }
    v->setLayout(layout, true);
  } else {
    nolvek::raise_error(vm, u"Instance of Layout expected!");
  }
}

nolvek_value getChildrenCount(nolvek_vm* vm, nolvek_value self) {
  SkView* v = liveView(vm, self);
  return v ? nolvek::make_int(v->childCount()) : nolvek::make_undefined();
}

nolvek_value getClipToBounds(nolvek_vm* vm, nolvek_value self) { return get_flag<&SkView::clipToBounds>(vm, self); }
void setClipToBounds(nolvek_vm* vm, nolvek_value self, nolvek_value v) { set_flag<&SkView::setClipToBounds>(vm, self, v); }
nolvek_value getDoubleBuffer(nolvek_vm* vm, nolvek_value self) { return get_flag<&SkView::isDoubleBuffer>(vm, self); }
void setDoubleBuffer(nolvek_vm* vm, nolvek_value self, nolvek_value v) { set_flag<&SkView::setDoubleBuffer>(vm, self, v); }
nolvek_value getOpaque(nolvek_vm* vm, nolvek_value self) { return get_flag<&SkView::isOpaque>(vm, self); }
void setOpaque(nolvek_vm* vm, nolvek_value self, nolvek_value v) { set_flag<&SkView::setOpaque>(vm, self, v); }

nolvek_value getItem(nolvek_vm* vm, nolvek_value self, nolvek_value key) {
  SkView* v = liveView(vm, self);
  if (!v) return nolvek::make_undefined();
  SkView* found = nullptr;
  if (nolvek::value_is_int(key)) {
    found = child_at(v, nolvek::value_to_int(key, -1));
    if (found) return ui_classes::scriptObjectFor(vm, found);
  } else if (nolvek::value_is_string(key)) {
    tool::wstring name = nolvek::value_to_wstring(key);
    for (SkView* c = v->firstChild(); c; c = c->nextSibling() == v->firstChild() ? nullptr : c->nextSibling())
      if (c->getName() == name) {
        found = c;
        break;
      }
    // The bound object, not the wrapper, on this path.
    if (found) return found->scriptObject.is_set() ? found->scriptObject.get() : ui_classes::newView(vm, found);
  }
  return nolvek::fail(vm, u"Child with the name/index is not found");
}

nolvek_value iterate(nolvek_vm* vm, nolvek_value* position, nolvek_value self, int) {
  SkView* v = liveView(vm, self);
  if (!v) return nolvek::make_nothing();
  int index = nolvek::value_is_int(*position) ? nolvek::value_to_int(*position, -1) + 1 : 0;
  SkView* child = child_at(v, index);
  if (!child) return nolvek::make_nothing();
  *position = nolvek::make_int(index);
  return ui_classes::scriptObjectFor(vm, child);
}

void finalize(nolvek_vm*, nolvek_value self) {
  SkView* v = view_of(self);
  if (!v) return;
  nolvek::put_native_data(self, nullptr);
  if (v->scriptObjectHoldsRef) {
    v->scriptObjectHoldsRef = false;
    v->unref();
  }
}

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

nolvek_value detach(nolvek_vm* vm) {
  SkView* v = liveThis(vm);
  if (!v) return nolvek::make_undefined();
  v->detach(true);
  return nolvek::args(vm).get(0);
}

nolvek_value getParent(nolvek_vm* vm, nolvek_value self) {
  SkView* v = liveView(vm, self);
  if (!v) return nolvek::make_undefined();
  return v->getParent() ? ui_classes::scriptObjectFor(vm, v->getParent()) : nolvek::make_null();
}

namespace {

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
