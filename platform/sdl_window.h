#pragma once
// The emulator's desktop window over SDL2: a fixed-size window that shows a
// 32-bit picture scaled to its client size and reports its input as
// DesktopEvents. The picture is copied into the window's own surface in
// memory and handed to the desktop from there: no 3D library is loaded,
// whatever the user's environment asks of SDL. Only the video and events
// subsystems are started, and only they are stopped again; whoever else
// uses SDL keeps its own. Tests run it with SDL_VIDEODRIVER=dummy and feed
// it with pushDesktopEvent.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop_input.h"

struct SDL_Window;

class SdlWindow {
 public:
  // Null with a reason when the video subsystem or the window cannot be had.
  // The client area goes to (left, top) moved onto the first display as far
  // as it fits: past the right or bottom edge it ends at that edge, and it
  // never starts left of or above the display.
  static std::unique_ptr<SdlWindow> create(const std::string& title, int left, int top, int clientWidth,
                                           int clientHeight, std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Takes at most one waiting event; false when none waits. A pointer move
  // comes with the moves waiting right after it, as one move to the latest
  // place: the pointer's place is a state, not a queue of steps. Presses,
  // releases, keys and text keep their order and are never merged.
  bool pollEvent(DesktopEvent& out);
  void setTitle(const std::string& title);
  std::string title() const;
  // Keeps the window's position.
  void setClientSize(int width, int height);
  void clientSize(int* width, int* height) const;
  void position(int* left, int* top) const;
  // Shows width x height pixels (0xAARRGGBB words, rowBytes apart) scaled
  // to destWidth x destHeight (nearest pixel) at the client area's
  // top-left, opaque whatever their alpha; the rest of the client area is
  // white.
  void present(const uint32_t* pixels, int width, int height, int rowBytes, int destWidth, int destHeight);
  // The client area's pixel as last presented (0xRRGGBB); false outside it.
  bool clientPixel(int x, int y, uint32_t& rgb) const;

 private:
  SdlWindow() = default;
  // The window with its surface, as SDL's hints stand.
  static std::unique_ptr<SdlWindow> open(const std::string& title, int left, int top, int clientWidth,
                                         int clientHeight, std::string& error);
  SDL_Window* window_ = nullptr;
};

// Queues an event as if the desktop had sent it to the window (tests).
// False when the events subsystem is not running.
bool pushDesktopEvent(const DesktopEvent& event);
