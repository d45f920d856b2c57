/*
 * The root of a view tree, joining it to the host's input and to a bitmap of pixels. Pointer steps
 * become one click held from down to up, and keys go to the window's script handler before the
 * focused view. Invalidations that climb the tree are gathered in a cairo region; update redraws
 * only that region into the bitmap, and screenImage exposes the pixels. resizeBitmap has to supply
 * a bitmap before update can draw.
 */
#include "views/sk_window.h"

#include <algorithm>
#include <cmath>

#include "host/shell_host.h"
#include "views/key_names.h"
#include "views/orientation_names.h"
#include "views/sk_event.h"
#include "views/view_canvas.h"

namespace {

int32_t floor_int(double v) { return SkScalarRoundToInt(std::floor(v)); }
int32_t ceil_int(double v) { return SkScalarRoundToInt(std::ceil(v)); }

}  // namespace

// Starts visible, because invalidate and draw pass over a view without that flag.
SkWindow::SkWindow() : SkView(kVisible), fDirty(cairo_region_create()) {}

SkWindow::~SkWindow() {
  fClick.reset();
  cairo_region_destroy(fDirty);
}

// ---- input ----

bool SkWindow::dispatchPointer(int x, int y, int state) {
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  switch (state) {
    case 0:
      // A press that arrives before the last one was released drops the old click; no release step
      // is run for it here.
      fClick.reset();
      fClick.reset(hitTest(SkScalar(x), SkScalar(y)));
      if (!fClick) return false;
      doClickDown(fClick.get(), x, y);
      return true;
    case 1:
      if (!fClick) return false;
      doClickMoved(fClick.get(), x, y);
      return true;
    case 2: {
      if (!fClick) return false;
      // The click leaves the window before its last step, so a handler
      // that presses again cannot free it under the step.
      std::unique_ptr<Click> click = std::move(fClick);
      doClickUp(click.get(), x, y);
      return true;
    }
    default:
      return false;
  }
}

// The qualified call asks the window's own script handler, ahead of the focused view.
bool SkWindow::preHandleKey(int code) {
  SkEvent event(kKeyDownEventType, int32_t(code));
  return SkView::handleEvent(event);
}

bool SkWindow::preHandleKeyUp(int code) {
  SkEvent event(kKeyUpEventType, int32_t(code));
  return SkView::handleEvent(event);
}

bool SkWindow::dispatchKey(int code) {
  if (code == 0) return false;
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  if (preHandleKey(code)) return true;
  // Looked up after the window's handler, which may have moved the focus.
  if (sk_sp<SkView> focus = sk_ref_sp(focusedView())) {
    SkEvent event(kKeyDownEventType, int32_t(code));
    if (focus->handleEvent(event)) return true;
  }
  if (code == key_codes::up || code == key_codes::down) {
    // Up searches backward, down forward; when nothing is found the focus is cleared, and the key
    // counts as handled in both cases.
    if (!nextFocusable(code == key_codes::up)) takeFocusView(nullptr);
    return true;
  }
  return false;
}

bool SkWindow::dispatchKeyUp(int code) {
  if (code == 0) return false;
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  if (preHandleKeyUp(code)) return true;
  sk_sp<SkView> target = sk_ref_sp(focusedView());
  if (!target) target = keep;
  SkEvent event(kKeyUpEventType, int32_t(code));
  return target->handleEvent(event);
}

bool SkWindow::dispatchChar(int code) {
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  if (preHandleChar(code)) return true;
  sk_sp<SkView> target = sk_ref_sp(focusedView());
  if (!target) target = keep;
  SkEvent event(kCharEventType, int32_t(code));
  return target->handleEvent(event);
}

bool SkWindow::takeFocusView(SkView* view) {
  if (view == fFocus) return true;
  // Both views are referenced because focusChanged runs handlers that may unlink either of them.
  sk_sp<SkView> old = sk_ref_sp(fFocus);
  sk_sp<SkView> next = sk_ref_sp(view);
  if (old) {
    // The focus moves before the old view hears of it, so a handler that
    // asks for the focus view already sees the change under way.
    fFocus = nullptr;
    old->focusChanged(false);
  }
  fFocus = view;
  if (next) next->focusChanged(true);
  return true;
}

// ---- invalidation and drawing ----

bool SkWindow::takeInvalidation(const SkRect* rect) {
  cairo_rectangle_int_t r;
  if (rect) {
    // Rounded outwards, so the antialiased fringe of a view at a fractional
    // position is redrawn with it.
    int32_t l = floor_int(rect->fLeft), t = floor_int(rect->fTop);
    int32_t rr = ceil_int(rect->fRight), b = ceil_int(rect->fBottom);
    // Edges at 10.3 and 20.2 become 10 and 21, a width of 11. Two ints can lie further apart than
    // an int can hold, so the difference is taken in 64 bits and capped.
    r = {l, t, int(std::min<int64_t>(int64_t(rr) - l, INT32_MAX)), int(std::min<int64_t>(int64_t(b) - t, INT32_MAX))};
  } else {
    r = {0, 0, SkScalarRoundToInt(getWidth()), SkScalarRoundToInt(getHeight())};
  }
  if (r.width > 0 && r.height > 0) cairo_region_union_rectangle(fDirty, &r);
  invalidateHost(r);
  return true;
}

void SkWindow::invalidateHost(const cairo_rectangle_int_t& r) {
  if (quorvin::Host* host = quorvin::Host::instance()) host->invalidate(r.x, r.y, r.x + r.width, r.y + r.height);
}

cairo_rectangle_int_t SkWindow::dirtyBounds() const {
  cairo_rectangle_int_t r{0, 0, 0, 0};
  if (!cairo_region_is_empty(fDirty)) cairo_region_get_extents(fDirty, &r);
  return r;
}

bool SkWindow::update() {
  if (cairo_region_is_empty(fDirty)) return false;
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  // The bitmap is shared for the drawing, so a resize from a handler
  // cannot free the pixels being drawn on.
  SkBitmap target = fBitmap;
  // Freed also when making the canvas runs out of memory.
  std::unique_ptr<cairo_region_t, decltype(&cairo_region_destroy)> dirty(fDirty, cairo_region_destroy);
  // A fresh region is in place before the drawing, so what handlers invalidate meanwhile is kept
  // for the next update.
  fDirty = cairo_region_create();
  // The collected area is dropped here; resizeBitmap invalidates the whole window once it has
  // pixels.
  if (!target.readyToDraw()) return false;
  SkCanvas sk(target);
  // Many small rectangles make a slow clip: past a handful, their bounds.
  int n = cairo_region_num_rectangles(dirty.get());
  auto rect_of = [](const cairo_rectangle_int_t& r) {
    return SkRect::MakeLTRB(SkScalar(r.x), SkScalar(r.y), SkScalar(r.x) + SkScalar(r.width),
                            SkScalar(r.y) + SkScalar(r.height));
  };
  if (n > 16) {
    cairo_rectangle_int_t all;
    cairo_region_get_extents(dirty.get(), &all);
    sk.clipRect(rect_of(all));
  } else {
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(dirty.get(), i, &r);
      // A new canvas clips to the whole bitmap: the first rectangle cuts that down and the others
      // add to it. A union from the start would leave everything open.
      sk.clipRect(rect_of(r), i == 0 ? SkRegion::kIntersect_Op : SkRegion::kUnion_Op);
    }
  }
  dirty.reset();
  ViewCanvas canvas(sk);
  draw(canvas, false);
  return true;
}

// ---- bitmap and orientation ----

bool SkWindow::resizeBitmap(int width, int height, int config) {
  if (config == 0) config = fConfig;
  if (fBitmap.width() == width && fBitmap.height() == height && fBitmap.readyToDraw() && config == fConfig)
    return true;
  if (width > kMaxScreenSide || height > kMaxScreenSide) return false;
  SkBitmap bitmap;
  if (width > 0 && height > 0) {
    // Built in a local bitmap, so a failure leaves the present one and the view's size untouched.
    if (!bitmap.setConfig(SkBitmap::kARGB_8888_Config, width, height) || !bitmap.allocPixels()) return false;
    bitmap.eraseColor(0xFF000000u);
  }
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  fConfig = config;
  fBitmap = bitmap;
  setSize(SkScalar(std::max(width, 0)), SkScalar(std::max(height, 0)));
  // setSize does nothing when the size is the same, for example when only the config changed, yet
  // the new bitmap still needs a full redraw.
  invalidate(nullptr, false);
  return true;
}

quorvin::ScreenImage SkWindow::screenImage() {
  quorvin::ScreenImage image;
  if (!fBitmap.readyToDraw()) return image;
  // The pixels are not copied: they belong to fBitmap and may go when resizeBitmap replaces it.
  image.pixels = static_cast<const uint32_t*>(fBitmap.getPixels());
  image.width = fBitmap.width();
  image.height = fBitmap.height();
  image.rowBytes = fBitmap.rowBytes();
  return image;
}

void SkWindow::serviceEventQueue() { SkEvent::processDueEvents(); }

bool SkWindow::supportsOrientation(int orientation) {
  return std::find(fOrientations.begin(), fOrientations.end(), orientation) != fOrientations.end();
}

void SkWindow::setSupportsOrientation(int orientation, bool add) {
  auto at = std::find(fOrientations.begin(), fOrientations.end(), orientation);
  // Each orientation is stored at most once, so one erase is enough to remove it.
  if (add && at == fOrientations.end()) fOrientations.push_back(orientation);
  if (!add && at != fOrientations.end()) fOrientations.erase(at);
}

void SkWindow::setOrientation(int orientation, bool swap) {
  sk_sp<SkView> keep = sk_ref_sp<SkView>(this);
  if (quorvin::Host* host = quorvin::Host::instance()) {
    // The screen is turned before its size is read for the bitmap, and the handler below is called
    // only after the resize.
    if (swap) host->rotateScreen();
    resizeBitmap(host->screenWidth(), host->screenHeight(), 0);
  }
  if (const char* name = orientationName(orientation)) {
    nolvek_value arg = nolvek::make_symbol(name);
    callHandler("onOrientationChanged", &arg, 1, nullptr);
  }
}
