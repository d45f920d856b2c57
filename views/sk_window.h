#pragma once
// The root of an application's view tree: it owns the 32-bit picture of the
// emulated screen and its dirty region, the focus view, the press in
// progress and the accepted orientations; it turns the host's pointer, key
// and character input into clicks and key events, redraws what is dirty,
// and sends the application events ("onStart", "onBackground",
// "onForeground", "onQuit", "onOrientationChanged").
#include <cairo.h>

#include <memory>
#include <vector>

#include "host/root_window.h"
#include "views/sk_view.h"

class SkWindow : public SkView, public quorvin::RootWindow {
 public:
  // The largest side of the screen bitmap: a skin or rotation asking for
  // more is refused instead of allocating a huge picture.
  static constexpr int kMaxScreenSide = 16384;

  // Visible from the start, as the screen it stands for.
  SkWindow();
  ~SkWindow() override;

  // ---- host entry points ----
  bool dispatchPointer(int x, int y, int state) override;
  bool dispatchKey(int code) override;
  bool dispatchKeyUp(int code) override;
  bool dispatchChar(int code) override;
  int process() override { return SkView::process(); }
  bool update() override;
  void notifyForeground() override { notify("onForeground"); }
  void notifyBackground() override { notify("onBackground"); }
  void notifyStart() { notify("onStart"); }
  void notifyQuit() { notify("onQuit"); }
  bool supportsOrientation(int orientation) override;
  void setSupportsOrientation(int orientation, bool add);
  const std::vector<int>& orientations() const { return fOrientations; }
  void clearOrientations() { fOrientations.clear(); }
  void setOrientation(int orientation, bool swap) override;
  quorvin::ScreenImage screenImage() override;
  void serviceEventQueue() override;

  const SkBitmap& getBitmap() const { return fBitmap; }
  // False (the old bitmap kept) when the size is refused or memory short.
  bool resizeBitmap(int width, int height, int config);
  bool isDirty() const { return !cairo_region_is_empty(fDirty); }
  // The bounds of the dirty region (empty when clean).
  cairo_rectangle_int_t dirtyBounds() const;

  // ---- view operations ----
  bool takeInvalidation(const SkRect* rect) override;
  bool queryFocusView(SkView** out) override {
    *out = fFocus;
    return true;
  }
  bool takeFocusView(SkView* view) override;

  virtual void invalidateHost(const cairo_rectangle_int_t& rect);
  virtual bool preHandleChar(int) { return false; }
  virtual bool preHandleKey(int code);
  virtual bool preHandleKeyUp(int code);

 private:
  void notify(const char* handler) { callHandler(handler, nullptr, 0, nullptr); }

  int fConfig = SkBitmap::kARGB_8888_Config;
  SkBitmap fBitmap;
  cairo_region_t* fDirty;
  std::unique_ptr<Click> fClick;
  SkView* fFocus = nullptr;
  std::vector<int> fOrientations;
};
