/*
 * Carries script calls and property accesses over to SkView: most members receive a live view from
 * the kit and answer with the receiver, a converted value or a refusal. Members whose work may run
 * handlers hold a reference until they are done. Ownership moves between script and tree: add
 * passes the child object's reference to the parent's link, and finalize releases it only if the
 * object still holds it. Lookups, iteration and the parent property turn views back into script
 * objects.
 */
#include "views/view_members.h"

#include "graphics/canvas_event.h"
#include "host/clock.h"
#include "graphics/graphics_module.h"
#include "host/shell_host.h"
#include "views/sk_stack_layout.h"
#include "views/sk_view.h"
#include "views/ui_classes.h"
#include "views/view_canvas.h"

namespace view_members {

namespace {

SkView* view_of(nolvek_value self) { return nolvek::native_data_ptr<SkView>(self); }

// Walks the sibling ring from the first child. Returning to the start means the index is too
// large: with three children, the third step for index 3 lands on the first child and gives null.
SkView* child_at(SkView* view, int index) {
  if (index < 0) return nullptr;
  SkView* c = view->firstChild();
  for (int i = 0; c && i < index; ++i) {
    c = c->nextSibling();
    if (c == view->firstChild()) return nullptr;
  }
  return c;
}

// Acts on the view, holding a reference meanwhile, and answers `this`.
template <typename Act>
nolvek_value act_on(kit::call& c, SkView& v, Act act) {
  sk_sp<SkView> keep = sk_ref_sp(&v);
  act(&v);
  return c.self();
}

}  // namespace

nolvek_value invalidate(kit::call& c, SkView& v) {
  int box[4] = {c.integer(0, 0), c.integer(1, 0), c.integer(2, 0), c.integer(3, 0)};
  quorvin::Host* host = quorvin::Host::instance();
  if (host && host->isDebug()) {
    tool::string name = v.getName().utf8();
    host->logInfo("invalidate.%s\t%d", name.c_str(), int(uint32_t(host->clock().now())));
  }
  sk_sp<SkView> keep = sk_ref_sp(&v);
  // Exactly four arguments name a rectangle as left, top, right and bottom; with any other number
  // they are ignored and the whole view is invalidated.
  if (c.count() == 4) {
    SkRect r = SkRect::MakeLTRB(SkScalar(box[0]), SkScalar(box[1]), SkScalar(box[2]), SkScalar(box[3]));
    v.invalidate(&r, false);
  } else {
    v.invalidateAll();
  }
  return c.self();
}

nolvek_value suspendLayout(kit::call& c, SkView& v) { return act_on(c, v, [](SkView* v) { v->suspendLayout(); }); }
nolvek_value resumeLayout(kit::call& c, SkView& v) { return act_on(c, v, [](SkView* v) { v->resumeLayout(true); }); }
nolvek_value performLayout(kit::call& c, SkView& v) { return act_on(c, v, [](SkView* v) { v->performLayout(); }); }
nolvek_value suspendDrawing(kit::call& c, SkView& v) { return act_on(c, v, [](SkView* v) { v->suspendDrawing(); }); }
nolvek_value resumeDrawing(kit::call& c, SkView& v) { return act_on(c, v, [](SkView* v) { v->resumeDrawing(); }); }
nolvek_value removeAll(kit::call& c, SkView& v) { return act_on(c, v, [](SkView* v) { v->removeAll(); }); }

namespace {

constinit const char* const position_names[] = {"back", "front"};

}  // namespace

nolvek_value add(kit::call& c, SkView& parent) {
  nolvek_vm* vm = c.vm();
  nolvek_value child = c.value(0), pos = c.value(1);
  // Only the symbol "front" selects the front. A missing or non-symbol second argument means the
  // back, while an unknown symbol is refused.
  bool front = pos && nolvek::value_is_symbol(pos) &&
               kit::choice(pos, position_names, u"Wrong pos symbol!", u"Wrong pos symbol!") == 1;
  nolvek_value wrapper = 0;
  if (nolvek::value_is_object(child)) {
    // A script object may stand for a view by carrying it in its "native" property. The inner view
    // is what gets linked, and the outer object is remembered as its wrapper.
    nolvek_value inner = nolvek::fetch_prop_by_name(vm, child, "native");
    if (inner && !nolvek::value_is_undefined(inner)) {
      wrapper = child;
      child = inner;
    }
  }
  if (!ui_classes::isViewInstance(vm, child)) kit::refuse(u"Instance of View/ScrollView/TextView required!");
  SkView* view = view_of(child);
  if (!view) kit::refuse(kit::message::object_destroyed);
  if (wrapper) {
    // A view accepts one wrapper, so a second wrapping object is refused rather than replacing the
    // first.
    if (view->wrapperObject.is_set()) kit::refuse(u"Internal error, script object already set");
    view->wrapperObject.attach(vm);
    view->wrapperObject.set(wrapper);
  }
  if (view->getParent()) kit::refuse(u"Already owned");
  // Linking an ancestor below its own descendant would close a loop, and walks up the parent chain
  // would never end.
  if (parent.isSelfOrAncestor(view)) kit::refuse(u"A view cannot be added to itself or to a view inside it");
  sk_sp<SkView> keepParent = sk_ref_sp(&parent);
  sk_sp<SkView> keepChild = sk_ref_sp(view);
  SkView* linked = front ? parent.addChildFront(view) : parent.addChildBack(view);
  // The parent's link takes over the reference the child's object held.
  if (linked && view->getParent() == &parent && view->scriptObjectHoldsRef) {
    // The parent is compared again above because linking may run handlers that move the child.
    // Clearing the flag before the release keeps finalize from dropping the same reference twice,
    // and keepChild holds the view through it.
    view->scriptObjectHoldsRef = false;
    view->unref();
  }
  return c.self();
}

nolvek_value find(kit::call& c, SkView& v) {
  tool::wstring name = c.text(0);
  SkView* found = v.find(name.c_str(), name.length());
  return found ? ui_classes::scriptObjectFor(c.vm(), found) : nolvek::make_null();
}

namespace {

// The children's union; false (nothing usable) without a child of any
// size, whose sentinel bounds round to nothing meaningful.
bool usable_bounds(SkView& v, SkRect* r) { return v.childrenBounds(r) && !r->isEmpty(); }

}  // namespace

nolvek_value getChildrenBounds(kit::call& c, SkView& v) {
  SkRect r;
  return usable_bounds(v, &r) ? rectResult(c.vm(), r) : noRectResult(c.vm());
}

// Each edge is rounded by itself. For left 0.4, top 1, right 9.6 and bottom 20 the answer is 20,
// and the extra results 1 to 3 are 10, 1 and 0.
nolvek_value rectResult(nolvek_vm* vm, const SkRect& r) {
  nolvek::set_nth_retval(vm, 1, nolvek::make_int(SkScalarRoundToInt(r.fRight)));
  nolvek::set_nth_retval(vm, 2, nolvek::make_int(SkScalarRoundToInt(r.fTop)));
  nolvek::set_nth_retval(vm, 3, nolvek::make_int(SkScalarRoundToInt(r.fLeft)));
  return nolvek::make_int(SkScalarRoundToInt(r.fBottom));
}

nolvek_value noRectResult(nolvek_vm* vm) {
  // The extra results are set too, so a script receiving four values gets undefined in each place.
  for (int i = 1; i <= 3; ++i) nolvek::set_nth_retval(vm, i, nolvek::make_undefined());
  return nolvek::make_undefined();
}

nolvek_value getChildrenSize(kit::call& c, SkView& v) {
  SkRect r;
  if (!usable_bounds(v, &r)) {
    nolvek::set_nth_retval(c.vm(), 1, nolvek::make_undefined());
    return nolvek::make_undefined();
  }
  // The size is rounded as a whole, not taken from rounded edges: edges 0.4 and 9.6 give a width
  // of 9, though getChildrenBounds reports 0 and 10. The width is extra result 1 and the height
  // the answer.
  nolvek::set_nth_retval(c.vm(), 1, nolvek::make_int(SkScalarRoundToInt(r.width())));
  return nolvek::make_int(SkScalarRoundToInt(r.height()));
}

nolvek_value getName(nolvek_vm* vm, SkView& v) {
  return nolvek::make_string(vm, v.getName().c_str(), uint32_t(v.getName().length()));
}

void setName(nolvek_vm*, SkView& v, nolvek_value value) {
  // A value that is not a string clears the name instead of raising an error.
  v.setName(nolvek::value_is_string(value) ? nolvek::value_to_wstring(value) : tool::wstring());
}

nolvek_value getLayout(nolvek_vm* vm, SkView& v) {
  // The cast relies on the view's layout being an SkStackViewLayout; setLayout admits no other
  // kind from a script.
  return ui_classes::newStackLayout(vm, static_cast<SkStackViewLayout*>(v.getLayout()));
}

void setLayout(nolvek_vm*, SkView& v, nolvek_value value) {
  sk_sp<SkView> keep = sk_ref_sp(&v);
  // Only null removes the layout; other values must be layout objects or they are refused.
  if (nolvek::value_is_null(value)) return v.setLayout(nullptr, true);
  v.setLayout(&kit::argument<SkStackViewLayout>(value, ui_classes::stack_layout_key, u"Instance of Layout expected!"),
              true);
}

nolvek_value getChildrenCount(nolvek_vm*, SkView& v) { return nolvek::make_int(v.childCount()); }

// Looks among direct children only, by index from 0 or by exact name, the first match winning. A
// miss, or a key of another type, ends in the refusal at the bottom.
nolvek_value getItem(nolvek_vm* vm, SkView& v, nolvek_value key) {
  SkView* found = nullptr;
  if (nolvek::value_is_int(key)) {
    found = child_at(&v, nolvek::value_to_int(key, -1));
    if (found) return ui_classes::scriptObjectFor(vm, found);
  } else if (nolvek::value_is_string(key)) {
    tool::wstring name = nolvek::value_to_wstring(key);
    // The last child links back to the first, so that step is turned into null to end the loop.
    for (SkView* c = v.firstChild(); c; c = c->nextSibling() == v.firstChild() ? nullptr : c->nextSibling())
      if (c->getName() == name) {
        found = c;
        break;
      }
    // The bound object, not the wrapper, on this path.
    if (found) return found->scriptObject.is_set() ? found->scriptObject.get() : ui_classes::newView(vm, found);
  }
  kit::refuse(u"Child with the name/index is not found");
}

// The position holds the index answered last: a non-integer starts at 0, and a stored 1 makes the
// next call look for child 2. Each call walks from the first child again, so a full pass costs
// quadratic time in the number of children.
nolvek_value iterate(nolvek_vm* vm, SkView& v, nolvek_value* position, int) {
  int index = nolvek::value_is_int(*position) ? nolvek::value_to_int(*position, -1) + 1 : 0;
  SkView* child = child_at(&v, index);
  if (!child) return nolvek::make_nothing();
  *position = nolvek::make_int(index);
  return ui_classes::scriptObjectFor(vm, child);
}

void finalize(nolvek_vm*, nolvek_value self) {
  SkView* v = view_of(self);
  if (!v) return;
  // Cleared before the release, so code run by the view's destruction finds no view behind this
  // object. A view whose reference has passed to its parent lives on in the tree.
  nolvek::put_native_data(self, nullptr);
  if (v->scriptObjectHoldsRef) {
    v->scriptObjectHoldsRef = false;
    v->unref();
  }
}

// Takes no SkView, so the kit lets an object without a view through to be answered false.
nolvek_value isValid(kit::call& c) { return nolvek::make_bool(nolvek::native_data(c.self()) != nullptr); }

nolvek_value draw(kit::call& c, SkView& v) {
  nolvek_value canvasObject = c.value(0);
  GraphicsModule* group = GraphicsModule::of(c.vm());
  if (!group || !group->isCanvas(canvasObject)) kit::refuse(u"Instance of Canvas required!");
  SkCanvas* sk = canvasForScripts(nolvek::native_data(canvasObject));
  if (!sk) kit::refuse(kit::message::object_destroyed);
  sk_sp<SkView> keep = sk_ref_sp(&v);
  ViewCanvas canvas(*sk);
  int depth = canvas.save();
  v.draw(canvas, false);
  // Going back to the count from before the save also undoes saves that drawing left open.
  canvas.restoreToCount(depth);
  return c.self();
}

// True means the view or one of its ancestors accepted the request; a view that is not focusable
// gets false.
nolvek_value setFocus(kit::call&, SkView& v) {
  sk_sp<SkView> keep = sk_ref_sp(&v);
  return nolvek::make_bool(v.setFocus());
}

nolvek_value hasFocus(kit::call&, SkView& v) { return nolvek::make_bool(v.hasFocus()); }

nolvek_value detach(kit::call& c, SkView& v) {
  v.detach(true);
  return c.self();
}

nolvek_value getParent(nolvek_vm* vm, SkView& v) {
  return v.getParent() ? ui_classes::scriptObjectFor(vm, v.getParent()) : nolvek::make_null();
}

namespace {

// Positions are bit pairs, 1 horizontal and 2 vertical, which getStretch builds and setStretch
// takes apart; reordering the names would change their meaning.
constinit const char* const stretch_names[] = {"none", "horz", "vert", "both"};

}  // namespace

nolvek_value getStretch(nolvek_vm*, SkView& v) {
  return kit::symbol(stretch_names, (v.isStretchHorz() ? 1 : 0) | (v.isStretchVert() ? 2 : 0));
}

void setStretch(nolvek_vm*, SkView& v, nolvek_value value) {
  // The choice is made before the flags are touched, so a refused value leaves the view as it was.
  // "both" gives 3 and sets both bits, "none" gives 0 and leaves them cleared.
  int bits = kit::choice(value, stretch_names, kit::message::symbol_expected, u"Unknown stretch");
  uint8_t flags = v.getFlags() & ~(SkView::kStretchHorz | SkView::kStretchVert);
  if (bits & 1) flags |= SkView::kStretchHorz;
  if (bits & 2) flags |= SkView::kStretchVert;
  sk_sp<SkView> keep = sk_ref_sp(&v);
  v.setFlags(flags);
}

}  // namespace view_members
