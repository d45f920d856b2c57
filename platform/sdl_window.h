#pragma once
// The emulator's desktop window over SDL2: a fixed-size window that shows a
// 32-bit picture scaled to its client size and reports its input as
// DesktopEvents. Only the video and events subsystems are started, and
// only they are stopped again; whoever else uses SDL keeps its own. Tests
// run it with SDL_VIDEODRIVER=dummy and feed it with pushDesktopEvent.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop_input.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class SdlWindow {
 public:
  // Null with a reason when the video subsystem or the window cannot be had.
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
  // Shows width x height pixels (0xAARRGGBB words, rowBytes apart) scaled
  // to destWidth x destHeight at the client area's top-left, copied as
  // they are (no blending).
  void present(const uint32_t* pixels, int width, int height, int rowBytes, int destWidth, int destHeight);

 private:
  SdlWindow() = default;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
};

// Queues an event as if the desktop had sent it to the window (tests).
// False when the events subsystem is not running.
bool pushDesktopEvent(const DesktopEvent& event);
