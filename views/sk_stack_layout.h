#pragma once
// Layouts: a view's layout hangs in tag 1 of its tag list and places the
// children whenever the view's size or its children change. The stack
// layout puts the visible children in a row or a column with margins, a
// fixed space between them, packing along the row, alignment across it and
// an equal share of the free length for children marked to stretch.
#include <cstdint>

#include "views/sk_view.h"

inline constexpr uint8_t kLayoutTag = 1;

// The tag-list entry holding a view's layout (one reference).
class Layout_SkTagList : public SkTagList {
 public:
  explicit Layout_SkTagList(SkView::Layout* layout) : SkTagList(kLayoutTag), fLayout(sk_ref_sp(layout)) {}
  sk_sp<SkView::Layout> fLayout;
};

class SkStackViewLayout : public SkView::Layout {
 public:
  enum Orient : uint8_t { kHorizontal, kVertical };
  enum Pack : uint8_t { kStart, kCenter, kEnd, kStretch };

  void getMargin(SkRect* margin) const { *margin = fMargin; }
  void setMargin(const SkRect& margin) { fMargin = margin; }
  SkScalar getSpacer() const { return fSpacer; }
  void setSpacer(SkScalar s) { fSpacer = s; }
  Orient getOrient() const { return fOrient; }
  void setOrient(Orient o) { fOrient = o; }
  Pack getPack() const { return fPack; }
  void setPack(Pack p) { fPack = p; }
  Pack getAlign() const { return fAlign; }
  void setAlign(Pack a) { fAlign = a; }

  // The offset of a size s in an available length a under a rule.
  static SkScalar placement(Pack rule, SkScalar s, SkScalar a);

 protected:
  void onLayoutChildren(SkView* parent) override;

 private:
  SkRect fMargin;
  SkScalar fSpacer = 0;
  Orient fOrient = kHorizontal;
  Pack fPack = kStart;
  Pack fAlign = kStart;
};
