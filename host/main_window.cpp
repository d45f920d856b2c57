/*
 * Turns desktop events into device input and shows the root window's picture scaled by a whole
 * factor. handleOneEvent feeds one event to handle, which passes it to the root window or runs a
 * zoom, rotation or screenshot step; present draws the picture. Both directions share zoom_: a
 * positive level multiplies the screen's sides, a negative one divides them, and pointer applies
 * the inverse. Steps that resize the client area also set repaint_pending_, which present clears.
 * The root window is looked up through the host and may be null, so its users test for it.
 */
#include "host/main_window.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/codepage.h"
#include "core/utf8.h"
#include "host/application.h"
#include "host/base/virtual_path.h"
#include "host/clock.h"
#include "host/root_window.h"
#include "host/settings.h"
#include "host/shell_host.h"
#include "platform/png_file.h"
#include "platform/sdl_window.h"

namespace quorvin {

namespace {

// Several keys may share a code: escape and clear both give 4, so a code does not lead back to one
// key. No row may use 0, which callers take as "no device key".
struct key_row {
  DesktopKey key;
  int code;
};

// The desktop keys with a device key code; the first row of a key counts.
constinit const key_row key_table[] = {
    {DesktopKey::f1, 1},        {DesktopKey::f2, 2},        {DesktopKey::f3, 5},       {DesktopKey::f4, 6},
    {DesktopKey::escape, 4},    {DesktopKey::backspace, 28}, {DesktopKey::clear, 4},   {DesktopKey::enter, 23},
    {DesktopKey::keypad_enter, 23}, {DesktopKey::up, 19},   {DesktopKey::down, 20},    {DesktopKey::left, 21},
    {DesktopKey::right, 22},    {DesktopKey::home, 3},      {DesktopKey::end, 6},      {DesktopKey::keypad0, 7},
    {DesktopKey::keypad1, 8},   {DesktopKey::keypad2, 9},   {DesktopKey::keypad3, 10}, {DesktopKey::keypad4, 11},
    {DesktopKey::keypad5, 12},  {DesktopKey::keypad6, 13},  {DesktopKey::keypad7, 14}, {DesktopKey::keypad8, 15},
    {DesktopKey::keypad9, 16},
};

// The screen's side at a zoom level.
int zoomed(int side, int level) { return level > 0 ? side * level : side / -level; }

}  // namespace

int mapVirtualKey(DesktopKey key) {
  for (const key_row& row : key_table)
    if (row.key == key) return row.code;
  return 0;
}

std::unique_ptr<MainWindow> MainWindow::create(Host& host, std::string& error) {
  const HostSettings& s = host.settings();
  int w = host.screenWidth(), h = host.screenHeight();
  std::unique_ptr<SdlWindow> window = SdlWindow::create(kTitle, s.left, s.top, w, h, error);
  if (!window) return nullptr;
  return std::unique_ptr<MainWindow>(new MainWindow(host, std::move(window)));
}

MainWindow::MainWindow(Host& host, std::unique_ptr<SdlWindow> window) : host_(host), window_(std::move(window)) {}

MainWindow::~MainWindow() = default;

RootWindow* MainWindow::root() const { return host_.app() ? host_.app()->rootWindow() : nullptr; }

std::string MainWindow::title() const { return window_->title(); }

void MainWindow::clientSize(int* width, int* height) const {
  *width = zoomed(host_.screenWidth(), zoom_);
  *height = zoomed(host_.screenHeight(), zoom_);
}

void MainWindow::handleOneEvent() {
  DesktopEvent event;
  if (window_->pollEvent(event)) handle(event);
  uint64_t now = host_.clock().now();
  // Runs whether or not an event arrived. The last service time is set to now instead of being
  // advanced by one period, so a pass that took 200 ms is followed by one service, not four.
  if (now - last_queue_service_ >= uint64_t(kEventQueuePeriodMs)) {
    last_queue_service_ = now;
    if (RootWindow* r = root()) r->serviceEventQueue();
  }
}

void MainWindow::handle(const DesktopEvent& event) {
  RootWindow* r = root();
  switch (event.kind) {
    case DesktopEvent::close:
      host_.requestQuit();
      break;
    case DesktopEvent::moved:
      writeWindowPosition(host_.settings().settingsPath, event.x, event.y);
      break;
    case DesktopEvent::activated:
      // app_paused_ starts true, so the first activation notifies the root window as well; a
      // second activation without a deactivation between them does not.
      if (app_paused_ && r) {
        host_.lock();
        r->notifyForeground();
        host_.unlock();
      }
      app_paused_ = false;
      break;
    case DesktopEvent::deactivated:
      if (r) {
        host_.lock();
        r->notifyBackground();
        host_.unlock();
      }
      app_paused_ = true;
      break;
    case DesktopEvent::exposed:
      repaint_pending_ = true;
      break;
    case DesktopEvent::button_down:
      if (r) {
        // Moves are passed on only while this is set, so hovering without the button never reaches
        // the root window.
        pointer_down_ = true;
        pointer(event, 0);
      }
      break;
    case DesktopEvent::pointer_moved:
      if (r && pointer_down_) pointer(event, 1);
      break;
    case DesktopEvent::button_up:
      if (r) {
        pointer_down_ = false;
        pointer(event, 2);
      }
      break;
    case DesktopEvent::key_down:
      if (r) {
        if (int code = mapVirtualKey(event.key)) r->dispatchKey(code);
      }
      break;
    case DesktopEvent::key_up:
      // The shortcuts act on release, so holding a key down, which repeats its down event, still
      // triggers them once.
      if (event.key == DesktopKey::f12) {
        saveScreenshot();
      } else if (event.key == DesktopKey::f11) {
        rotateScreen();
      } else if (event.ctrl) {
        if (event.key == DesktopKey::keypad_plus || event.key == DesktopKey::plus_equals ||
            event.key == DesktopKey::letter_i)
          zoomIn();
        else if (event.key == DesktopKey::keypad_minus || event.key == DesktopKey::minus ||
                 event.key == DesktopKey::letter_o)
          zoomOut();
      }
      // The root window is fetched again instead of being kept across the steps above. The
      // shortcut keys have no row in key_table, so their release maps to 0 and is not dispatched.
      if ((r = root())) {
        if (int code = mapVirtualKey(event.key)) r->dispatchKeyUp(code);
      }
      break;
    case DesktopEvent::text_input:
      text(event.text);
      break;
    case DesktopEvent::none:
      break;
  }
}

void MainWindow::pointer(const DesktopEvent& event, int state) {
  // Inverse of the zoom: at level 2 a window x of 11 becomes 5, at level -2 a window x of 10
  // becomes 20. floor rounds towards minus infinity, so -1 at level 2 stays outside the screen as
  // -1, where a plain cast would give 0.
  double f = zoom_ < 1 ? double(-zoom_) : 1.0 / zoom_;
  int x = int(std::floor(f * event.x)), y = int(std::floor(f * event.y));
  if (RootWindow* r = root()) {
    host_.lock();
    r->dispatchPointer(x, y, state);
    host_.unlock();
  }
}

void MainWindow::text(const char* utf8) {
  // One character event per UTF-16 unit, as the device delivers them: a
  // character beyond U+FFFF arrives as its two surrogates.
  tool::wstring units = tool::utf8_to_wstring(utf8, int(std::strlen(utf8)));
  // Units below 32 are control characters and are dropped; keys such as enter and backspace reach
  // the root window through their key codes instead.
  for (int i = 0; i < units.length(); ++i) {
    RootWindow* r = root();
    if (r && units[i] >= 32) r->dispatchChar(units[i]);
  }
}

// A refused level leaves zoom, size and title as they were. On a 320 by 480 screen, level -10
// gives 32 by 48 and is taken, while -11 gives 29 by 43 and is refused.
void MainWindow::applyZoom(int level) {
  int w = zoomed(host_.screenWidth(), level), h = zoomed(host_.screenHeight(), level);
  // A level whose window would be unusably small or larger than any
  // desktop is not taken.
  if (w < kMinClientSide || h < kMinClientSide || w > kMaxClientSide || h > kMaxClientSide) return;
  zoom_ = level;
  window_->setClientSize(w, h);
  char title[64];
  if (zoom_ == 1)
    std::snprintf(title, sizeof title, "%s", kTitle);
  else if (zoom_ > 1)
    std::snprintf(title, sizeof title, "Quorvin @ %dx", zoom_);
  else
    std::snprintf(title, sizeof title, "Quorvin @ 1/%dx", -zoom_);
  window_->setTitle(title);
  repaint_pending_ = true;
}

// The levels run -3, -2, 1, 2 and so on. Level 0 would divide by zero in zoomed and -1 would look
// the same as 1, so both zoom steps jump over the pair.
void MainWindow::zoomIn() { applyZoom(zoom_ == -2 ? 1 : zoom_ + 1); }

void MainWindow::zoomOut() { applyZoom(zoom_ == 1 ? -2 : zoom_ - 1); }

void MainWindow::rotateScreen() {
  int target = host_.screenWidth() < host_.screenHeight() ? 90 : 0;
  RootWindow* r = root();
  if (!r || !r->supportsOrientation(target)) return;
  r->setOrientation(target, true);
  // clientSize reads the host's screen sides, so it has to be asked after the orientation was set.
  int w, h;
  clientSize(&w, &h);
  window_->setClientSize(w, h);
  repaint_pending_ = true;
}

bool MainWindow::saveScreenshot() {
  RootWindow* r = root();
  if (!r) return false;
  ScreenImage image = r->screenImage();
  if (!image.pixels) return false;
  tool::wstring folder = host_.baseFolder();
  resolveVirtualPath(folder, true);
  std::string path = tool::utf8_of(folder + u"screenshot.png");
  // The picture is opaque: the window's bitmap starts black and views
  // draw over it.
  std::vector<uint32_t> rows(size_t(image.width) * size_t(image.height));
  // Copied row by row because rowBytes may exceed width * 4, while the PNG writer gets tightly
  // packed rows. The image is the unscaled screen, whatever the zoom.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&rows[size_t(y) * size_t(image.width)],
                reinterpret_cast<const char*>(image.pixels) + size_t(y) * size_t(image.rowBytes),
                size_t(image.width) * 4);
  std::string error;
  return writePngRgb(path, image.width, image.height, rows.data(), error);
}

void MainWindow::present() {
  RootWindow* r = root();
  if (!r) return;
  ScreenImage image = r->screenImage();
  int w = zoomed(image.width, zoom_), h = zoomed(image.height, zoom_);
  window_->present(image.pixels, image.width, image.height, image.rowBytes, w, h);
  // Cleared only once a picture was shown: without a root window the early return leaves the
  // repaint pending.
  repaint_pending_ = false;
}

}  // namespace quorvin
