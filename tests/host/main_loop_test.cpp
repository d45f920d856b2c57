// The main loop's pacing and the order of queued calls and timers in a pass.
#include <functional>

#include "host/base/flags.h"
#include "host/pending_call.h"
#include "host/ticker.h"
#include "engine/symbol.h"
#include "host/module_groups.h"
#include "host/timer.h"
#include "host/timer_binding.h"
#include "tests/host/host_session.h"
#include "tests/host/script_app.h"
#include "tests/scratch_folder.h"

namespace qv_host_test {
namespace {

// A step that takes `work` ms per pass and ends after `passes` passes.
class timed_step final : public quorvin::LoopStep {
 public:
  timed_step(manual_clock& clock, std::vector<int> work) : clock_(clock), work_(std::move(work)) {}
  int process() override {
    if (pass_ == work_.size()) return 0;
    clock_.time += uint64_t(work_[pass_++]);
    if (on_pass) on_pass();
    return 2;
  }
  std::function<void()> on_pass;

 private:
  manual_clock& clock_;
  std::vector<int> work_;
  size_t pass_ = 0;
};

struct MainLoopTest : ::testing::Test {
  qvtest::scratch_folder folder;
  manual_clock clock;
};

TEST_F(MainLoopTest, EveryPassSleepsTheRestOfFortyMillisecondsAndLongPassesDoNot) {
  host_session session(folder, "none.app", &clock);
  timed_step step(clock, {0, 1, 2, 39, 40, 75});
  session.host->run(step);
  EXPECT_EQ(clock.sleeps, (std::vector<int>{40, 39, 38, 1}));
}

TEST_F(MainLoopTest, SteadyPassesReportTwentyFiveFramesPerSecond) {
  unsigned char saved_verbose = verbose;
  verbose = 1;
  host_session session(folder, "none.app", &clock);
  session.host->statsEnabled = true;
  timed_step step(clock, std::vector<int>(45, 2));
  session.host->run(step);
  verbose = saved_verbose;
  EXPECT_DOUBLE_EQ(session.host->stats().avgFPS, 25);
  // A frame's render time starts after the step's work: nothing is drawn here.
  EXPECT_DOUBLE_EQ(session.host->stats().maxRender, 0);
  EXPECT_NE(session.text().find("Log-M:\tFPS\t25.00\n"), std::string::npos) << session.text();
}

TEST_F(MainLoopTest, StepAnsweringZeroEndsTheLoopAtOnce) {
  host_session session(folder, "none.app", &clock);
  timed_step step(clock, {});
  session.host->run(step);
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(MainLoopTest, QueuedCallsRunInPostedOrderInTheNextPass) {
  host_session session(folder, "none.app", &clock);
  script_vm vm;
  ASSERT_TRUE(vm.run(u"var seen = \"\"; var o = { add: function(x) { seen += x; } };"));
  nlv::value o = vm.get("o");
  nlv::value add = nlv::undefined_value;
  nlv::get_property(*vm.vm, o, vm.vm->symbol("add"), &add);
  for (int i = 0; i < 10; ++i) {
    auto* call = new PendingCall(vm.vm, o, add, 1);
    call->setArg(0, nlv::int_value(i));
    session.host->postEvent(call);
  }
  EXPECT_EQ(session.host->pendingCallCount(), 10u);
  session.host->processEvents();
  EXPECT_EQ(session.host->pendingCallCount(), 0u);
  EXPECT_EQ(tool::utf8_of(nlv::text_of(vm.get("seen"))), "0123456789");
}

TEST_F(MainLoopTest, CallWithClearedTargetIsDroppedAndAnErrorDoesNotStopTheRest) {
  host_session session(folder, "none.app", &clock);
  script_vm vm;
  ASSERT_TRUE(vm.run(u"var n = 0; var o = { bad: function() { throw \"broken call\"; }, "
                     u"good: function() { n += 1; } };"));
  nlv::value o = vm.get("o"), bad, good;
  nlv::get_property(*vm.vm, o, vm.vm->symbol("bad"), &bad);
  nlv::get_property(*vm.vm, o, vm.vm->symbol("good"), &good);
  auto* dropped = new PendingCall(vm.vm, o, good, 0);
  dropped->clearTarget();
  session.host->postEvent(dropped);
  session.host->postEvent(new PendingCall(vm.vm, o, bad, 0));
  session.host->postEvent(new PendingCall(vm.vm, o, good, 0));
  session.host->processEvents();
  EXPECT_EQ(vm.get_int("n"), 1);
  EXPECT_NE(vm.text().find("broken call"), std::string::npos);
}

TEST_F(MainLoopTest, TimersTickAfterTheQueuedCallsOfThePass) {
  // The VM outlives the host, as the application's does in the program: the
  // host deletes the timer it still holds while the timer's VM is there to
  // unbind it from.
  script_vm vm;
  host_session session(folder, "none.app", &clock);
  ASSERT_TRUE(vm.run(u"var a = 0; var b = 0; var ta = { onTick: function(t) { a += 1; } };"
                     u"var tb = { onTick: function(t) { b += 1; } }; var o = { f: function() {} };"));
  quorvin::Host* host = session.host;
  nlv::value o = vm.get("o"), f;
  nlv::get_property(*vm.vm, o, vm.vm->symbol("f"), &f);
  auto* first = new Timer(10, 0);
  first->bind(vm.vm, vm.get("ta"));
  first->start(0, clock.now());
  host->postEvent(new PendingCall(vm.vm, o, f, 0));
  host->addTimer(first);
  host->processEvents();
  EXPECT_EQ(vm.get_int("a"), 1);
  EXPECT_EQ(host->timerCount(), 1u);
}

TEST_F(MainLoopTest, EndedTimersLeaveTheListInTheSamePass) {
  host_session session(folder, "none.app", &clock);
  script_vm vm;
  ASSERT_TRUE(vm.run(u"var o = { onTick: function(t) {} };"));
  auto* t = new Timer(10, 1);
  t->bind(vm.vm, vm.get("o"));
  t->start(0, clock.now());
  session.host->addTimer(t);
  session.host->processEvents();
  EXPECT_EQ(session.host->timerCount(), 1u);
  clock.time += 40;
  session.host->processEvents();
  EXPECT_EQ(session.host->timerCount(), 0u);
}

// A script VM that goes while the host stays (not the application's) takes
// its running timers out of the host's list: none is left for the host to
// tick or delete.
TEST_F(MainLoopTest, TimersOfAVMThatGoesLeaveTheList) {
  host_session session(folder, "none.app", &clock);
  int bound = Timer::instances();
  {
    script_vm vm;
    ModuleGroup group(vm.vm, ModuleGroup::no_kind);
    registerTimerClass(group, 0);
    ASSERT_TRUE(vm.run(u"var a = new Timer(10); a.start(); var b = new Timer(20); b.start();"));
    EXPECT_EQ(session.host->timerCount(), 2u);
  }
  EXPECT_EQ(session.host->timerCount(), 0u);
  EXPECT_EQ(Timer::instances(), bound);
}

// Counts its steps; a step may run a handler (as a driver's event would).
struct counting_ticker final : HostTicker {
  void tick(Clock& clock) override {
    ++ticks;
    seen = &clock;
    if (on_tick) on_tick();
  }
  bool running() const override { return false; }
  int ticks = 0;
  Clock* seen = nullptr;
  std::function<void()> on_tick;
};

// Each listed ticker steps once a pass, with the host's clock, even when
// added twice; one that an earlier ticker's step takes out is not stepped.
TEST_F(MainLoopTest, TickersStepOncePerPassUnlessTakenOutDuringIt) {
  counting_ticker a, b;
  host_session session(folder, "none.app", &clock);
  quorvin::Host* host = session.host;
  host->addTicker(&a);
  host->addTicker(&b);
  host->addTicker(&a);
  host->processEvents();
  EXPECT_EQ(a.ticks, 1);
  EXPECT_EQ(b.ticks, 1);
  EXPECT_EQ(a.seen, &clock);
  a.on_tick = [&] { host->removeTicker(&b); };
  host->processEvents();
  EXPECT_EQ(a.ticks, 2);
  EXPECT_EQ(b.ticks, 1);
  host->removeTicker(&a);
  host->processEvents();
  EXPECT_EQ(a.ticks, 2);
}

TEST_F(MainLoopTest, HeadlessRunEndsWhenNoTimerRuns) {
  script_app app({.script = "var n = 0;\n"
                            "= \"start\\n\";\n"});
  ASSERT_NE(app.vm, nullptr);
  nlv::VM* vm = app.vm;
  quorvin::Host& host = *app.session->host;
  ASSERT_TRUE(run_script(*vm, u"var o = { onTick: function(t) { n += 1; } };"));
  auto* t = new Timer(100, 3);
  t->bind(vm, global(*vm, "o"));
  t->start(0, app.clock.now());
  host.addTimer(t);
  host.runHeadless();
  nlv::value n = global(*vm, "n");
  EXPECT_EQ(nlv::int_of(n), 3);
  EXPECT_EQ(host.timerCount(), 0u);
  for (int s : app.clock.sleeps) EXPECT_EQ(s, 40);
}

}  // namespace
}  // namespace qv_host_test
