#pragma once
// The view tree: a view is a rectangle with a name, eight flags, a circular
// doubly-linked list of children (the first drawn first, at the back), a
// double-buffer cache, a suspended-drawing snapshot, an optional layout
// (tag 1 of its tag list) and a bound script object whose handlers its
// events end in ("onDraw", "onProcess", "onResize", the pointer and key
// handlers...). A linked child is held by one reference of its parent.
//
// Handlers may change the tree under a running walk: every walk keeps a
// reference on each view it calls into and walks a referenced copy of the
// child list, skipping children that left meanwhile, so no view a walk
// still uses is freed. A view can never become its own ancestor.
#include <cstdint>

#include "engine/nolvek.h"
#include "graphics/sk_bitmap.h"
#include "graphics/sk_types.h"
#include "views/sk_event_sink.h"

class ViewCanvas;
class SkEvent;

class SkView : public SkEventSink {
 public:
  enum Flag : uint8_t {
    kVisible = 1 << 0,
    kEnabled = 1 << 1,
    kFocusable = 1 << 2,
    kStretchHorz = 1 << 3,
    kStretchVert = 1 << 4,
    kNoClip = 1 << 5,
    kDoubleBuffer = 1 << 6,
    kOpaque = 1 << 7,
  };

  // One press from down to up; the target is held by its sink ID.
  struct Click {
    SkPoint curr;
    int32_t icurr[2] = {0, 0};
    int32_t state = 0;
    uint32_t targetID = 0;
  };

  class Layout : public SkRefCnt {
   public:
    // Runs only when the parent has a width and a height.
    void layoutChildren(SkView* parent);

   protected:
    virtual void onLayoutChildren(SkView* parent) = 0;
  };

  explicit SkView(uint8_t flags = 0);
  ~SkView() override;

  // ---- script binding ----
  nolvek::pinned scriptObject;
  nolvek::pinned wrapperObject;
  // The bound object holds a reference on the view: from its creation until
  // a parent's link takes the reference over. Its finalizer releases only
  // that one, so objects finalized while their VM goes cannot free views
  // that are still linked.
  bool scriptObjectHoldsRef = false;
  nolvek_vm* getScriptVM() const { return scriptObject.vm; }
  // Pins the object in its VM as this view's bound object.
  void bindScriptObject(nolvek_vm* vm, nolvek_value object);
  // The wrapper, else the bound object; no value when neither is set.
  nolvek_value scriptValue() const;

  // ---- tree ----
  SkView* getParent() const { return fParent; }
  SkView* firstChild() const { return fFirstChild; }
  SkView* lastChild() const { return fFirstChild ? fFirstChild->fPrevSibling : nullptr; }
  SkView* nextSibling() const { return fNextSibling; }
  SkView* prevSibling() const { return fPrevSibling; }
  // Last child (front). Null child, or one already there: unchanged. A
  // child that is this view or one of its ancestors is refused (null).
  SkView* addChildFront(SkView* child);
  // First child (back); the same rules.
  SkView* addChildBack(SkView* child);
  // True when `view` is this view or one of its ancestors.
  bool isSelfOrAncestor(const SkView* view) const;
  void unlinkFromParent(bool release);
  void detach(bool release);
  void removeAll();
  int childCount() const;
  // Direct children, last to first.
  SkView* find(const char16_t* name, int length) const;
  bool childrenBounds(SkRect* out) const;

  // ---- geometry and flags ----
  SkScalar getWidth() const { return fWidth; }
  SkScalar getHeight() const { return fHeight; }
  SkScalar getLeft() const { return fLoc.fX; }
  SkScalar getTop() const { return fLoc.fY; }
  SkRect getLocalBounds() const { return SkRect::MakeLTRB(0, 0, fWidth, fHeight); }
  void setSize(SkScalar width, SkScalar height);
  void setWidth(SkScalar w) { setSize(w, fHeight); }
  void setHeight(SkScalar h) { setSize(fWidth, h); }
  void setLocation(SkScalar x, SkScalar y);
  void setLeft(SkScalar x) { setLocation(x, fLoc.fY); }
  void setTop(SkScalar y) { setLocation(fLoc.fX, y); }
  // Moves the view without invalidating anything: for a parent that
  // moves many children at once and invalidates itself afterwards.
  void offsetLocation(SkScalar dx, SkScalar dy) { fLoc.set(fLoc.fX + dx, fLoc.fY + dy); }
  const tool::wstring& getName() const { return fName; }
  void setName(const tool::wstring& name) { fName = name; }
  uint8_t getFlags() const { return fFlags; }
  void setFlags(uint8_t flags);
  bool isVisible() const { return fFlags & kVisible; }
  bool isEnabled() const { return fFlags & kEnabled; }
  bool isFocusable() const { return fFlags & kFocusable; }
  bool isStretchHorz() const { return fFlags & kStretchHorz; }
  bool isStretchVert() const { return fFlags & kStretchVert; }
  bool clipToBounds() const { return !(fFlags & kNoClip); }
  bool isDoubleBuffer() const { return fFlags & kDoubleBuffer; }
  bool isOpaque() const { return fFlags & kOpaque; }
  void setVisible(bool on) { setFlag(kVisible, on); }
  void setEnabled(bool on) { setFlag(kEnabled, on); }
  void setFocusable(bool on) { setFlag(kFocusable, on); }
  void setStretchHorz(bool on) { setFlag(kStretchHorz, on); }
  void setStretchVert(bool on) { setFlag(kStretchVert, on); }
  void setClipToBounds(bool on) { setFlag(kNoClip, !on); }
  void setDoubleBuffer(bool on) { setFlag(kDoubleBuffer, on); }
  void setOpaque(bool on) { setFlag(kOpaque, on); }

  // ---- drawing and invalidation ----
  // rect null: the whole view. rect in this view's coordinates.
  void invalidate(const SkRect* rect, bool contentUnchanged);
  void invalidateAll() { invalidate(nullptr, false); }
  void draw(ViewCanvas& canvas, bool ignoreSnapshot);
  void callOnDraw(ViewCanvas& canvas);
  // False when the cache's pixels could not be had (the view then draws
  // straight onto the canvas).
  bool updateCacheBitmap(bool reset);
  // False when the snapshot's pixels could not be had (drawing goes on).
  bool suspendDrawing();
  void resumeDrawing() { fSnapshot.reset(); }
  const SkBitmap& cacheBitmap() const { return fCache; }
  const SkBitmap& snapshotBitmap() const { return fSnapshot; }
  bool cacheDirty() const { return fCacheDirty; }

  // ---- layout ----
  Layout* getLayout() const;
  void setLayout(Layout* layout, bool invokeLayout);
  bool isLayoutSuspended() const { return fLayoutSuspended; }

  // ---- input (click dispatch, focus, keys) ----
  Click* hitTest(SkScalar x, SkScalar y);
  static bool doClickDown(Click* click, int x, int y);
  static bool doClickMoved(Click* click, int x, int y);
  static bool doClickUp(Click* click, int x, int y);
  SkView* focusedView() const;
  bool hasFocus() const { return focusedView() == this; }
  bool setFocus();
  bool findFocusTaker(SkView* candidate);
  SkView* nextFocusable(bool backward);
  void globalToLocal(SkScalar x, SkScalar y, SkPoint* local) const;

  // The symbol handed to scripts for a device key code; undefined for any
  // other code.
  static nolvek_value keyName(int code);

  // ---- virtual operations ----
  bool handleEvent(const SkEvent& event) override;
  virtual void performLayout();
  virtual void suspendLayout();
  virtual void resumeLayout(bool perform);
  virtual int process();
  virtual void drawContent(ViewCanvas& canvas);
  virtual void sizeChanged();
  virtual bool takeInvalidation(const SkRect* rect) { (void)rect; return false; }
  virtual void prepareDraw(ViewCanvas&) {}
  virtual ViewCanvas& childCanvas(ViewCanvas& canvas) { return canvas; }
  virtual void childrenDrawn(ViewCanvas&) {}
  virtual void willDrawChild(SkView*, ViewCanvas&) {}
  virtual void didDrawChild(SkView*, ViewCanvas&) {}
  virtual Click* makeClick(SkScalar x, SkScalar y);
  virtual bool passClickToChildren(SkScalar, SkScalar) { return true; }
  virtual bool trackClick(Click* click);
  virtual void focusChanged(bool gained);
  virtual bool queryFocusView(SkView** out) { (void)out; return false; }
  virtual bool takeFocusView(SkView* view) { (void)view; return false; }

  // The number of live views in the process.
  static int instances();

 protected:
  // Calls the handler of the bound object with the object and the extra
  // arguments; false when there is no object or no such function. The view
  // is kept alive during the call.
  bool callHandler(const char* name, const nolvek_value* extra, uint32_t count, nolvek_value* result);
  // The handler's answer as the events need them.
  bool callHandlerBool(const char* name, const nolvek_value* extra, uint32_t count);

 private:
  void setFlag(uint8_t bit, bool on) { setFlags(on ? uint8_t(fFlags | bit) : uint8_t(fFlags & ~bit)); }
  void linkChild(SkView* child, bool asFirst);
  bool fillBitmap(SkBitmap& bitmap, bool& fitted);
  void sendDrawEvent(const char* name, ViewCanvas& canvas);
  static bool deliverClick(Click* click, int x, int y, int state);

  tool::wstring fName;
  SkScalar fWidth = 0;
  SkScalar fHeight = 0;
  SkPoint fLoc;
  SkView* fParent = nullptr;
  SkView* fFirstChild = nullptr;
  SkView* fNextSibling = nullptr;
  SkView* fPrevSibling = nullptr;
  SkBitmap fCache;
  SkBitmap fSnapshot;
  uint8_t fFlags;
  bool fCacheDirty = true;
  bool fLayoutSuspended = false;
};

// Children of a view, referenced, in the given order: a walk over the copy
// survives handlers that change the list.
class ChildSnapshot {
 public:
  ChildSnapshot(const SkView& parent, bool frontToBack);
  ~ChildSnapshot();
  ChildSnapshot(const ChildSnapshot&) = delete;
  ChildSnapshot& operator=(const ChildSnapshot&) = delete;
  SkView* const* begin() const { return views_; }
  SkView* const* end() const { return views_ + count_; }

 private:
  SkView* inline_[16];
  SkView** views_ = inline_;
  int count_ = 0;
};
