/*
 * Moves the children as a block from several sources: drags and flings started in trackClick,
 * requested scrolls and edge or dock corrections eased by process, and the stored offset put back
 * after a layout. scrollBy shifts the children but leaves fScrollOffset alone, so drag, fling and
 * easing add the same distance to it themselves. A scroll finishes only through repeated calls of
 * process, which takes at most one fling or easing step per call. The cached union of the children
 * goes stale with each move until measureBounds runs again.
 */
#include "views/sk_scroll_view.h"

#include <algorithm>
#include <cmath>

#include "views/sk_event.h"

namespace {

bool is_zero(SkPoint p) { return p.fX == 0 && p.fY == 0; }

// The number of easing steps for a distance: fewer as it shrinks, one
// below e^1.5 pixels.
int easing_steps(SkPoint d) {
  // The count is the rounded natural logarithm: 100 pixels give 4.6 and so 5 steps of 20, 4 pixels
  // give 1.4 and so a single step. Length 0 gives minus infinity, which the test below turns into
  // 1, so ease never divides by zero.
  double length = std::sqrt(double(d.fX) * d.fX + double(d.fY) * d.fY);
  double n = std::floor(std::log(length) + 0.5);
  return n > 1 ? int(std::fmin(n, 1000.0)) : 1;
}

}  // namespace

SkScrollView::SkScrollView(uint8_t flags, Clock& clock)
    : SkView(uint8_t(flags | kVisible | kFocusable)), fTracker(clock) {}

SkPoint SkScrollView::movable(SkPoint p) const {
  if (!(fScrollMode & kScrollHorz)) p.fX = 0;
  if (!(fScrollMode & kScrollVert)) p.fY = 0;
  return p;
}

void SkScrollView::setDockContent(uint8_t dock) {
  if (dock > kDockLeft || dock == fDockContent) return;
  fDockContent = dock;
}

void SkScrollView::scrollBy(SkScalar dx, SkScalar dy, bool notify) {
  if (fScrollMode == kScrollNone) return;
  bool moved = dx != 0 || dy != 0;
  // With notify set, a zero distance still gets through and calls the handlers without moving or
  // invalidating anything.
  if (!moved && !notify) return;
  if (fScrollMode == kScrollHorz) dy = 0;
  if (fScrollMode == kScrollVert) dx = 0;
  // A handler may drop the last other reference to this view, and its members are still written
  // after the loop.
  sk_sp<SkScrollView> keep = sk_ref_sp(this);
  {
    ChildSnapshot children(*this, true);
    for (SkView* child : children) {
      // A handler called for an earlier child may have taken this one out of the view.
      if (child->getParent() != this) continue;
      if (moved) child->offsetLocation(dx, dy);
      if (!child->scriptObject.is_set() || !scriptObject.is_set()) continue;
      nolvek_vm* vm = child->scriptObject.vm;
      nolvek_value fn = nolvek::fetch_prop_by_name(vm, child->scriptObject.get(), "onParentScroll");
      if (!fn || !nolvek::value_is_function(fn)) continue;
      nolvek_value argv[2] = {child->scriptObject.get(), scriptObject.get()};
      nolvek::call_function(vm, argv[1], fn, argv, 2);
    }
  }
  if (moved) {
    invalidate(nullptr, true);
    // The children lie elsewhere now, so dockOffset has to measure again before using the cache.
    fBoundsValid = false;
  }
}

bool SkScrollView::scrollTo(SkScalar x, SkScalar y) {
  if (fScrollMode == kScrollNone) return false;
  // Stores the way still to go, not the target: from offset -30 to -100 it is -70. A new request
  // replaces what was left of an earlier one.
  fPendingScroll.set(x - fScrollOffset.fX, y - fScrollOffset.fY);
  return true;
}

void SkScrollView::setPendingScroll(SkScalar dx, SkScalar dy) {
  if (fScrollMode != kScrollNone) fPendingScroll.set(dx, dy);
}

bool SkScrollView::scrollToRect(SkScalar left, SkScalar top, SkScalar right, SkScalar bottom) {
  SkPoint offset;
  if (fScrollMode == kScrollNone || !revealOffset(SkRect::MakeLTRB(left, top, right, bottom), &offset)) return false;
  fPendingScroll = offset;
  return true;
}

bool SkScrollView::revealOffset(const SkRect& r, SkPoint* offset) const {
  SkRect v = getLocalBounds();
  // A rectangle larger than the view cannot be shown whole. Past this test at most one side per
  // axis sticks out, so the sums below never mix two corrections.
  if (r.width() > v.width() || r.height() > v.height()) return false;
  if (r.fLeft >= v.fLeft && r.fTop >= v.fTop && r.fRight <= v.fRight && r.fBottom <= v.fBottom) return false;
  SkPoint o;
  if (v.fTop > r.fTop) o.fY += v.fTop - r.fTop;
  // In a view 100 high, a rectangle from 120 to 150 gives 100 - 150 = -50: the content moves up
  // until the rectangle ends at the lower edge.
  if (v.fBottom < r.fBottom) o.fY += v.fBottom - r.fBottom;
  if (v.fRight < r.fRight) o.fX += v.fRight - r.fRight;
  if (v.fLeft > r.fLeft) o.fX += v.fLeft - r.fLeft;
  *offset = o;
  return true;
}

bool SkScrollView::measureBounds() {
  SkRect r;
  fHasBounds = childrenBounds(&r) && !r.isEmpty();
  fBoundsCache = fHasBounds ? r : SkRect{};
  fBoundsValid = true;
  return fHasBounds;
}

bool SkScrollView::dockOffset(SkPoint* offset) {
  if (!fBoundsValid) measureBounds();
  // Children without any size have no edges to correct.
  if (!fHasBounds) return false;
  const SkRect v = getLocalBounds();
  const SkRect& b = fBoundsCache;
  bool fits = v.width() >= b.width() && v.height() >= b.height();
  // Docking applies only when the content fits along both axes; larger content is just kept from
  // leaving a gap at an edge.
  if (fits && fDockContent == kDockNone) return false;
  SkPoint o;
  if (fits) {
    auto any = [this](std::initializer_list<uint8_t> docks) {
      for (uint8_t d : docks)
        if (d == fDockContent) return true;
      return false;
    };
    if (any({kDockLeftTop, kDockTop, kDockRightTop}) && v.fTop != b.fTop) o.fY += v.fTop - b.fTop;
    if (any({kDockRightBottom, kDockBottom, kDockLeftBottom}) && v.fBottom != b.fBottom) o.fY += v.fBottom - b.fBottom;
    if (any({kDockRightTop, kDockRight, kDockRightBottom}) && v.fRight != b.fRight) o.fX += v.fRight - b.fRight;
    if (any({kDockLeftTop, kDockLeft, kDockLeftBottom}) && v.fLeft != b.fLeft) o.fX += v.fLeft - b.fLeft;
  }
  // Content off to one side comes back by the nearer of its two edges: the
  // near edge when it is larger than the view, the far one when smaller.
  if (v.fLeft < b.fLeft && v.fRight < b.fRight)
    o.fX += std::max(v.fLeft - b.fLeft, v.fRight - b.fRight);
  // In a view from 0 to 100, content from 20 to 220 gives max(-20, -120) = -20, which brings its
  // top back to 0.
  if (v.fTop < b.fTop && v.fBottom < b.fBottom)
    o.fY += std::max(v.fTop - b.fTop, v.fBottom - b.fBottom);
  if (v.fRight > b.fRight && v.fLeft > b.fLeft)
    o.fX += std::min(v.fRight - b.fRight, v.fLeft - b.fLeft);
  if (v.fBottom > b.fBottom && v.fTop > b.fTop)
    o.fY += std::min(v.fTop - b.fTop, v.fBottom - b.fBottom);
  // A correction along an axis that cannot move would never be used up.
  o = movable(o);
  if (!std::isfinite(o.fX) || !std::isfinite(o.fY) || is_zero(o)) return false;
  *offset = o;
  return true;
}

bool SkScrollView::handleEvent(const SkEvent& event) { return SkView::handleEvent(event); }

void SkScrollView::performLayout() {
  SkView::performLayout();
  // The layout has just placed the children as if unscrolled, so the whole offset is applied
  // again. The conditions match those under which a layout runs at all; without them, children
  // left in place would be shifted a second time.
  if (getLayout() && !isLayoutSuspended() && getWidth() > 0 && getHeight() > 0)
    scrollBy(fScrollOffset.fX, fScrollOffset.fY, false);
}

void SkScrollView::ease(SkPoint distance, bool pending) {
  fIsScrolling = true;
  // The count is taken anew from the remaining distance on each call, so the steps shrink towards
  // the end: 100 moves by 20, and the 80 left again by 80 / 4 = 20, then 60 by 15.
  int n = easing_steps(distance);
  SkPoint step{distance.fX / SkScalar(n), distance.fY / SkScalar(n)};
  scrollBy(step.fX, step.fY, false);
  if (pending) {
    // The last step takes exactly what is left.
    fPendingScroll = n == 1 ? SkPoint{} : SkPoint{fPendingScroll.fX - step.fX, fPendingScroll.fY - step.fY};
  }
  fScrollOffset.set(fScrollOffset.fX + step.fX, fScrollOffset.fY + step.fY);
  measureBounds();
}

int SkScrollView::process() {
  sk_sp<SkScrollView> keep = sk_ref_sp(this);
  fIsScrolling = false;
  SkPoint correction;
  if (fTracker.fling().isActive()) {
    fIsScrolling = true;
    SkPoint f;
    if (fTracker.fling().step(&f)) {
      // The fling reports a running position, so the movement of this step is its difference from
      // the last one, kept in fFlingOrigin.
      SkPoint d{f.fX - fFlingOrigin.fX, f.fY - fFlingOrigin.fY};
      fScrollOffset.set(fScrollOffset.fX + d.fX, fScrollOffset.fY + d.fY);
      fFlingOrigin = f;
      scrollBy(d.fX, d.fY, false);
    }
    // At an edge the fling stops; the correction eases in the next steps.
    if (dockOffset(&correction)) fTracker.reset();
  } else if (fTracker.isIdle()) {
    // A requested scroll goes first; edges and docking are corrected only once it is used up.
    // While the tracker is neither idle nor flinging, neither runs.
    if (!is_zero(fPendingScroll))
      ease(fPendingScroll, true);
    else if (dockOffset(&correction))
      ease(correction, false);
  }
  return SkView::process();
}

bool SkScrollView::sendClick(const Click& click) {
  SkPoint local;
  globalToLocal(SkScalar(click.icurr[0]), SkScalar(click.icurr[1]), &local);
  ChildSnapshot children(*this, true);
  for (SkView* child : children) {
    if (child->getParent() != this) continue;
    // Each child hears the tap where it lies in its own coordinates.
    SkEvent event("click");
    event.setScalar("x", local.fX - child->getLeft());
    event.setScalar("y", local.fY - child->getTop());
    // The first child that handles the click ends the search. Positions are not tested against the
    // child's size, so a child may get coordinates outside itself.
    if (SkEventSink::deliver(child, event)) return true;
  }
  return false;
}

bool SkScrollView::trackClick(Click* click) {
  if (fScrollMode == kScrollNone) return SkView::trackClick(click);
  sk_sp<SkScrollView> keep = sk_ref_sp(this);
  SkScalar x = SkScalar(click->icurr[0]), y = SkScalar(click->icurr[1]);
  switch (click->state) {
    case 0:
      // A press during a fling only stops it: the handlers are told with a zero movement and no
      // new drag begins here.
      if (fTracker.fling().isActive()) {
        fTracker.reset();
        scrollBy(0, 0, true);
        return true;
      }
      measureBounds();
      fTracker.begin(this, x, y);
      break;
    case 1:
      if (!fTracker.fling().isActive()) {
        SkPoint d;
        fTracker.move(this, x, y, &d);
        // The length counts both axes together: a move of (2, 2) is 2.8 long and dropped, (3, 1)
        // is 3.2 long and scrolls.
        if (std::sqrt(d.fX * d.fX + d.fY * d.fY) > kDragSlop) {
          fScrollOffset.set(fScrollOffset.fX + d.fX, fScrollOffset.fY + d.fY);
          scrollBy(d.fX, d.fY, false);
        }
      }
      break;
    default:
      fTracker.end(this);
      // Ending the track is what may start a fling, so this can be asked only after end().
      if (!fTracker.fling().isActive()) {
        if (sendClick(*click)) return true;
      } else {
        // The first step happens at the release and is not scrolled.
        SkPoint first;
        if (!fTracker.fling().step(&first)) return false;
        fFlingOrigin = first;
      }
      break;
  }
  return SkView::trackClick(click);
}
