#pragma once
// The pointer tracking of a scroll view: one touch record per owner (the
// scroll view is the only owner, so at most one record exists), the release
// that may start a fling, double-tap detection, and the fling itself, which
// slows down exponentially from at most 1500 pixels per second.
//
// Time is read from a Clock (milliseconds) that the owner gives, so tests
// step it exactly. Every interval is an unsigned 32-bit difference of
// millisecond values, so the wrap of the 32-bit tick after 49.7 days
// changes nothing.
#include <cstdint>
#include <vector>

#include "graphics/sk_types.h"
#include "host/clock.h"

class SkFlingMotion {
 public:
  explicit SkFlingMotion(Clock& clock) : fClock(&clock) {}

  // Starts with the release velocity (pixels per second); a direction
  // close to an axis snaps onto it.
  void start(SkScalar vx, SkScalar vy);
  // The cumulative offset since the start, rounded half up; false (and the
  // fling stopped) once its speed has fallen to 5 or less.
  bool step(SkPoint* offset);
  void stop() { fActive = false; }
  bool isActive() const { return fActive; }
  SkPoint direction() const { return fDirection; }
  SkScalar speed() const { return fSpeed; }

  static constexpr SkScalar kMaxSpeed = 1500;

 private:
  Clock* fClock;
  SkPoint fDirection;
  SkScalar fSpeed = 0;
  uint32_t fStartMs = 0;
  bool fActive = false;
};

class SkTouchTracker {
 public:
  enum State { kIdle = 0, kOneTouch = 1, kTwoTouches = 2 };

  explicit SkTouchTracker(Clock& clock);

  void begin(const void* owner, SkScalar x, SkScalar y);
  // The movement since the previous position, each coordinate rounded
  // half up.
  void move(const void* owner, SkScalar x, SkScalar y, SkPoint* delta);
  // Releases the owner's touch; a release with movement starts the fling
  // unless it completes a double tap.
  void end(const void* owner);
  void reset();

  int state() const { return fState; }
  bool isIdle() const { return fState == kIdle; }
  SkFlingMotion& fling() { return fFling; }
  const SkFlingMotion& fling() const { return fFling; }

  static constexpr uint32_t kDoubleTapMs = 300;
  static constexpr SkScalar kDoubleTapDistance = 100;
  static constexpr uint32_t kResetAgeMs = 600;

 private:
  struct touch {
    const void* owner;
    SkPoint start, prev, curr;
    uint32_t prevMs, currMs;
  };

  uint32_t now() const { return uint32_t(fClock->now()); }
  touch* find(const void* owner);
  void remove(const void* owner);
  bool isDoubleTap(SkScalar x, SkScalar y);

  Clock* fClock;
  std::vector<touch> fTouches;
  int fState = kIdle;
  SkFlingMotion fFling;
  uint32_t fLastReleaseMs = 0;
  SkPoint fLastRelease;
};
