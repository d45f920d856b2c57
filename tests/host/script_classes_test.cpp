// The script class Timer as scripts see it, in an application made with the
// host's bindings.
#include "host/host_bindings.h"
#include "host/script_errors.h"
#include "host/timer.h"
#include "tests/host/host_groups.h"
#include "tests/host/script_app.h"
#include "tests/scratch_folder.h"

namespace qv_host_test {
namespace {

class ScriptClassTest : public ::testing::Test, protected script_app {
 protected:
  ScriptClassTest()
      : script_app({.uses = "ui, net"}, [](const qvtest::scratch_folder& folder) {
          installHostBindings();
          installHostClassGroups();
          folder.write("demo/files/a.txt", "aaa");
          folder.write("demo/files/B.txt", "b");
          std::filesystem::create_directory(folder.file("demo/files/sub"));
        }) {
    EXPECT_NE(session->host->app(), nullptr);
  }
  // Runs a timer of three ticks, whose handler counts them and then runs
  // `more`, in the headless loop; the count.
  std::string ticks_of_three_tick_timer(const std::u16string& more) {
    EXPECT_EQ(run(u"var n = 0; var t = new Timer(100, 3); t.onTick = function(x) { n += 1; " + more + u" }; t.start();"),
              "");
    session->host->runHeadless();
    return run(u"= n;");
  }
};

TEST_F(ScriptClassTest, TimerTicksThreeTimesInTheLoopAndIsThenDisposed) {
  EXPECT_EQ(ticks_of_three_tick_timer(u"= \"tick \" + n + \"\\n\";"), "3");
  EXPECT_EQ(errors(u"try { t.start(); } catch (e) { = e; }"), "Disposed object exception");
  EXPECT_EQ(session->host->timerCount(), 0u);
}

// The interval runs from the end of the handler: a handler that takes 60 ms
// of a 100 ms interval is not called again at the next pass, 40 ms after
// it ended, but at the first pass 100 ms after it.
TEST_F(ScriptClassTest, TimerIntervalCountsFromTheEndOfAHandlerThatTakesTime) {
  EXPECT_EQ(run(u"var n = 0; var t = new Timer(100); t.onTick = function(x) { n += 1; System.sleep(60); };"
                u"t.start();"),
            "");
  std::string counts;
  for (int pass = 0; pass < 7; ++pass) {
    session->host->processEvents();
    clock.time += 40;
    counts += run(u"= n;");
  }
  // Passes at 0, 100, 140, 180 (120 ms after the end at 60), 280, 320, 360.
  EXPECT_EQ(counts, "1112223");
}

// A timer started by another timer's handler waits for the next pass: a
// pass ticks only the timers listed when it began.
TEST_F(ScriptClassTest, TimerStartedFromAHandlerFirstTicksInTheNextPass) {
  EXPECT_EQ(run(u"var log = \"\"; var inner = null; var outer = new Timer(1000, 1);"
                u"outer.onTick = function(x) { log += \"outer \"; inner = new Timer(10);"
                u" inner.onTick = function(y) { log += \"inner \"; }; inner.start(); };"
                u"outer.start();"),
            "");
  session->host->processEvents();
  EXPECT_EQ(run(u"= log;"), "outer ");
  clock.time += 40;
  session->host->processEvents();
  EXPECT_EQ(run(u"= log;"), "outer inner ");
}

TEST_F(ScriptClassTest, UncaughtErrorPrintsItsNameMessageAndStack) {
  std::string text = run(u"function fail() { throw new Error(\"boom\"); }\nfail();");
  EXPECT_EQ(text.substr(0, text.find('\n')), "Error: boom");
  EXPECT_NE(text.find("fail"), std::string::npos) << text;
}

TEST_F(ScriptClassTest, TimerArgumentsAreChecked) {
  EXPECT_EQ(errors(u"try { new Timer(0); } catch (e) { = e; }"
                   u"try { new Timer(10, 0); } catch (e) { = e; }"
                   u"try { new Timer(10, \"x\"); } catch (e) { = e; }"
                   u"try { new Timer(\"x\"); } catch (e) { = e; }"),
            "Invalid interval|Invalid value|Boolean or Integer expected|parameter 0, expecting integer");
  EXPECT_EQ(errors(u"try { new Timer(-1); } catch (e) { = e; }"
                   u"try { new Timer(10, -1); } catch (e) { = e; }"),
            "Invalid interval|Invalid value");
  // At the floors: an interval of 1 ms and a single repeat make a timer,
  // and a delay below 0 is none.
  EXPECT_EQ(run(u"var n = 0; var t = new Timer(1, 1); t.onTick = function(x) { n += 1; }; = t.start(-5) === t;"),
            "true");
  session->host->runHeadless();
  EXPECT_EQ(run(u"= n;"), "1");
}

// Stopped from its own handler, a timer of three ticks ticks once.
TEST_F(ScriptClassTest, StoppedTimerTicksNoMore) {
  EXPECT_EQ(ticks_of_three_tick_timer(u"if (n == 1) x.stop();"), "1");
}

TEST_F(ScriptClassTest, DisposedTimerCountsDownOnce) {
  int before = Timer::instances();
  run(u"var t = new Timer(10); t.dispose(5);");
  EXPECT_EQ(Timer::instances(), before);
  run(u"t = null;");
  vm->collect_garbage();
  EXPECT_EQ(Timer::instances(), before);
  EXPECT_EQ(errors(u"try { new Timer(10).dispose().stop(); } catch (e) { = e; }"), "Disposed object exception");
}

TEST_F(ScriptClassTest, TimerMethodsRefuseObjectsOfOtherClasses) {
  EXPECT_EQ(errors(u"var f = new RegExp(\"a\");"
                   u"try { Timer.stop.call(f); } catch (e) { = e; }"
                   u"try { Timer.start.call(f, 5); } catch (e) { = e; }"
                   u"try { Timer.dispose.call({}); } catch (e) { = e; }"),
            "Disposed object exception|Disposed object exception|Disposed object exception");
}

}  // namespace
}  // namespace qv_host_test
