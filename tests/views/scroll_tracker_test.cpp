// The touch tracker and the fling under a hand-stepped clock: which
// releases start a fling, with what direction and speed, and how far the
// fling has gone at given times.
#include <gtest/gtest.h>

#include "tests/case_name.h"
#include "tests/views/scroll_clock.h"
#include "views/scroll_tracker.h"

namespace {

using qvtest::step_clock;

const int kOwner = 0;

struct release_case {
  const char* name;
  SkPoint from, to;     // the last move before the release
  uint32_t moveMs;      // time between the last two positions
  bool flings;
  SkPoint direction;
  float speed;
};

std::ostream& operator<<(std::ostream& os, const release_case& c) { return os << c.name; }

class ReleaseTest : public ::testing::TestWithParam<release_case> {};

TEST_P(ReleaseTest, LastMoveGivesTheFling) {
  const release_case& c = GetParam();
  step_clock clock;
  SkTouchTracker t(clock);
  SkPoint delta;
  t.begin(&kOwner, c.from.fX, c.from.fY);
  EXPECT_EQ(t.state(), SkTouchTracker::kOneTouch);
  clock.advance(c.moveMs);
  t.move(&kOwner, c.to.fX, c.to.fY, &delta);
  t.end(&kOwner);
  EXPECT_TRUE(t.isIdle());
  ASSERT_EQ(t.fling().isActive(), c.flings);
  if (!c.flings) return;
  EXPECT_NEAR(t.fling().direction().fX, c.direction.fX, 1e-4);
  EXPECT_NEAR(t.fling().direction().fY, c.direction.fY, 1e-4);
  EXPECT_NEAR(t.fling().speed(), c.speed, 1e-2);
}

const release_case release_cases[] = {
    {"no_time_between_moves_no_fling", {0, 0}, {0, 50}, 0, false, {}, 0},
    {"slow_drag_down", {0, 0}, {0, 10}, 20, true, {0, 1}, 500},
    {"fast_drag_capped_at_1500", {0, 0}, {0, 30}, 10, true, {0, 1}, 1500},
    {"nearly_vertical_snaps_down", {0, 0}, {1, 9.95f}, 10, true, {0, 1}, 1000.0125f},
    {"nearly_horizontal_snaps_left", {50, 0}, {40, 1}, 10, true, {-1, 0}, 1004.99f},
    {"diagonal_keeps_direction", {0, 0}, {6, -8}, 10, true, {0.6f, -0.8f}, 1000},
    {"still_release_flings_at_speed_zero", {5, 5}, {5, 5}, 10, true, {0, 1}, 0},
};

INSTANTIATE_TEST_SUITE_P(Releases, ReleaseTest, ::testing::ValuesIn(release_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// (time since start in ms, the cumulative offset expected) for a fling
// straight down at the full speed.
struct fling_point {
  uint32_t ms;
  bool active;
  float offsetY;
};

TEST(FlingTest, FullSpeedOffsetsOverTime) {
  step_clock clock;
  SkFlingMotion f(clock);
  f.start(0, 3000);
  EXPECT_FLOAT_EQ(f.speed(), 1500);
  // d = 1500 - (e^-t - 0.02) * 1500
  const fling_point points[] = {
      {0, true, 30}, {100, true, 173}, {1000, true, 978}, {2000, true, 1327}, {3700, true, 1493}, {3800, false, 0},
  };
  uint32_t at = 0;
  for (const fling_point& p : points) {
    clock.advance(p.ms - at);
    at = p.ms;
    SkPoint offset;
    ASSERT_EQ(f.step(&offset), p.active) << p.ms << " ms";
    if (p.active) {
      EXPECT_EQ(offset.fX, 0) << p.ms << " ms";
      EXPECT_EQ(offset.fY, p.offsetY) << p.ms << " ms";
    }
  }
  EXPECT_FALSE(f.isActive());
}

TEST(FlingTest, SurvivesTheTickWrap) {
  step_clock clock(0xFFFFFF00u);
  SkFlingMotion f(clock);
  f.start(-1500, 0);
  clock.advance(1000);  // the 32-bit tick wraps meanwhile
  SkPoint offset;
  ASSERT_TRUE(f.step(&offset));
  EXPECT_EQ(offset.fX, -978);
}

TEST(FlingTest, SlowFlingStopsAtOnce) {
  step_clock clock;
  SkFlingMotion f(clock);
  f.start(0, 5);
  SkPoint offset;
  EXPECT_FALSE(f.step(&offset));
  EXPECT_FALSE(f.isActive());
}

// A press at from, one move to `to` 10 ms later, and the release.
void swipe(SkTouchTracker& t, step_clock& clock, SkPoint from, SkPoint to) {
  SkPoint d;
  t.begin(&kOwner, from.fX, from.fY);
  clock.advance(10);
  t.move(&kOwner, to.fX, to.fY, &d);
  t.end(&kOwner);
}

TEST(TouchTrackerTest, MoveDeltaIsRoundedHalfUp) {
  step_clock clock;
  SkTouchTracker t(clock);
  SkPoint d;
  t.begin(&kOwner, 10, 10);
  t.move(&kOwner, 12.5f, 7.5f, &d);
  EXPECT_EQ(d.fX, 3);
  EXPECT_EQ(d.fY, -2);
  t.move(&kOwner, 12.5f, 7.5f, &d);
  EXPECT_EQ(d.fX, 0);
  EXPECT_EQ(d.fY, 0);
}

TEST(TouchTrackerTest, MoveWithoutPressBeginsATouch) {
  step_clock clock;
  SkTouchTracker t(clock);
  SkPoint d{9, 9};
  t.move(&kOwner, 4, 4, &d);
  EXPECT_EQ(t.state(), SkTouchTracker::kOneTouch);
  EXPECT_EQ(d.fX, 0);
  EXPECT_EQ(d.fY, 0);
}

TEST(TouchTrackerTest, SecondReleaseNearAndSoonIsADoubleTapWithoutFling) {
  step_clock clock;
  SkTouchTracker t(clock);
  t.begin(&kOwner, 0, 0);
  t.end(&kOwner);
  clock.advance(290);
  // Exactly 100 pixels away, released 300 ms later.
  swipe(t, clock, {60, 80}, {60, 80});
  EXPECT_FALSE(t.fling().isActive());
  EXPECT_TRUE(t.isIdle());
}

TEST(TouchTrackerTest, ReleaseTooLateOrTooFarIsNoDoubleTap) {
  for (auto [waitMs, x] : {std::pair<uint32_t, float>{301, 0}, {100, 101}}) {
    step_clock clock;
    SkTouchTracker t(clock);
    t.begin(&kOwner, 0, 0);
    t.end(&kOwner);
    clock.advance(waitMs);
    swipe(t, clock, {x, 0}, {x, 20});
    EXPECT_TRUE(t.fling().isActive()) << waitMs << " ms, x " << x;
  }
}

TEST(TouchTrackerTest, FirstReleaseOfANewTrackerIsNoDoubleTap) {
  step_clock clock(0);
  SkTouchTracker t(clock);
  swipe(t, clock, {0, 0}, {0, 20});
  EXPECT_TRUE(t.fling().isActive());
}

TEST(TouchTrackerTest, ResetStopsTheFlingAndForgetsTheLastRelease) {
  step_clock clock;
  SkTouchTracker t(clock);
  swipe(t, clock, {0, 0}, {0, 20});
  ASSERT_TRUE(t.fling().isActive());
  t.reset();
  EXPECT_FALSE(t.fling().isActive());
  // A release right at (0, 0) after the reset still flings.
  swipe(t, clock, {0, 20}, {0, 0});
  EXPECT_TRUE(t.fling().isActive());
}

// The owner and a second pointer pressed, at (0, 0) and (10, 10).
class TwoTouches : public ::testing::Test {
 protected:
  TwoTouches() {
    t.begin(&kOwner, 0, 0);
    t.begin(&second, 10, 10);
  }
  const int second = 1, third = 2;
  step_clock clock;
  SkTouchTracker t{clock};
};

// A reset forgets the touches held at that moment: the pointers that press
// next are tracked afresh, the first one as a single touch.
TEST_F(TwoTouches, ResetForgetsTheHeldTouches) {
  t.reset();
  EXPECT_TRUE(t.isIdle());
  t.begin(&third, 20, 20);
  EXPECT_EQ(t.state(), SkTouchTracker::kOneTouch);
  SkPoint d;
  t.move(&kOwner, 30, 0, &d);
  EXPECT_EQ(d, SkPoint::Make(0, 0));
  EXPECT_EQ(t.state(), SkTouchTracker::kTwoTouches);
}

TEST(TouchTrackerTest, PressStopsARunningFling) {
  step_clock clock;
  SkTouchTracker t(clock);
  swipe(t, clock, {0, 0}, {0, 20});
  clock.advance(1000);
  t.begin(&kOwner, 0, 0);
  EXPECT_FALSE(t.fling().isActive());
  EXPECT_EQ(t.state(), SkTouchTracker::kOneTouch);
}

// A released touch is gone, also when its release completed a double tap:
// the next press of another pointer is a single touch, not the second of
// two.
TEST(TouchTrackerTest, ReleasedTouchIsForgotten) {
  const int other = 1;
  for (bool doubleTap : {false, true}) {
    step_clock clock;
    SkTouchTracker t(clock);
    t.begin(&kOwner, 0, 0);
    t.end(&kOwner);
    if (doubleTap) {
      clock.advance(100);
      t.begin(&kOwner, 0, 0);
      t.end(&kOwner);
    }
    clock.advance(1000);
    t.begin(&other, 50, 50);
    EXPECT_EQ(t.state(), SkTouchTracker::kOneTouch) << "double tap " << doubleTap;
    t.begin(&kOwner, 0, 0);
    EXPECT_EQ(t.state(), SkTouchTracker::kTwoTouches) << "double tap " << doubleTap;
  }
}

// Two touches are the most tracked: a third pointer's moves give no delta.
TEST_F(TwoTouches, AThirdTouchIsNotTracked) {
  t.begin(&third, 20, 20);
  SkPoint d;
  t.move(&third, 30, 20, &d);
  t.move(&third, 40, 20, &d);
  EXPECT_EQ(d, SkPoint::Make(0, 0));
  EXPECT_EQ(t.state(), SkTouchTracker::kTwoTouches);
  t.move(&second, 15, 10, &d);
  EXPECT_EQ(d, SkPoint::Make(5, 0));
}

TEST(TouchTrackerTest, EndWithoutTouchDoesNothing) {
  step_clock clock;
  SkTouchTracker t(clock);
  t.end(&kOwner);
  EXPECT_TRUE(t.isIdle());
  EXPECT_FALSE(t.fling().isActive());
}

}  // namespace
