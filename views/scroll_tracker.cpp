/*
 * Turns the pointer positions of each owner into whole-pixel scroll deltas, and the last movement
 * before a release into a fling. A touch runs through begin, move and end. The release is first
 * tested as a double tap, and only a release that is none can start the fling. The owner then
 * polls step for the offset until it answers false; a new touch or a reset stops the fling
 * earlier.
 */
#include "views/scroll_tracker.h"

#include <cmath>

namespace {

// Below this a velocity has no usable direction.
constexpr SkScalar kNearlyZero = 1.0f / 4096;
// Applies to the unit direction: a velocity of (100, 1000) has x = 0.0995 and becomes straight
// down, while its speed stays 1005.
constexpr SkScalar kAxisSnap = 0.15f;
constexpr SkScalar kStopSpeed = 5;

// Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
SkScalar rounded(SkScalar v) { return std::floor(v + 0.5f); }

}  // namespace

void SkFlingMotion::start(SkScalar vx, SkScalar vy) {
  fActive = true;
  SkScalar length = std::sqrt(vx * vx + vy * vy);
  if (std::isfinite(length) && length > kNearlyZero) {
    fDirection.set(vx / length, vy / length);
    fSpeed = std::fmin(length, kMaxSpeed);
  } else {
    // A zero or non-finite velocity gets speed 0, so the first step ends the fling before this
    // direction is used.
    fDirection.set(vx, vy);
    fSpeed = 0;
  }
  fStartMs = uint32_t(fClock->now());
  if (std::fabs(fDirection.fX) < kAxisSnap)
    fDirection.set(0, fDirection.fY < 0 ? -1.0f : 1.0f);
  else if (std::fabs(fDirection.fY) < kAxisSnap)
    fDirection.set(fDirection.fX < 0 ? -1.0f : 1.0f, 0);
}

bool SkFlingMotion::step(SkPoint* offset) {
  if (!fActive) return false;
  double t = double(uint32_t(uint32_t(fClock->now()) - fStartMs)) * 0.001;
  // With speed 1500, s is 1470 at the start and about 522 after one second, giving offsets of 30
  // and 978 along the direction. The fling ends after about 3.76 seconds.
  double s = (std::exp(-t) - 0.02) * fSpeed;
  if (s <= kStopSpeed) {
    fActive = false;
    return false;
  }
  double d = fSpeed - s;
  offset->set(SkScalar(std::floor(fDirection.fX * d + 0.5)), SkScalar(std::floor(fDirection.fY * d + 0.5)));
  return true;
}

SkTouchTracker::SkTouchTracker(Clock& clock) : fClock(&clock), fFling(clock) {
  // A fresh tracker must not take its first release for a double tap.
  fLastReleaseMs = now() - kResetAgeMs;
}

SkTouchTracker::touch* SkTouchTracker::find(const void* owner) {
  for (touch& t : fTouches)
    if (t.owner == owner) return &t;
  return nullptr;
}

void SkTouchTracker::remove(const void* owner) {
  for (auto it = fTouches.begin(); it != fTouches.end(); ++it)
    if (it->owner == owner) {
      fTouches.erase(it);
      return;
    }
}

void SkTouchTracker::begin(const void* owner, SkScalar x, SkScalar y) {
  if (find(owner)) remove(owner);
  // A third owner is ignored, and a running fling then goes on.
  if (fTouches.size() >= 2) return;
  fFling.stop();
  uint32_t ms = now();
  SkPoint p{x, y};
  fTouches.push_back(touch{owner, p, p, p, ms, ms});
  fState = fTouches.size() == 1 ? kOneTouch : kTwoTouches;
}

void SkTouchTracker::move(const void* owner, SkScalar x, SkScalar y, SkPoint* delta) {
  touch* t = find(owner);
  if (!t) {
    begin(owner, x, y);
    // Looked up again because begin may have added the record; it is still missing when two other
    // owners are tracked.
    t = find(owner);
    if (!t) {
      delta->set(0, 0);
      return;
    }
  }
  t->prev = t->curr;
  t->curr.set(x, y);
  t->prevMs = t->currMs;
  t->currMs = now();
  delta->set(rounded(t->curr.fX - t->prev.fX), rounded(t->curr.fY - t->prev.fY));
}

// Records this release whatever the answer, so each tap is measured against the one just before
// it.
bool SkTouchTracker::isDoubleTap(SkScalar x, SkScalar y) {
  uint32_t ms = now();
  SkScalar dx = x - fLastRelease.fX, dy = y - fLastRelease.fY;
  bool tap = uint32_t(ms - fLastReleaseMs) <= kDoubleTapMs && std::sqrt(dx * dx + dy * dy) <= kDoubleTapDistance;
  fLastReleaseMs = ms;
  fLastRelease.set(x, y);
  if (tap) {
    fFling.stop();
    fTouches.clear();
    fState = kIdle;
  }
  return tap;
}

void SkTouchTracker::end(const void* owner) {
  touch* t = find(owner);
  if (!t) return;
  // A double tap has already cleared the records, so t must not be used after it.
  if (isDoubleTap(t->curr.fX, t->curr.fY)) return;
  if (fTouches.size() == 1) {
    // Only the last movement before the release counts.
    double dt = double(uint32_t(t->currMs - t->prevMs)) * 0.001;
    // A touch that never moved has equal times, so a plain tap starts no fling and nothing is
    // divided by zero.
    if (dt > 0)
      fFling.start(SkScalar((t->curr.fX - t->prev.fX) / dt), SkScalar((t->curr.fY - t->prev.fY) / dt));
  }
  fState = kIdle;
  remove(owner);
}

void SkTouchTracker::reset() {
  fTouches.clear();
  fState = kIdle;
  fFling.stop();
  // As a fresh tracker: the age alone keeps the next release from being
  // taken for a double tap, wherever it is.
  fLastReleaseMs = now() - kResetAgeMs;
}
