#include "platform/stop_signal.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>

namespace {

std::atomic<bool> stop_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

void on_stop_signal(int signal_number) {
  if (stop_requested.exchange(true)) {
    // The second request: the default action ends the program now.
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    raise(signal_number);
  }
}

}  // namespace

void catchStopSignals() {
  // The library installs its own handlers only where none is set, and
  // this hint keeps it from trying.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  stop_requested = false;
  struct sigaction action{};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool stopSignalled() { return stop_requested.load(); }
