#include "host/shell_host.h"

#include <algorithm>
#include <cstring>

#include "core/codepage.h"
#include "core/printf.h"
#include "engine/error.h"
#include "engine/vm.h"
#include "host/application.h"
#include "host/base/flags.h"
#include "host/clock.h"
#include "host/console_sink.h"
#include "host/main_window.h"
#include "host/pending_call.h"
#include "host/script_errors.h"
#include "host/ticker.h"
#include "host/timer.h"
#include "platform/process.h"
#include "platform/stop_signal.h"

namespace quorvin {

namespace {

// Formatted log lines are cut here, as the original's buffer did.
constexpr int log_line_bytes = 2048;

std::string program_folder() {
  std::string exe = executablePath();
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

}  // namespace

Host* Host::create(const HostConfig& config) {
  if (!singleton_) {
    Host* made = new Host(config);
    singleton_ = made;
  }
  return singleton_;
}

void Host::destroy() {
  Host* host = singleton_;
  if (!host) return;
  delete host;
  singleton_ = nullptr;
}

Host::Host(const HostConfig& config) : config_(config), clock_(config.clock ? config.clock : &systemClock()) {
  if (config_.settingsPath.empty()) config_.settingsPath = defaultSettingsPath();
  settings_ = readHostSettings(config_.settingsPath, program_folder());
  screen_width_ = settings_.skin.width;
  screen_height_ = settings_.skin.height;
  application_ = std::make_unique<Application>(*this, config_.baseFolder + config_.manifestName);
  if (application_ && !application_->vm()) {
    failure_ = application_->failure();
    application_.reset();
    return;
  }
  if (application_ && (application_->orientation() == 90 || application_->orientation() == 270))
    rotateScreen();
}

Host::~Host() {
  main_window_.reset();
  {
    std::lock_guard<std::recursive_mutex> hold(event_lock_);
    for (PendingCall* call : pending_calls_) delete call;
    pending_calls_.clear();
  }
  {
    std::lock_guard<std::recursive_mutex> hold(timer_lock_);
    for (Timer* t : timers_) delete t;
    timers_.clear();
    tickers_.clear();
  }
  application_.reset();
}

::Application* Host::application() { return application_.get(); }

void Host::clearApplication() {
  // The application's destructor runs while the pointer still owns it: let
  // go of it without destroying it a second time.
  (void)application_.release();
}

bool Host::loadApplication() {
  if (!application_) return true;
  return application_->loadFile() != LoadResult::not_loaded;
}

bool Host::writeText(const tool::wstring& text) { return writeToStream(config_.console, text); }

int Host::logMessage(const char* text) {
  writeText(tool::wstring::from_utf8(text, int(std::strlen(text))));
  return 0;
}

void Host::logLine(const char* prefix, const char* format, va_list args) {
  char line[log_line_bytes];
  tool::vsnprintf(line, sizeof line, format, args);
  tool::string out(prefix);
  out += line;
  out += "\n";
  logMessage(out.c_str());
}

void Host::logInfo(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logLine("Log-M:\t", format, args);
  va_end(args);
}

void Host::logWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  logLine("Log-W:\t0\t", format, args);
  va_end(args);
}

tool::string Host::applicationId() const {
  return application_ ? application_->id().utf8() : tool::string();
}

bool Host::isDebug() const { return verbose != 0; }

bool Host::messageBox(const tool::wstring& text) {
  logInfo("%s", tool::utf8_of(text).c_str());
  return true;
}

bool Host::showImage(const tool::wstring&) { return false; }

// ---- frame statistics ----

void Host::resetFrameTiming() {
  if (statsEnabled) timing_.reset(double(clock_->now()));
}

void Host::beginFrame() {
  if (statsEnabled) timing_.begin(double(clock_->now()));
}

void Host::endFrame() {
  if (!statsEnabled) return;
  if (timing_.end(double(clock_->now()), stats_) && verbose) logInfo("FPS\t%.2f", stats_.avgFPS);
}

// ---- calls and timers ----

void Host::postEvent(PendingCall* call) {
  if (!call) return;
  std::lock_guard<std::recursive_mutex> hold(event_lock_);
  pending_calls_.push_back(call);
}

size_t Host::pendingCallCount() {
  std::lock_guard<std::recursive_mutex> hold(event_lock_);
  return pending_calls_.size();
}

size_t Host::timerCount() {
  std::lock_guard<std::recursive_mutex> hold(timer_lock_);
  return timers_.size();
}

void Host::addTimer(Timer* timer) {
  if (!timer) return;
  std::lock_guard<std::recursive_mutex> hold(timer_lock_);
  timers_.push_back(timer);
}

void Host::removeTimer(Timer* timer) {
  std::lock_guard<std::recursive_mutex> hold(timer_lock_);
  auto at = std::find(timers_.begin(), timers_.end(), timer);
  if (at != timers_.end()) timers_.erase(at);
}

// Each call is taken from the queue under the lock and run after the lock is
// released, so a worker thread posting meanwhile never waits for a script
// (and a handler that waits for a worker cannot deadlock). A call posted
// while the queue is being run still runs in this pass.
void Host::processEvents() {
  for (;;) {
    PendingCall* call;
    {
      std::lock_guard<std::recursive_mutex> hold(event_lock_);
      if (pending_calls_.empty()) break;
      call = pending_calls_.front();
      pending_calls_.pop_front();
    }
    nlv::VM* vm = call->vm();
    if (vm && nlv::value_is_set(call->target())) {
      nlv::value argv[PendingCall::max_arguments];
      call->copyArgs(argv);
      try {
        vm->call_with_argv(call->target(), call->function(), call->argc(), argv);
      } catch (const nlv::error_event&) {
        printScriptError(*vm);
      }
    }
    delete call;
  }

  std::lock_guard<std::recursive_mutex> hold(timer_lock_);
  size_t count = timers_.size();
  std::vector<Timer*> ended;
  for (size_t i = 0; i < count && i < timers_.size(); ++i) {
    Timer* t = timers_[i];
    t->tick(*clock_);
    if (t->ended()) ended.push_back(t);
  }
  for (Timer* t : ended) {
    timers_.erase(std::find(timers_.begin(), timers_.end(), t));
    t->unbind();
    delete t;
  }
  // A handler may add or remove tickers: walk a copy and step only those
  // still listed.
  std::vector<HostTicker*> tickers = tickers_;
  for (HostTicker* t : tickers)
    if (std::find(tickers_.begin(), tickers_.end(), t) != tickers_.end()) t->tick(*clock_);
}

void Host::addTicker(HostTicker* ticker) {
  if (!ticker) return;
  std::lock_guard<std::recursive_mutex> hold(timer_lock_);
  if (std::find(tickers_.begin(), tickers_.end(), ticker) == tickers_.end()) tickers_.push_back(ticker);
}

void Host::removeTicker(HostTicker* ticker) {
  std::lock_guard<std::recursive_mutex> hold(timer_lock_);
  auto at = std::find(tickers_.begin(), tickers_.end(), ticker);
  if (at != tickers_.end()) tickers_.erase(at);
}

// ---- the main loop ----

bool Host::createMainWindow(std::string& error) {
  if (!main_window_) main_window_ = MainWindow::create(*this, error);
  return main_window_ != nullptr;
}

void Host::present() {
  if (!main_window_) return;
  main_window_->present();
}

// The picture reaches the desktop window only through present, after the
// main loop's redraw, and present always shows all of it: nothing to mark.
void Host::invalidate(int, int, int, int) {}

void Host::run(LoopStep& step) {
  if (!headless_) app_loop_ran_ = true;
  quit_requested_ = false;
  int passes = 0;
  for (;;) {
    if (stopSignalled()) quit_requested_ = true;
    if (quit_requested_ || (pass_limit_ > 0 && total_passes_ >= pass_limit_)) return;
    if (main_window_) main_window_->handleOneEvent();
    uint64_t pass_start = clock_->now();
    processEvents();
    lock();
    int r = step.process();
    if (r == 0) {
      unlock();
      return;
    }
    if (!frame_timing_started_) {
      frame_timing_started_ = true;
      resetFrameTiming();
    }
    beginFrame();
    if (r == 1 && step.update()) present();
    if (main_window_ && (first_paint_pending_ || main_window_->repaintPending())) {
      present();
      first_paint_pending_ = false;
    }
    endFrame();
    unlock();
    uint64_t elapsed = clock_->now() - pass_start;
    if (elapsed < uint64_t(frame_ms)) clock_->sleep(frame_ms - int(elapsed));
    ++passes;
    ++total_passes_;
    if (passObserver && !passObserver(passes)) return;
  }
}

namespace {

// Without a window nothing else ends the loop: it ends when no timer runs
// and no call waits.
class headless_step final : public LoopStep {
 public:
  explicit headless_step(Host& host) : host_(host) {}
  int process() override { return host_.hasWork() ? 2 : 0; }

 private:
  Host& host_;
};

}  // namespace

bool Host::hasWork() {
  if (pendingCallCount() > 0 || PendingCall::openPromises() > 0) return true;
  std::lock_guard<std::recursive_mutex> hold(timer_lock_);
  for (Timer* t : timers_)
    if (t->running() && !t->ended()) return true;
  for (HostTicker* t : tickers_)
    if (t->running()) return true;
  return false;
}

void Host::runHeadless() {
  if (!application_ || app_loop_ran_ || stopSignalled() || !hasWork()) return;
  headless_step step(*this);
  headless_ = true;
  run(step);
  headless_ = false;
}

}  // namespace quorvin
