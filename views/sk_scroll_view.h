#pragma once
// A view whose children move as one block: a press and drag moves them by
// the pointer's movement (single moves of 3 pixels or less are dropped), a
// quick release flings them, and while nothing touches the view, content
// pulled past the edges or docked to a side eases back, as does a scroll
// the script asked for. A tap without fling reaches the children as a
// "click" event with the position in each child's own coordinates; every
// movement calls each child's "onParentScroll" (child, scroll view).
//
// Corrections only ever run along the axes the scroll mode lets move, and
// children without any size give no correction, so an easing always ends.
// Time comes from a Clock (the system's unless a test gives its own).
#include <cstdint>

#include "views/scroll_tracker.h"
#include "views/sk_view.h"

class SkScrollView : public SkView {
 public:
  enum ScrollMode : uint8_t { kScrollNone = 0, kScrollHorz = 1, kScrollVert = 2, kScrollBoth = 3 };
  enum Dock : uint8_t {
    kDockNone = 0,
    kDockLeftTop,
    kDockTop,
    kDockRightTop,
    kDockRight,
    kDockRightBottom,
    kDockBottom,
    kDockLeftBottom,
    kDockLeft,
  };

  // The flags of SkView; visible and focusable are always added.
  explicit SkScrollView(uint8_t flags = 0, Clock& clock = systemClock());

  void scrollBy(SkScalar dx, SkScalar dy, bool notify);
  bool scrollTo(SkScalar x, SkScalar y);
  void setPendingScroll(SkScalar dx, SkScalar dy);
  bool scrollToRect(SkScalar left, SkScalar top, SkScalar right, SkScalar bottom);
  // The correction docking and the edges ask for (along movable axes).
  bool dockOffset(SkPoint* offset);
  // The offset that brings r (scroll view coordinates) into view.
  bool revealOffset(const SkRect& r, SkPoint* offset) const;

  int32_t getScrollX() const { return SkScalarRoundToInt(fScrollOffset.fX); }
  int32_t getScrollY() const { return SkScalarRoundToInt(fScrollOffset.fY); }
  // Shows at the next layout; nothing moves now.
  void setScrollX(int32_t x) { fScrollOffset.fX = SkScalar(x); }
  void setScrollY(int32_t y) { fScrollOffset.fY = SkScalar(y); }
  SkPoint scrollOffset() const { return fScrollOffset; }
  SkPoint pendingScroll() const { return fPendingScroll; }
  uint8_t getScrollMode() const { return fScrollMode; }
  void setScrollMode(uint8_t mode) { fScrollMode = mode & kScrollBoth; }
  uint8_t getDockContent() const { return fDockContent; }
  void setDockContent(uint8_t dock);
  bool isScrolling() const { return fIsScrolling; }
  SkTouchTracker& tracker() { return fTracker; }

  bool handleEvent(const SkEvent& event) override;
  void performLayout() override;
  int process() override;
  bool trackClick(Click* click) override;

  static constexpr SkScalar kDragSlop = 3;

 private:
  // The union of the children's rectangles; false without a child of any
  // size.
  bool measureBounds();
  bool sendClick(const Click& click);
  // Keeps the components along the axes the mode lets move.
  SkPoint movable(SkPoint p) const;
  void ease(SkPoint distance, bool pending);

  bool fIsScrolling = false;
  SkTouchTracker fTracker;
  SkPoint fScrollOffset;
  SkPoint fFlingOrigin;
  SkPoint fPendingScroll;
  SkRect fBoundsCache;
  bool fBoundsValid = false;
  bool fHasBounds = false;
  uint8_t fScrollMode = kScrollBoth;
  uint8_t fDockContent = kDockNone;
};
