#pragma once
// The native half of the script class Timer: a timer that the host ticks
// once per pass of its main loop and that calls its script object's
// "onTick" handler, repeatedly or a limited number of times, after an
// optional delay. While bound, the timer holds its script object pinned, so
// a running timer needs no other reference from the script; the pinned
// holder's VM is the VM the handler runs in.
#include <cstdint>

#include "engine/roots.h"
#include "engine/value.h"

class Clock;

class Timer : public nlv::pinned {
 public:
  // Interval above 0 (ms); repeat limit 0 means no limit.
  Timer(int interval, int repeatLimit);
  ~Timer();

  // Binds the script object (pins it in the VM) and counts the timer.
  void bind(nlv::VM* vm, nlv::value object);
  // Counts the timer down, clears the object's native pointer and releases
  // the pinned object when it is still bound; sets ended in every case.
  void unbind();

  void start(int delay, uint64_t now);
  void stop() { running_ = false; }
  // One step of the host's pass (see timer.cpp for the rules).
  void tick(Clock& clock);

  bool running() const { return running_; }
  bool ended() const { return ended_; }
  bool bound() const { return is_pinned(); }
  int tickCount() const { return ticks_; }
  nlv::VM* ownerVM() const { return vm; }

  // The number of bound timers in the process.
  static int instances();
  // Set by the binding: clears a script object's native pointer, so that
  // the object's methods report a disposed timer once it is unbound.
  static inline void (*clearNativePointer)(nlv::VM& vm, nlv::value object) = nullptr;

 private:
  bool last_tick_set_ = false;
  uint64_t last_tick_ = 0;
  uint64_t start_time_ = 0;
  int repeat_limit_;
  int interval_;
  int ticks_ = 0;
  int delay_ = 0;
  bool running_ = false;
  bool ended_ = false;
};
