#pragma once
// The host: the single object that stands for the device an application
// runs on. It reads the settings and skin files, creates the application,
// writes the console log, keeps the frame statistics and the device's
// identity, owns the cross-thread call queue and the timer list, runs the
// main loop and offers the hooks the script classes call.
//
// It is the full form of the host that the lower libraries see through
// ::Host (host/base/host.h); inside namespace quorvin the name Host means
// this class.
#include <cstdarg>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/str.h"
#include "core/wstr.h"
#include "host/base/host.h"
#include "host/frame_timing.h"
#include "host/settings.h"

namespace nlv {
class stream;
class VM;
}  // namespace nlv

class Clock;
class HostTicker;
class PendingCall;
class Timer;

namespace quorvin {

class Application;
class MainWindow;

// One step of the main loop's pass: the root window's process step. Its
// answer: 0 ends the loop, 1 asks for drawing, anything else neither.
class LoopStep {
 public:
  virtual int process() = 0;
  // Draws the dirty views; true when something was drawn.
  virtual bool update() { return false; }

 protected:
  ~LoopStep() = default;
};

struct HostConfig {
  tool::wstring baseFolder;    // the working folder with a trailing "/"
  tool::wstring manifestName;  // relative to the base folder
  nlv::stream* console = nullptr;  // not owned
  std::string settingsPath;    // empty: the program's own settings file
  Clock* clock = nullptr;      // null: the system clock
};

class Host final : public ::Host {
 public:
  // The pass length the main loop paces itself to.
  static constexpr int frame_ms = 40;
  // The pixel configuration of bitmaps for the display (32-bit ARGB), with
  // and without a display surface.
  static constexpr int argb_config = 6;

  // Constructs the host once and stores it as the singleton after the
  // constructor has returned; later calls answer the first host.
  static Host* create(const HostConfig& config);
  static Host* instance() { return singleton_; }
  // Ends the host in order: queued calls, timers, then the application and
  // its VM. The console sink is the caller's.
  static void destroy();

  // ---- the application ----
  ::Application* application() override;
  Application* app() const { return application_.get(); }
  // Forgets the application without destroying it (its destructor calls it).
  void clearApplication();
  // Loads and runs the start-up script; false when the script could not be
  // compiled or loaded (nothing to run is not a failure).
  bool loadApplication();
  // Runs a loop without a window after the start-up script while timers
  // run or calls wait, so a console application's timers fire. An
  // application whose main loop ran (its Window.run returned) has ended:
  // nothing runs then, nor after a stop signal.
  void runHeadless();
  // True while a timer runs or a call waits.
  bool hasWork();
  // Why the application could not be loaded; empty when it was.
  const tool::wstring& failure() const { return failure_; }

  // ---- log ----
  const tool::wstring& baseFolder() const { return config_.baseFolder; }
  nlv::stream* console() const { return config_.console; }
  // Writes the text to the console; false when a character was refused.
  bool writeText(const tool::wstring& text);
  // UTF-8 text, written as it stands.
  int logMessage(const char* text) override;
  // "Log-M:\t" and "Log-W:\t0\t" lines. The format is a literal of the
  // program; outside text goes in as an argument only.
  void logInfo(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void logWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // ---- identity and device ----
  tool::string applicationId() const;
  tool::string deviceId() const { return "0xNOTAVAILABLE"; }
  tool::string publicKey() const { return settings_.publicKey.c_str(); }
  int screenWidth() const { return screen_width_; }
  int screenHeight() const { return screen_height_; }
  void rotateScreen() { std::swap(screen_width_, screen_height_); }
  const HostSettings& settings() const { return settings_; }
  const std::vector<std::string>* fontList() const override { return &settings_.skin.fonts; }
  Clock& clock() { return *clock_; }

  // ---- frame statistics ----
  bool statsEnabled = false;
  const FrameStatistics& stats() const { return stats_; }
  void resetFrameTiming();
  void beginFrame();
  void endFrame();

  // ---- cross-thread calls and timers ----
  // Any thread; the host owns the call from then on.
  void postEvent(PendingCall* call);
  // Runs the queued calls, then ticks the timers.
  void processEvents();
  void addTimer(Timer* timer);
  // Takes a timer out of the list without deleting it.
  void removeTimer(Timer* timer);
  size_t pendingCallCount();
  size_t timerCount();
  // Tickers (host/ticker.h) step after the timers; adding one twice keeps
  // one entry, and one removed during a pass is not stepped again.
  void addTicker(HostTicker* ticker);
  void removeTicker(HostTicker* ticker);

  // ---- the main loop ----
  // Passes until the step answers 0, quit is requested, a stop signal
  // (platform/stop_signal.h) arrived or the pass limit is reached. Each
  // pass first takes at most one event of the main window, when there is
  // one.
  void run(LoopStep& step);
  // At most this many passes in the host's whole life, over every loop
  // (0: no limit).
  void limitPasses(int passes) { pass_limit_ = passes; }
  void requestQuit() { quit_requested_ = true; }
  bool quitRequested() const { return quit_requested_; }
  // Called after every pass with the number of passes made so far; a false
  // answer ends the loop (a fixed number of frames, or tests that act
  // between passes).
  std::function<bool(int passes)> passObserver;

  // ---- main window and display surface ----
  // Opens the desktop window (not with /w nowindow); false with a reason.
  bool createMainWindow(std::string& error);
  MainWindow* mainWindow() const { return main_window_.get(); }
  int surfaceConfig() const { return argb_config; }
  // Shows the root window's picture; nothing without a main window.
  void present();
  // A part of the picture changed (the next present shows all of it).
  void invalidate(int left, int top, int right, int bottom);

  // ---- platform hooks (desktop behaviour) ----
  void lock() {}
  void unlock() {}
  void setGesturePress(bool, int, int, double, double) {}
  void setGestureTap(bool, int, int) {}
  void setGestureSwipe(bool, int, int) {}
  void setGesturePan(bool, int, int) {}
  void setGestureRotate(bool) {}
  void setGesturePinch(bool) {}
  bool requestKeyboard(int /*type*/, const tool::wstring& /*text*/) { return false; }
  bool hideKeyboard() { return false; }
  bool openUrl(const tool::wstring&) { return false; }
  bool backup(const tool::wstring&) { return false; }
  bool playVideo(const tool::wstring&) { return false; }
  bool recordVideo(const tool::wstring&) { return false; }
  bool showImage(const tool::wstring& path);
  // Without a window the text becomes a log line and the box counts as
  // confirmed at once.
  bool messageBox(const tool::wstring& text);
  bool isTablet() const { return false; }
  bool isDebug() const;

 private:
  explicit Host(const HostConfig& config);
  ~Host() override;
  void logLine(const char* prefix, const char* format, va_list args);

  HostConfig config_;
  Clock* clock_;
  HostSettings settings_;
  int screen_width_ = 0;
  int screen_height_ = 0;
  std::unique_ptr<Application> application_;
  tool::wstring failure_;
  FrameStatistics stats_;
  FrameTiming timing_;
  bool frame_timing_started_ = false;
  bool quit_requested_ = false;
  int pass_limit_ = 0;
  int total_passes_ = 0;
  bool headless_ = false;  // the loop that runs is runHeadless's
  bool app_loop_ran_ = false;  // Window.run started a loop
  bool first_paint_pending_ = true;
  std::unique_ptr<MainWindow> main_window_;

  std::recursive_mutex event_lock_;
  std::deque<PendingCall*> pending_calls_;
  std::recursive_mutex timer_lock_;
  std::vector<Timer*> timers_;
  std::vector<HostTicker*> tickers_;

  static inline Host* singleton_ = nullptr;
};

}  // namespace quorvin
