/*
 * Keeps the view tree and moves changes and drawing through it. A change climbs from a view
 * through its visible parents until one of them takes the rectangle; drawing later comes down
 * again, each view's own content before its children. Double-buffered views draw their content
 * into a cache, which invalidate marks dirty and drawContent refills. Many of these paths end in
 * callHandler, which runs script code that may relink or release views, so references are held
 * across such calls and parents are read again after them.
 */
#include "views/sk_view.h"

#include <cfloat>
#include <cstring>

#include "host/shell_host.h"
#include "graphics/canvas_event.h"
#include "graphics/graphics_module.h"
#include "views/sk_event.h"
#include "views/view_canvas.h"
#include "views/view_counters.h"

namespace {

// A bitmap side from a float size: truncated, 0 for NaN and non-positive
// values, saturated above the int range (such sizes are then refused by
// the bitmap's own limits).
int pixel_side(SkScalar v) {
  if (!(v > 0)) return 0;
  // The literal becomes 2147483648 as a float, the first value an int cannot hold, so the cast
  // below stays in range.
  if (v >= 2147483647.0f) return INT32_MAX;
  return int(v);
}

// NaN fails the comparison and becomes 0 too. setSize relies on it: a NaN side would differ even
// from itself, and each call would count as a change.
SkScalar non_negative(SkScalar v) { return v > 0 ? v : 0; }

bool intersect(SkRect& a, const SkRect& b) {
  SkRect r{std::fmax(a.fLeft, b.fLeft), std::fmax(a.fTop, b.fTop), std::fmin(a.fRight, b.fRight),
           std::fmin(a.fBottom, b.fBottom)};
  if (a.isEmpty() || b.isEmpty() || r.isEmpty()) return false;
  a = r;
  return true;
}

}  // namespace

// ---- snapshot of children ----

ChildSnapshot::ChildSnapshot(const SkView& parent, bool frontToBack) {
  int n = parent.childCount();
  // Up to 16 children fit the inline array; a 17th sends the whole list to the heap, and the
  // destructor tells the two apart by the pointer.
  if (n > int(sizeof inline_ / sizeof inline_[0])) views_ = new SkView*[size_t(n)];
  SkView* first = parent.firstChild();
  if (!first) return;
  SkView* v = frontToBack ? first->prevSibling() : first;
  for (int i = 0; i < n; ++i) {
    v->ref();
    views_[count_++] = v;
    v = frontToBack ? v->prevSibling() : v->nextSibling();
  }
}

ChildSnapshot::~ChildSnapshot() {
  for (int i = 0; i < count_; ++i) views_[i]->unref();
  if (views_ != inline_) delete[] views_;
}

// ---- construction ----

SkView::SkView(uint8_t flags) : fFlags(flags) { view_instances.up(); }

SkView::~SkView() {
  // Linked views hold a reference of their parent, so a view being
  // destroyed has no parent left to leave. Its children are let go without
  // the invalidation and focus walks, which would reach this view after
  // its derived parts are gone.
  while (SkView* child = fFirstChild) {
    if (child->fNextSibling == child) {
      fFirstChild = nullptr;
    } else {
      child->fPrevSibling->fNextSibling = child->fNextSibling;
      child->fNextSibling->fPrevSibling = child->fPrevSibling;
      fFirstChild = child->fNextSibling;
    }
    child->fParent = child->fNextSibling = child->fPrevSibling = nullptr;
    child->unref();
  }
  wrapperObject.detach();
  // The script object may live on after the view, so its native pointer is cleared while the pin
  // still gives access to it.
  if (scriptObject.is_set()) nolvek::put_native_data(scriptObject.get(), nullptr);
  scriptObject.detach();
  view_instances.down();
}

int SkView::instances() { return view_instances.count(); }

void SkView::bindScriptObject(nolvek_vm* vm, nolvek_value object) {
  scriptObject.attach(vm);
  scriptObject.set(object);
}

nolvek_value SkView::scriptValue() const {
  if (wrapperObject.is_set()) return wrapperObject.get();
  return scriptObject.get();
}

// ---- handlers ----

bool SkView::callHandler(const char* name, const nolvek_value* extra, uint32_t count, nolvek_value* result) {
  // The argument array has 8 places and the object takes the first, which leaves 7 for the extras.
  // On false no function ran and the result was not written.
  if (!scriptObject.is_set() || count > 7) return false;
  nolvek_vm* vm = scriptObject.vm;
  nolvek_value fn = nolvek::fetch_prop_by_name(vm, scriptObject.get(), name);
  if (!fn || !nolvek::value_is_function(fn)) return false;
  nolvek_value argv[8];
  argv[0] = scriptObject.get();
  for (uint32_t i = 0; i < count; ++i) argv[i + 1] = extra[i];
  sk_sp<SkView> keep = sk_ref_sp(this);
  nolvek_value r = nolvek::call_function(vm, argv[0], fn, argv, count + 1);
  if (result) *result = r;
  return true;
}

bool SkView::callHandlerBool(const char* name, const nolvek_value* extra, uint32_t count) {
  nolvek_value r = 0;
  return callHandler(name, extra, count, &r) && nolvek::value_is_true(r);
}

void SkView::sendDrawEvent(const char* name, ViewCanvas& canvas) {
  if (!scriptObject.is_set()) return;
  nolvek_vm* vm = scriptObject.vm;
  nolvek_value fn = nolvek::fetch_prop_by_name(vm, scriptObject.get(), name);
  if (!fn || !nolvek::value_is_function(fn)) return;
  // The Canvas object is made only for a handler that exists; it draws
  // only while its event is open, so a script that keeps it is refused
  // afterwards instead of drawing on a canvas that is gone.
  GraphicsModule* group = GraphicsModule::of(vm);
  canvas_event open(&canvas.sk());
  nolvek_value arg = group ? group->newCanvas(&canvas.sk()) : nolvek::make_null();
  if (!arg) arg = nolvek::make_null();
  int depth = canvas.saveCount();
  callHandler(name, &arg, 1, nullptr);
  // What the handler left saved is not the traversal's business.
  canvas.restoreToCount(depth);
}

// ---- tree ----

bool SkView::isSelfOrAncestor(const SkView* view) const {
  for (const SkView* v = this; v; v = v->fParent)
    if (v == view) return true;
  return false;
}

SkView* SkView::addChildFront(SkView* child) {
  if (!child || child == lastChild()) return child;
  if (isSelfOrAncestor(child)) return nullptr;
  linkChild(child, false);
  return child;
}

SkView* SkView::addChildBack(SkView* child) {
  if (!child || child == fFirstChild) return child;
  if (isSelfOrAncestor(child)) return nullptr;
  linkChild(child, true);
  return child;
}

void SkView::linkChild(SkView* child, bool asFirst) {
  sk_sp<SkView> keep = sk_ref_sp(this);
  // Taken before the old parent releases its own reference, which may be the last one. It then
  // becomes this parent's reference.
  child->ref();
  child->unlinkFromParent(true);
  // A handler run while the child left its old parent may have linked it
  // elsewhere or made this view its descendant: then it stays where it is.
  if (child->fParent || isSelfOrAncestor(child)) {
    child->unref();
    return;
  }
  if (!fFirstChild) {
    child->fNextSibling = child->fPrevSibling = child;
    fFirstChild = child;
  } else {
    SkView* first = fFirstChild;
    SkView* last = first->fPrevSibling;
    child->fNextSibling = first;
    child->fPrevSibling = last;
    last->fNextSibling = child;
    first->fPrevSibling = child;
    // The child goes between the last and the first one in both cases; only the head pointer
    // decides which end that is. With A and B in the ring, adding C reads A, B, C, or C, A, B once
    // the head moves to C.
    if (asFirst) fFirstChild = child;
  }
  child->fParent = this;
  child->invalidate(nullptr, false);
  performLayout();
}

void SkView::unlinkFromParent(bool release) {
  if (!fParent) return;
  sk_sp<SkView> keep = sk_ref_sp(this);
  fParent->findFocusTaker(nullptr);
  if (!fParent) return;  // a focus handler unlinked it already
  // The invalidation climbs through fParent, so it has to run before the link is cut, or the area
  // the view covered would not be redrawn.
  invalidate(nullptr, false);
  if (!fParent) return;
  SkView* parent = fParent;
  if (fNextSibling == this) {
    parent->fFirstChild = nullptr;
  } else {
    fPrevSibling->fNextSibling = fNextSibling;
    fNextSibling->fPrevSibling = fPrevSibling;
    if (parent->fFirstChild == this) parent->fFirstChild = fNextSibling;
  }
  fParent = fNextSibling = fPrevSibling = nullptr;
  if (release) unref();
}

void SkView::detach(bool release) {
  if (!fParent) return;
  // Unlinking clears fParent, and the layout must run afterwards, on the children that remain.
  sk_sp<SkView> parent = sk_ref_sp(fParent);
  unlinkFromParent(release);
  parent->performLayout();
}

void SkView::removeAll() {
  while (fFirstChild) fFirstChild->unlinkFromParent(true);
}

int SkView::childCount() const {
  int n = 0;
  if (SkView* v = fFirstChild) do {
      ++n;
      v = v->fNextSibling;
    } while (v != fFirstChild);
  return n;
}

SkView* SkView::find(const char16_t* name, int length) const {
  if (!fFirstChild) return nullptr;
  SkView* v = fFirstChild->fPrevSibling;
  for (;;) {
    // The lengths are compared first so that memcmp stays inside both strings; length counts
    // 16-bit units, hence the doubling. Walking from the last child makes the frontmost of several
    // equal names win.
    if (v->fName.length() == length && std::memcmp(v->fName.c_str(), name, size_t(length) * 2) == 0) return v;
    if (v == fFirstChild) return nullptr;
    v = v->fPrevSibling;
  }
}

// Children with a zero side are left out. Sizes 30 x 40 at (10, 20) and 10 x 10 at (50, 0) give
// left 10, top 0, right 60, bottom 60. The answer only tells whether there are children: when none
// of them counts, the rectangle stays inverted.
bool SkView::childrenBounds(SkRect* out) const {
  SkRect r = SkRect::MakeLTRB(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
  if (SkView* v = fFirstChild) do {
      if (v->fWidth != 0 && v->fHeight != 0) {
        r.fLeft = std::fmin(r.fLeft, v->fLoc.fX);
        r.fTop = std::fmin(r.fTop, v->fLoc.fY);
        r.fRight = std::fmax(r.fRight, v->fLoc.fX + v->fWidth);
        r.fBottom = std::fmax(r.fBottom, v->fLoc.fY + v->fHeight);
      }
      v = v->fNextSibling;
    } while (v != fFirstChild);
  *out = r;
  return fFirstChild != nullptr;
}

// ---- geometry and flags ----

void SkView::setSize(SkScalar width, SkScalar height) {
  width = non_negative(width);
  height = non_negative(height);
  if (width == fWidth && height == fHeight) return;
  sk_sp<SkView> keep = sk_ref_sp(this);
  // Reports the old area while the old size is still set: a view shrinking from 100 to 60 would
  // otherwise leave its last 40 units on screen.
  invalidate(nullptr, false);
  fWidth = width;
  fHeight = height;
  // The cache takes the new size through the invalidation.
  invalidate(nullptr, false);
  sizeChanged();
  performLayout();
}

void SkView::setLocation(SkScalar x, SkScalar y) {
  if (x == fLoc.fX && y == fLoc.fY) return;
  // Moving does not alter the content, so true keeps the cache; the two calls cover the place left
  // and the place entered.
  invalidate(nullptr, true);
  fLoc.set(x, y);
  invalidate(nullptr, true);
}

void SkView::setFlags(uint8_t flags) {
  uint8_t changed = flags ^ fFlags;
  if (!changed) return;
  // An invalidation stops at an invisible view, so hiding is reported by this call, before the
  // change, and showing by the one after it.
  if (changed & kVisible) invalidate(nullptr, false);
  fFlags = flags;
  if (changed & kVisible) invalidate(nullptr, false);
  if (changed & (kDoubleBuffer | kOpaque)) {
    if (!isDoubleBuffer()) fCache.reset();
    invalidate(nullptr, false);
  }
}

// ---- invalidation and drawing ----

void SkView::invalidate(const SkRect* rect, bool contentUnchanged) {
  // The cache is marked even when the view is hidden and the walk below does not start, so it is
  // redrawn once the view shows again.
  if (isDoubleBuffer() && !contentUnchanged) {
    updateCacheBitmap(true);
    fCacheDirty = true;
  }
  SkRect q;
  bool has = rect != nullptr;
  if (has) q = *rect;
  for (SkView* v = this; v && v->isVisible(); v = v->fParent) {
    if (v->clipToBounds()) {
      SkRect bounds = v->getLocalBounds();
      if (has) {
        if (!intersect(q, bounds)) return;
      } else {
        q = bounds;
        has = true;
      }
    }
    if (v->takeInvalidation(has ? &q : nullptr)) return;
    if (!v->fParent) return;
    if (has) {
      // Shifts the rectangle into the parent's coordinates: 0, 0, 10, 10 in a view at (5, 7)
      // becomes 5, 7, 15, 17. Without a rectangle there is nothing to shift, and the first
      // clipping ancestor supplies its bounds.
      q.fLeft += v->fLoc.fX;
      q.fRight += v->fLoc.fX;
      q.fTop += v->fLoc.fY;
      q.fBottom += v->fLoc.fY;
    }
  }
}

void SkView::draw(ViewCanvas& canvas, bool ignoreSnapshot) {
  if (fWidth <= 0 || fHeight <= 0 || !isVisible()) return;
  sk_sp<SkView> keep = sk_ref_sp(this);
  prepareDraw(canvas);
  SkRect r = SkRect::MakeLTRB(fLoc.fX, fLoc.fY, fLoc.fX + fWidth, fLoc.fY + fHeight);
  bool clips = clipToBounds();
  // Only a clipping view can be skipped by its bounds, since another may draw outside them.
  // Nothing has been saved yet, so nothing needs restoring.
  if (clips && canvas.quickReject(r)) return;
  int depth = canvas.save();
  if (clips) canvas.clipRect(r);
  canvas.translate(fLoc.fX, fLoc.fY);
  // The snapshot stands for the content and the children together, so no draw event is sent to
  // this view or its descendants while it is used.
  if (!ignoreSnapshot && fSnapshot.readyToDraw()) {
    canvas.drawBitmap(fSnapshot, 0, 0);
    canvas.restoreToCount(depth);
    return;
  }
  if (fParent) fParent->willDrawChild(this, canvas);
  sendDrawEvent("onBeforeDraw", canvas);
  int content = canvas.save();
  drawContent(canvas);
  canvas.restoreToCount(content);
  if (fParent) fParent->didDrawChild(this, canvas);
  ViewCanvas& children = childCanvas(canvas);
  {
    ChildSnapshot snapshot(*this, false);
    for (SkView* child : snapshot)
      if (child->fParent == this) child->draw(children, false);
  }
  childrenDrawn(canvas);
  sendDrawEvent("onAfterDraw", canvas);
  canvas.restoreToCount(depth);
}

void SkView::callOnDraw(ViewCanvas& canvas) { sendDrawEvent("onDraw", canvas); }

void SkView::drawContent(ViewCanvas& canvas) {
  if (!isDoubleBuffer()) {
    callOnDraw(canvas);
    return;
  }
  if (!fCache.readyToDraw()) updateCacheBitmap(false);
  if (!fCache.readyToDraw()) {
    // No cache could be had (a side of 0 below one pixel, or pixels
    // refused): the content goes straight onto the canvas.
    callOnDraw(canvas);
    return;
  }
  // A copy shares the pixels, so an invalidation from inside "onDraw" that
  // replaces the cache cannot free what is being drawn on.
  SkBitmap cache = fCache;
  if (fCacheDirty) {
    // Cleared before the drawing, so that an invalidation from inside "onDraw" sets it again and
    // the next draw repeats the work.
    fCacheDirty = false;
    SkCanvas sk(cache);
    ViewCanvas cacheCanvas(sk);
    callOnDraw(cacheCanvas);
  }
  canvas.drawBitmap(cache, 0, 0);
}

// The result tells of failure, fitted of pixels: a view with a side below one pixel answers true
// with fitted false, and the bitmap is left as it was.
bool SkView::fillBitmap(SkBitmap& bitmap, bool& fitted) {
  fitted = false;
  int w = pixel_side(fWidth), h = pixel_side(fHeight);
  if (w <= 0 || h <= 0) return true;
  if (!bitmap.setConfig(SkBitmap::kARGB_8888_Config, w, h) || !bitmap.allocPixels()) {
    bitmap.reset();
    return false;
  }
  bitmap.eraseColor(isOpaque() ? 0xFF000000u : 0);
  fitted = true;
  return true;
}

bool SkView::updateCacheBitmap(bool reset) {
  if (!isDoubleBuffer()) {
    if (reset) fCache.reset();
    return true;
  }
  int w = pixel_side(fWidth), h = pixel_side(fHeight);
  bool sameSize = fCache.readyToDraw() && fCache.width() == w && fCache.height() == h;
  // Clearing in place needs sole ownership of the pixels, because drawContent may hold a copy of
  // the cache it is still drawing on.
  if (reset && sameSize && fCache.pixelRef()->unique()) {
    // A new cache of the same size would only be cleared: clear this one.
    fCacheDirty = true;
    fCache.eraseColor(isOpaque() ? 0xFF000000u : 0);
    return true;
  }
  if (reset) fCache.reset();
  if (!quorvin::Host::instance()) return true;
  if (!reset && sameSize) return true;
  bool fitted;
  bool ok = fillBitmap(fCache, fitted);
  if (fitted) fCacheDirty = true;
  return ok;
}

bool SkView::suspendDrawing() {
  if (!fSnapshot.empty()) return true;
  SkBitmap snapshot;
  bool fitted;
  if (!fillBitmap(snapshot, fitted)) return false;
  if (!fitted) return true;
  {
    SkCanvas sk(snapshot);
    ViewCanvas canvas(sk);
    // draw adds the view's location, so it is taken off first: for a view at (30, 40) the two
    // translations cancel and the content starts at pixel 0, 0.
    canvas.translate(-fLoc.fX, -fLoc.fY);
    draw(canvas, true);
  }
  fSnapshot = snapshot;
  return true;
}

// ---- step and events ----

int SkView::process() {
  if (!scriptObject.is_set()) return 2;
  sk_sp<SkView> keep = sk_ref_sp(this);
  int running = 2;
  {
    ChildSnapshot snapshot(*this, true);
    for (SkView* child : snapshot) {
      if (child->fParent != this) continue;
      int r = child->process();
      if (r == 0) return 0;
      running = r == 1 ? 2 : r;
    }
  }
  if (running != 2) return running;
  nolvek_value r = 0;
  if (!callHandler("onProcess", nullptr, 0, &r)) return 2;
  return nolvek::value_to_int(r, 2);
}

void SkView::sizeChanged() {
  nolvek_value args[2] = {nolvek::make_int(SkScalarRoundToInt(fWidth)),
                          nolvek::make_int(SkScalarRoundToInt(fHeight))};
  callHandler("onResize", args, 2, nullptr);
}

void SkView::focusChanged(bool gained) {
  sk_sp<SkView> keep = sk_ref_sp(this);
  nolvek_value arg = nolvek::make_bool(gained);
  callHandler("onFocusChanged", &arg, 1, nullptr);
  invalidateAll();
}

bool SkView::handleEvent(const SkEvent& event) {
  nolvek_value arg;
  const char* handler;
  if (event.hasType(kKeyDownEventType)) {
    handler = "onKeyPressed";
    arg = keyName(event.getFast32());
  } else if (event.hasType(kKeyUpEventType)) {
    handler = "onKeyReleased";
    arg = keyName(event.getFast32());
  } else if (event.hasType(kCharEventType)) {
    handler = "onChar";
    arg = nolvek::make_int(event.getFast32());
  } else {
    return false;
  }
  // The event counts as handled only when the handler exists and answers true; otherwise a caller
  // such as SkWindow::dispatchKey goes on to its next choice.
  return callHandlerBool(handler, &arg, 1);
}
