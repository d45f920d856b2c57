// Timer tick rules, with a clock the tests move by hand: each tick() stands
// for one pass of the main loop.
#include <memory>

#include "host/timer.h"
#include "tests/host/host_fixture.h"

namespace qv_host_test {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  TimerTest() {
    EXPECT_TRUE(vm.run(u"var ticks = 0; var o = { onTick: function(t) { ticks += 1; } };"));
  }
  std::unique_ptr<Timer> make(int interval, int repeat) {
    auto t = std::make_unique<Timer>(interval, repeat);
    t->bind(vm.vm, vm.get("o"));
    return t;
  }
  // Passes of `step` ms each; the number of onTick calls they made.
  int passes(Timer& t, int count, int step) {
    int before = vm.get_int("ticks");
    for (int i = 0; i < count; ++i) {
      t.tick(clock);
      clock.time += uint64_t(step);
    }
    return vm.get_int("ticks") - before;
  }

  script_vm vm;
  manual_clock clock;
};

TEST_F(TimerTest, LimitedTimerTicksAtFirstPassThenEveryIntervalAndEndsAfterItsLastTick) {
  auto t = make(100, 3);
  t->start(0, clock.now());
  EXPECT_EQ(passes(*t, 1, 40), 1);  // at once
  EXPECT_EQ(passes(*t, 2, 40), 0);  // 40 and 80 ms: inside the interval
  EXPECT_EQ(passes(*t, 1, 40), 1);  // 120 ms: rounded up to whole passes
  EXPECT_EQ(passes(*t, 3, 40), 1);
  EXPECT_FALSE(t->ended());
  EXPECT_EQ(passes(*t, 10, 40), 0);
  EXPECT_TRUE(t->ended());
  EXPECT_EQ(t->tickCount(), 3);
}

TEST_F(TimerTest, IntervalShorterThanAPassTicksOncePerPass) {
  auto t = make(10, 0);
  t->start(0, clock.now());
  EXPECT_EQ(passes(*t, 5, 40), 5);
}

TEST_F(TimerTest, FirstTickComesAtTheFirstPassAfterTheDelay) {
  auto t = make(100, 0);
  t->start(500, clock.now());
  clock.time += 499;
  EXPECT_EQ(passes(*t, 1, 0), 0);
  clock.time += 1;
  EXPECT_EQ(passes(*t, 1, 0), 1);
}

// Delays around the floor: below it and at it there is none; one
// millisecond holds the first pass back.
TEST_F(TimerTest, DelayOfZeroOrLessIsNone) {
  struct row {
    int delay;
    int at_start, one_ms_later;
  };
  for (row r : {row{-1, 1, 0}, row{-100000, 1, 0}, row{0, 1, 0}, row{1, 0, 1}}) {
    auto t = make(100, 0);
    t->start(r.delay, clock.now());
    EXPECT_EQ(passes(*t, 1, 1), r.at_start) << "delay " << r.delay;
    EXPECT_EQ(passes(*t, 1, 0), r.one_ms_later) << "delay " << r.delay;
  }
}

TEST_F(TimerTest, RepeatOfOneTicksOnce) {
  auto t = make(10, 1);
  t->start(0, clock.now());
  EXPECT_EQ(passes(*t, 10, 40), 1);
  EXPECT_TRUE(t->ended());
}

TEST_F(TimerTest, RestartKeepsTheLastTickTime) {
  auto t = make(100, 0);
  t->start(0, clock.now());
  EXPECT_EQ(passes(*t, 1, 0), 1);
  t->stop();
  clock.time += 50;
  EXPECT_EQ(passes(*t, 1, 0), 0);  // stopped
  t->start(0, clock.now());
  EXPECT_EQ(passes(*t, 1, 0), 0);  // 50 ms after the last tick
  clock.time += 49;
  EXPECT_EQ(passes(*t, 1, 0), 0);
  clock.time += 1;
  EXPECT_EQ(passes(*t, 1, 0), 1);  // 100 ms after it
}

TEST_F(TimerTest, StoppedAndUnstartedTimersDoNothing) {
  auto t = make(10, 0);
  EXPECT_EQ(passes(*t, 3, 40), 0);
  t->start(0, clock.now());
  t->stop();
  EXPECT_EQ(passes(*t, 3, 40), 0);
}

TEST_F(TimerTest, NonFunctionHandlerStillCountsAndEnds) {
  ASSERT_TRUE(vm.run(u"var plain = { onTick: 5 };"));
  Timer t(10, 2);
  t.bind(vm.vm, vm.get("plain"));
  t.start(0, clock.now());
  for (int i = 0; i < 5; ++i) {
    t.tick(clock);
    clock.time += 40;
  }
  EXPECT_EQ(t.tickCount(), 2);
  EXPECT_TRUE(t.ended());
}

TEST_F(TimerTest, UnboundTimerNeitherCallsNorCounts) {
  auto t = make(10, 0);
  t->start(0, clock.now());
  t->unbind();
  EXPECT_TRUE(t->ended());
  EXPECT_EQ(passes(*t, 3, 40), 0);
  EXPECT_EQ(t->tickCount(), 0);
}

TEST_F(TimerTest, BoundTimerKeepsItsObjectAcrossCollections) {
  ASSERT_TRUE(vm.run(u"var count = 0; var keep = { onTick: function(t) { count += 1; } }; keep = null;"));
  Timer t(10, 0);
  ASSERT_TRUE(vm.run(u"var tmp = { onTick: function(t) { count += 10; } };"));
  t.bind(vm.vm, vm.get("tmp"));
  ASSERT_TRUE(vm.run(u"tmp = null;"));
  vm.vm->collect_garbage();
  t.start(0, clock.now());
  t.tick(clock);
  EXPECT_EQ(vm.get_int("count"), 10);
}

// The count starts at none: no test run before this one in the same program
// may leave a timer bound.
TEST_F(TimerTest, InstancesCountBoundTimersOnce) {
  int before = Timer::instances();
  EXPECT_EQ(before, 0);
  {
    auto t = make(10, 0);
    EXPECT_EQ(Timer::instances(), before + 1);
    t->unbind();
    EXPECT_EQ(Timer::instances(), before);
    t->unbind();
    EXPECT_EQ(Timer::instances(), before);
  }
  EXPECT_EQ(Timer::instances(), before);
}

TEST_F(TimerTest, HandlerErrorIsReportedAndTheTickCounts) {
  ASSERT_TRUE(vm.run(u"var bad = { onTick: function(t) { throw \"tick failed\"; } };"));
  Timer t(10, 0);
  t.bind(vm.vm, vm.get("bad"));
  t.start(0, clock.now());
  t.tick(clock);
  EXPECT_EQ(t.tickCount(), 1);
  EXPECT_NE(vm.text().find("tick failed"), std::string::npos);
}

}  // namespace
}  // namespace qv_host_test
