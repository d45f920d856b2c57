// Hit testing, click tracking, focus and key handling of the view tree.
#include <cmath>

#include "views/key_names.h"
#include "views/sk_view.h"

nolvek_value SkView::keyName(int code) {
  const char* name = keySymbolName(code);
  return name ? nolvek::make_symbol(name) : nolvek::make_undefined();
}

// Takes a point in this view's coordinates, with the right and bottom edges exclusive, and answers
// a click from the deepest view that makes one. A child at (10, 20) is asked about (15, 25) as (5,
// 5).
SkView::Click* SkView::hitTest(SkScalar x, SkScalar y) {
  if (x < 0 || y < 0 || x >= fWidth || y >= fHeight || !isVisible()) return nullptr;
  sk_sp<SkView> keep = sk_ref_sp(this);
  if (passClickToChildren(x, y)) {
    ChildSnapshot snapshot(*this, true);
    for (SkView* child : snapshot) {
      // An earlier child's hit test may have changed the tree through makeClick's focus request,
      // so a child that has left this view is passed over.
      if (child->fParent != this) continue;
      if (Click* c = child->hitTest(x - child->fLoc.fX, y - child->fLoc.fY)) return c;
    }
  }
  return makeClick(x, y);
}

SkView::Click* SkView::makeClick(SkScalar, SkScalar) {
  sk_sp<SkView> keep = sk_ref_sp(this);
  // The answer is ignored: a view that cannot take focus still gets the click.
  setFocus();
  Click* c = new Click();
  // The click keeps an id, not a pointer, so the view may die between press and release;
  // deliverClick then finds no target and answers false.
  c->targetID = getSinkID();
  return c;
}

void SkView::globalToLocal(SkScalar x, SkScalar y, SkPoint* local) const {
  // Subtracts the offset of this view and of every ancestor, the root included: for a view at (5,
  // 5) in a root at (10, 20), the point (18, 30) becomes (3, 5).
  for (const SkView* v = this; v; v = v->fParent) {
    x -= v->fLoc.fX;
    y -= v->fLoc.fY;
  }
  local->set(x, y);
}

bool SkView::deliverClick(Click* click, int x, int y, int state) {
  if (!click) return false;
  SkView* target = static_cast<SkView*>(SkEventSink::findByID(click->targetID));
  if (!target) return false;
  click->icurr[0] = x;
  click->icurr[1] = y;
  target->globalToLocal(SkScalar(x), SkScalar(y), &click->curr);
  click->state = state;
  sk_sp<SkView> view = sk_ref_sp(target);
  while (view) {
    if (view->trackClick(click)) return true;
    // The parent is read and referenced before the assignment releases the current view.
    view = sk_ref_sp(view->fParent);
  }
  return false;
}

bool SkView::doClickDown(Click* click, int x, int y) { return deliverClick(click, x, y, 0); }
bool SkView::doClickMoved(Click* click, int x, int y) { return deliverClick(click, x, y, 1); }
bool SkView::doClickUp(Click* click, int x, int y) { return deliverClick(click, x, y, 2); }

bool SkView::trackClick(Click* click) {
  // False lets deliverClick carry on to the parent.
  if (!scriptObject.is_set()) return false;
  const char* handler = click->state == 0 ? "onPointerPressed" : click->state == 2 ? "onPointerReleased"
                                                                                   : "onPointerDragged";
  nolvek_value args[2] = {nolvek::make_int(SkScalarRoundToInt(click->curr.fX)),
                          nolvek::make_int(SkScalarRoundToInt(click->curr.fY))};
  return callHandlerBool(handler, args, 2);
}

// ---- focus ----

SkView* SkView::focusedView() const {
  for (SkView* v = const_cast<SkView*>(this); v; v = v->fParent) {
    SkView* focus = nullptr;
    // The first view to answer the query ends the walk, even if the focus it reports is null.
    if (v->queryFocusView(&focus)) return focus;
  }
  return nullptr;
}

bool SkView::findFocusTaker(SkView* candidate) {
  for (SkView* v = this; v; v = v->fParent)
    if (v->takeFocusView(candidate)) return true;
  return false;
}

bool SkView::setFocus() {
  if (!isFocusable()) return false;
  return findFocusTaker(this);
}

namespace {

// Forward tries a view before its children, backward after them, so the two orders mirror each
// other: A with children B and C gives A, B, C forward and C, B, A backward.
SkView* find_focusable(SkView* view, bool backward) {
  sk_sp<SkView> keep = sk_ref_sp(view);
  if (!backward && view->setFocus()) return view;
  {
    ChildSnapshot children(*view, backward);
    for (SkView* child : children) {
      if (child->getParent() != view) continue;
      if (SkView* found = find_focusable(child, backward)) return found;
    }
  }
  if (backward && view->setFocus()) return view;
  return nullptr;
}

}  // namespace

// Forward looks below the focused view, then at later siblings on each level upwards, and answers
// null at the end without wrapping. Backward tries earlier siblings with their subtrees, then the
// parent.
SkView* SkView::nextFocusable(bool backward) {
  SkView* f = focusedView();
  if (!f) f = this;
  sk_sp<SkView> keep = sk_ref_sp(f);
  if (!backward) {
    {
      ChildSnapshot children(*f, false);
      for (SkView* child : children)
        if (child->getParent() == f)
          if (SkView* found = find_focusable(child, false)) return found;
    }
    for (sk_sp<SkView> v = keep; v && v->fParent; v = sk_ref_sp(v->fParent)) {
      SkView* parent = v->fParent;
      // Siblings form a ring, so meeting the first child again means the end: from the last of
      // three children the loop stops at once and the search climbs.
      for (sk_sp<SkView> s = sk_ref_sp(v->fNextSibling); s && s.get() != parent->fFirstChild;
           s = sk_ref_sp(s->fNextSibling)) {
        if (SkView* found = find_focusable(s.get(), false)) return found;
        // Once a view has moved to another parent, its sibling links no longer lead through this
        // ring.
        if (s->fParent != parent) break;
      }
      if (v->fParent != parent) break;
    }
    return nullptr;
  }
  // A root has nothing before it, so the backward search starts from the end of its own tree.
  if (!f->fParent) return find_focusable(f, true);
  for (sk_sp<SkView> v = keep; v && v->fParent; v = sk_ref_sp(v->fParent)) {
    sk_sp<SkView> parent = sk_ref_sp(v->fParent);
    // The first child's previous link leads round to the last child, so it must not be followed.
    if (v.get() != parent->fFirstChild) {
      for (sk_sp<SkView> s = sk_ref_sp(v->fPrevSibling);; s = sk_ref_sp(s->fPrevSibling)) {
        if (SkView* found = find_focusable(s.get(), true)) return found;
        if (s->fParent != parent.get() || s.get() == parent->fFirstChild) break;
      }
    }
    if (parent->setFocus()) return parent.get();
    if (v->fParent != parent.get()) break;
  }
  return nullptr;
}
