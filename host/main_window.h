#pragma once
// The main window: the desktop window that shows the emulated screen at the
// current zoom and turns desktop input into device input for the root
// window. The left button is the touch pointer, keys become device keys
// (mapVirtualKey), text becomes characters, activation changes become
// "onForeground" and "onBackground"; F11 rotates the screen, F12 saves a
// screenshot, Ctrl with plus or minus zooms.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop_input.h"

class SdlWindow;

namespace quorvin {

class Host;
class RootWindow;

// The device key code of a desktop key; 0 for keys without one.
int mapVirtualKey(DesktopKey key);

class MainWindow {
 public:
  static constexpr char kTitle[] = "Quorvin";
  // The client area stays within these sides whatever the zoom.
  static constexpr int kMinClientSide = 32;
  static constexpr int kMaxClientSide = 8192;

  // Null with a reason when the desktop window cannot be made.
  static std::unique_ptr<MainWindow> create(Host& host, std::string& error);
  ~MainWindow();

  // The period of the view module's event-queue service.
  static constexpr int kEventQueuePeriodMs = 50;

  // Takes at most one waiting event and acts on it; services the view
  // module's event queue once a period.
  void handleOneEvent();
  // Shows the root window's picture at the zoom (nothing without one).
  void present();
  // The window changed size or was uncovered since the last present: the
  // main loop shows the picture again at the end of its pass.
  bool repaintPending() const { return repaint_pending_; }

  void zoomIn();
  void zoomOut();
  void rotateScreen();
  // False when there is no root window or the file was not written.
  bool saveScreenshot();
  // The action of one event (public so tests can drive it directly).
  void handle(const DesktopEvent& event);

  int zoomLevel() const { return zoom_; }
  bool pointerDown() const { return pointer_down_; }
  bool appPaused() const { return app_paused_; }
  std::string title() const;
  // The client size for the current screen and zoom.
  void clientSize(int* width, int* height) const;

 private:
  MainWindow(Host& host, std::unique_ptr<SdlWindow> window);
  RootWindow* root() const;
  void applyZoom(int level);
  void pointer(const DesktopEvent& event, int state);
  void text(const char* utf8);

  Host& host_;
  std::unique_ptr<SdlWindow> window_;
  int zoom_ = 1;
  bool pointer_down_ = false;
  bool app_paused_ = true;
  bool repaint_pending_ = false;
  uint64_t last_queue_service_ = 0;
};

}  // namespace quorvin
