#pragma once
// The application's root window as the host sees it: the main loop steps
// and redraws it, the main window hands it pointer, key, character and
// activation input, rotates it and shows its picture. The view module
// implements it; the host knows nothing of views.
#include <cstdint>

#include "host/shell_host.h"

namespace quorvin {

// The window's picture: 32-bit premultiplied 0xAARRGGBB words, rows top to
// bottom, rowBytes apart. Valid until the window changes its bitmap.
struct ScreenImage {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int rowBytes = 0;
};

class RootWindow : public LoopStep {
 public:
  // Pointer states: 0 pressed, 1 moved, 2 released; bitmap pixels.
  virtual bool dispatchPointer(int x, int y, int state) = 0;
  // Device key codes; 0 is never dispatched.
  virtual bool dispatchKey(int code) = 0;
  virtual bool dispatchKeyUp(int code) = 0;
  virtual bool dispatchChar(int code) = 0;
  virtual void notifyForeground() = 0;
  virtual void notifyBackground() = 0;
  virtual bool supportsOrientation(int orientation) = 0;
  virtual void setOrientation(int orientation, bool swap) = 0;
  virtual ScreenImage screenImage() = 0;
  // Delivers the first event queued for a view, if any (the main window's
  // 50 ms timer).
  virtual void serviceEventQueue() = 0;

 protected:
  ~RootWindow() = default;
};

}  // namespace quorvin
