/*
 * Connects views to their layouts and implements the row or column layout. performLayout fetches
 * the layout from the view's tag list and hands it the view, and the layout then sets the
 * children's positions and sizes. Setting those can run handlers that change the tree or the
 * layout, so references are held and children are walked through snapshots. Suspending stops
 * performLayout for a whole subtree until it is resumed.
 */
#include "views/sk_stack_layout.h"

// ---- the view's side ----

void SkView::Layout::layoutChildren(SkView* parent) {
  if (parent->getWidth() > 0 && parent->getHeight() > 0) onLayoutChildren(parent);
}

SkView::Layout* SkView::getLayout() const {
  // The cast relies on tag kLayoutTag being used for Layout_SkTagList entries only.
  auto* entry = static_cast<Layout_SkTagList*>(findTag(kLayoutTag));
  return entry ? entry->fLayout.get() : nullptr;
}

void SkView::setLayout(Layout* layout, bool invokeLayout) {
  if (layout) {
    if (auto* entry = static_cast<Layout_SkTagList*>(findTag(kLayoutTag)))
      entry->fLayout = sk_ref_sp(layout);
    else
      addTag(new Layout_SkTagList(layout));
  } else {
    removeTag(kLayoutTag);
  }
  if (invokeLayout) performLayout();
}

void SkView::performLayout() {
  if (fLayoutSuspended) return;
  // The layout stays alive even when a handler it triggers replaces it.
  sk_sp<Layout> layout = sk_ref_sp(getLayout());
  if (!layout) return;
  sk_sp<SkView> keep = sk_ref_sp(this);
  layout->layoutChildren(this);
}

void SkView::suspendLayout() {
  // This is a flag, not a counter: one resumeLayout ends any number of suspends.
  fLayoutSuspended = true;
  ChildSnapshot children(*this, false);
  for (SkView* child : children)
    if (child->getParent() == this) child->suspendLayout();
}

void SkView::resumeLayout(bool perform) {
  sk_sp<SkView> keep = sk_ref_sp(this);
  fLayoutSuspended = false;
  {
    ChildSnapshot children(*this, false);
    for (SkView* child : children)
      if (child->getParent() == this) child->resumeLayout(false);
  }
  // The children were resumed without a layout of their own; only this view lays out, once its
  // whole subtree accepts layouts again.
  if (perform) performLayout();
}

// ---- the stack layout ----

SkScalar SkStackViewLayout::placement(Pack rule, SkScalar s, SkScalar a) {
  // A size of 40 in 100 starts at 30 for kCenter and at 60 for kEnd; kStart and kStretch start at
  // 0. A size larger than the space gives a negative offset.
  switch (rule) {
    case kCenter:
      return (a - s) * 0.5f;
    case kEnd:
      return a - s;
    default:
      return 0;
  }
}

void SkStackViewLayout::onLayoutChildren(SkView* parent) {
  const bool horz = fOrient == kHorizontal;
  const uint8_t stretchBit = horz ? SkView::kStretchHorz : SkView::kStretchVert;
  auto mainSize = [horz](const SkView* v) { return horz ? v->getWidth() : v->getHeight(); };
  auto crossSize = [horz](const SkView* v) { return horz ? v->getHeight() : v->getWidth(); };
  const SkScalar mainStart = horz ? fMargin.fLeft : fMargin.fTop;
  const SkScalar mainEnd = horz ? fMargin.fRight : fMargin.fBottom;
  const SkScalar crossStart = horz ? fMargin.fTop : fMargin.fLeft;
  const SkScalar crossEnd = horz ? fMargin.fBottom : fMargin.fRight;

  const SkScalar crossAvail = crossSize(parent) - crossStart - crossEnd;
  int n = 0, k = 0;
  SkScalar fixed = 0;
  ChildSnapshot children(*parent, false);
  for (SkView* child : children) {
    if (!child->isVisible()) continue;
    ++n;
    if (child->getFlags() & stretchBit)
      ++k;
    else
      fixed += mainSize(child);
  }
  if (n == 0) return;
  // Stretching children count here only through their spacers. With width 300, side margins 10,
  // spacer 5, one child of 50 and two that stretch, total is 2 * 5 + 50 = 60 and each share (280 -
  // 60) / 2 = 110.
  const SkScalar total = SkScalar(n - 1) * fSpacer + fixed;
  const SkScalar mainAvail = mainSize(parent) - mainStart - mainEnd;
  SkScalar pos = placement(fPack, total, mainAvail) + mainStart;
  SkScalar share = 0;
  // When nothing is free the share stays 0, and stretching children shrink to no length.
  if (k > 0 && total < mainAvail) share = (mainAvail - total) / SkScalar(k);

  for (SkView* child : children) {
    // Children that a handler removed or hid meanwhile are left alone.
    if (child->getParent() != parent || !child->isVisible()) continue;
    SkScalar cross = placement(fAlign, crossSize(child), crossAvail) + crossStart;
    if (horz) {
      child->setLeft(pos);
      child->setTop(cross);
      if (fAlign == kStretch) child->setHeight(crossAvail);
      if (child->getFlags() & stretchBit) child->setWidth(share);
    } else {
      child->setTop(pos);
      child->setLeft(cross);
      if (fAlign == kStretch) child->setWidth(crossAvail);
      if (child->getFlags() & stretchBit) child->setHeight(share);
    }
    // Reads the size after it was set, so a stretched child advances by its share: in the example
    // above, packed at the start, the children begin at 10, 65 and 180.
    pos += mainSize(child) + fSpacer;
  }
}
