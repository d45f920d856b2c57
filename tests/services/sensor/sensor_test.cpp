// The emulated Sensor and GPS classes as scripts see them, with the host's
// main loop stepped by hand on a clock the test moves, and the made-up
// readings checked against their rules.
#include <gtest/gtest.h>

#include "core/codepage.h"
#include "services/sensor/sensor_values.h"
#include "tests/case_name.h"
#include "tests/services/sensor_script_app.h"

namespace services_testing {
namespace {

// Drives the script classes on a clock that moves only when a test or a script's sleep moves it,
// then checks the generated readings directly. The script tests start sensors in one run, let time
// pass in loop passes of 40 ms unless a step is given, and read the counters back in a later run.
// A tick can only happen at a pass, so expected counts follow from both the period and the step.
// The reading tests seed the shared generator and compare each value with a second generator kept
// in step with it.
class SensorScriptTest : public ::testing::Test {
 protected:
  script_app app{"sensor"};
};

TEST_F(SensorScriptTest, TiltSensorDeliversTenTimesASecondWithValuesBelowAHundred) {
  // The handler counts into three variables: n for ticks, same for ticks where sender, this and s
  // are one object, and bad for a time that does not advance or a wrong value.
  EXPECT_EQ(app.run(u"var n = 0, bad = 0, same = 0, last = -1;"
                    u"var s = new Sensor(#tilt, 100);"
                    u"s.onDataReceived = function(sender, time, values) {"
                    u"  n += 1; if (sender === this && this === s) same += 1;"
                    u"  if (time <= last) bad += 1; last = time;"
                    u"  if (values.length != 3) bad += 1;"
                    u"  for (var v in values) if (typeof v != #float || v < 0 || v > 99) bad += 1; };"
                    u"s.start();"),
            "");
  // With passes every 40 ms, a 100 ms period ticks at 120, 200, 320, 400 and so on up to 1000,
  // which makes ten. Counting each period from the late pass would give 120, 240, 360 and only
  // eight.
  app.pass_time(1000);
  EXPECT_EQ(app.run(u"= n + \" \" + same + \" \" + bad;"), "10 10 0");
  EXPECT_EQ(app.errors(u"try { s.start(); } catch (e) { = e; }"), "Can not resume started sensor!");
}

TEST_F(SensorScriptTest, TickTimeIsTheClockInMilliseconds) {
  app.run(u"var at = []; var s = new Sensor(#proximity, 100);"
          u"s.onDataReceived = function(sender, time, values) { at.push(time); }; s.start();");
  // Steps of 50 ms put a pass exactly on each multiple of 100, so the times can be compared
  // without rounding up to a later pass.
  app.pass_time(300, 50);
  uint64_t start = app.clock.time - 300;
  EXPECT_EQ(app.run(u"= at.join(\",\");"),
            std::to_string(start + 100) + "," + std::to_string(start + 200) + "," + std::to_string(start + 300));
}

TEST_F(SensorScriptTest, ProximityDeliversOneIntegerZeroOrOne) {
  // The sensor is never started but resumed, which works as a first start. Each tick appends the
  // length, the type and whether the value is 0 or 1, giving "1integertrue;".
  app.run(u"var seen = \"\"; var s = new Sensor(#proximity, 40);"
          u"s.onDataReceived = function(sender, time, values) {"
          u"  seen += \"\" + values.length + typeof values[0] + (values[0] == 0 || values[0] == 1) + \";\"; };"
          u"s.resume();");
  app.pass_time(80);
  EXPECT_EQ(app.run(u"= seen;"), "1integertrue;1integertrue;");
}

TEST_F(SensorScriptTest, PausingOneSensorLeavesTheOtherRunning) {
  app.run(u"var a = 0, b = 0; var sa = new Sensor(#magnetic, 40), sb = new Sensor(#acceleration, 40);"
          u"sa.onDataReceived = function() { a += 1; }; sb.onDataReceived = function() { b += 1; };"
          u"sa.start(); sb.start();");
  // Three passes of 40 ms tick both sensors three times. After the pause only b goes on, to 6.
  app.pass_time(120);
  app.run(u"sa.pause();");
  app.pass_time(120);
  EXPECT_EQ(app.run(u"= a + \" \" + b;"), "3 6");
  // Resumed after the pause, A ticks again beside B.
  app.run(u"sa.resume();");
  // One pass after resuming adds one tick to each, so a does not catch up on what it missed.
  app.pass_time(40);
  EXPECT_EQ(app.run(u"= a + \" \" + b;"), "4 7");
}

TEST_F(SensorScriptTest, SensorsPausedOutOfOrderKeepDistinctTimers) {
  // The first sensor is paused and restarted while two later ones run. If its new timer shared an
  // identity with one of theirs, a handler would miss ticks or get another's, and the counts would
  // not all be 2.
  app.run(u"var n = [0, 0, 0]; var s = [];"
          u"for (var i = 0; i < 3; i++) { var k = new Sensor(#tilt, 40); k.index = i;"
          u"  k.onDataReceived = function() { n[this.index] += 1; }; k.start(); s.push(k); }"
          u"s[0].pause(); s[0].start();");
  app.pass_time(80);
  EXPECT_EQ(app.run(u"= n.join(\",\");"), "2,2,2");
}

TEST_F(SensorScriptTest, ErrorsOfTheLifecycle) {
  struct error_case {
    const char16_t* code;
    const char* message;
  };
  // Messages are compared letter for letter, "Uknown" included, because scripts can read them. The
  // cases also fix the order of checks: a started sensor that was disposed reports the disposal,
  // and calling pause on the class itself reports the same. Kinds are case-sensitive names, so
  // neither the string "tilt" nor #Tilt is accepted, and isAvailable throws for an unknown kind
  // where it might have returned false.
  const error_case cases[] = {
      {u"new Sensor(\"tilt\", 100);", "Uknown or unsupported sensor type!"},
      {u"new Sensor(#gyroscope, 100);", "Uknown or unsupported sensor type!"},
      {u"new Sensor(#Tilt, 100);", "Uknown or unsupported sensor type!"},
      {u"new Sensor(100);", "Uknown or unsupported sensor type!"},
      {u"new Sensor(#tilt, \"fast\");", "parameter 1, expecting integer"},
      {u"new Sensor(#tilt, 10).isAvailable(#light);", "Uknown or unsupported sensor type!"},
      {u"new Sensor(#tilt, 10).pause();", "Can not pause not started sensor!"},
      {u"var x = new Sensor(#tilt, 10); x.dispose(); x.pause();", "Disposed object exception!"},
      {u"var x = new Sensor(#tilt, 10); x.dispose(); x.dispose();", "Disposed object exception!"},
      {u"var x = new Sensor(#tilt, 10); x.start(); x.dispose(); x.start();", "Disposed object exception!"},
      {u"new GPS().pause();", "Can not pause not started GPS module!"},
      {u"var g = new GPS(); g.start(1); g.resume();", "Can not resume started GPS module!"},
      {u"var g = new GPS(); g.dispose(); g.start(1);", "Disposed object exception!"},
      {u"var g = new GPS(); g.dispose(); g.dispose();", "Disposed object exception!"},
      {u"new GPS().start(\"1\");", "parameter 0, expecting integer"},
      {u"Sensor.pause();", "Disposed object exception!"},
  };
  for (const error_case& c : cases) {
    // The catch block hands the thrown value to the error output, where it can be compared as
    // text.
    std::u16string code = u"try { ";
    code += c.code;
    code += u" } catch (e) { = e; }";
    EXPECT_EQ(app.errors(code), c.message) << tool::utf8_of(c.code);
  }
}

TEST_F(SensorScriptTest, AvailabilityOfEveryListedKind) {
  // A tilt sensor is asked about the other kinds too: the answer depends on the argument, not on
  // the object's own kind.
  EXPECT_EQ(app.run(u"var s = new Sensor(#tilt, 10);"
                    u"= s.isAvailable(#acceleration) + \" \" + s.isAvailable(#magnetic) + \" \" +"
                    u"  s.isAvailable(#proximity) + \" \" + s.isAvailable(#tilt) + \" \" + new GPS().isAvailable();"),
            "true true true true true");
}

TEST_F(SensorScriptTest, GpsStartedWithTwoDeliversEveryTwoSecondsWithTwoArguments) {
  // Unlike the sensor handler, this one gets no sender argument; the object is reached through
  // this.
  app.run(u"var n = 0, shape = \"\"; var g = new GPS();"
          u"g.onPositionReceived = function(time, values) { n += 1;"
          u"  shape = typeof time + \" \" + values.length + \" \" + (this === g); };"
          u"g.start(2);");
  // The argument of start is in seconds. 1960 ms are 49 passes, one short of the first tick at
  // 2000; 4000 ms more bring the ticks at 4000 and 6000.
  app.pass_time(1960);
  EXPECT_EQ(app.run(u"= n;"), "0");
  app.pass_time(40);
  EXPECT_EQ(app.run(u"= n + \" \" + shape;"), "1 integer 3 true");
  app.pass_time(4000);
  EXPECT_EQ(app.run(u"= n;"), "3");
}

TEST_F(SensorScriptTest, GpsResumedBeforeAnyStartTicksEverySecond) {
  // Without a start there is no period to resume with, so one second applies.
  app.run(u"var n = 0; var g = new GPS(); g.onPositionReceived = function() { n += 1; }; g.resume();");
  app.pass_time(3000);
  EXPECT_EQ(app.run(u"= n;"), "3");
}

TEST_F(SensorScriptTest, PeriodsOutOfRangeAreBoundedAndNeverBurst) {
  // Zero and negative periods tick at most once per pass of the loop; a
  // period of years neither overflows nor ticks.
  app.run(u"var n = [0, 0, 0, 0]; var s0 = new Sensor(#tilt, 0), s1 = new Sensor(#tilt, -100);"
          u"var g0 = new GPS(), g1 = new GPS();"
          u"s0.onDataReceived = function() { n[0] += 1; }; s1.onDataReceived = function() { n[1] += 1; };"
          u"g0.onPositionReceived = function() { n[2] += 1; }; g1.onPositionReceived = function() { n[3] += 1; };"
          u"s0.start(); s1.start(); g0.start(-5); g1.start(2000000000);");
  // Five passes of 40 ms give one tick each to the three shortest periods. Two billion seconds are
  // 2,000,000,000,000 ms, far beyond 32 bits, so a narrow product would wrap and might tick.
  app.pass_time(200);
  EXPECT_EQ(app.run(u"= n.join(\",\");"), "5,5,5,0");
  // A pass that took long delivers one tick, not the ones it missed.
  app.pass_time(1000, 1000);
  EXPECT_EQ(app.run(u"= n.join(\",\");"), "6,6,6,0");
}

// Periods below the floor of 10 ms tick as 10 ms does, even when the loop
// passes every millisecond; at the floor and above it the period is kept.
TEST_F(SensorScriptTest, PeriodsBelowTheFloorTickAtTheFloor) {
  app.run(u"var n = []; var periods = [1, 9, 10, 11, 20];"
          u"for (var i = 0; i < periods.length; i++) { n.push(0); var s = new Sensor(#tilt, periods[i]); s.index = i;"
          u"  s.onDataReceived = function() { n[this.index] += 1; }; s.start(); }");
  // In 100 passes of 1 ms, the periods 1, 9 and 10 all tick ten times, 11 ticks nine times, the
  // last at 99, and 20 ticks five times.
  app.pass_time(100, 1);
  EXPECT_EQ(app.run(u"= n.join(\",\");"), "10,10,10,9,5");
}

// The period runs from each tick, as a system timer's does, not from the
// end of the handler: a handler that takes 60 ms of a 100 ms period still
// ticks every 100 ms (at the passes at 120, 220, 320, ... ms).
TEST_F(SensorScriptTest, PeriodCountsFromTheTickWhenTheHandlerTakesTime) {
  app.run(u"var n = 0; var s = new Sensor(#tilt, 100);"
          u"s.onDataReceived = function() { n += 1; System.sleep(60); }; s.start();");
  // Collects the running count after each pass as one digit. Passes at 40 and 80 come too early;
  // the one at 120 ticks and sleeps until 180, so the next falls at 220, already past the second
  // due time. Counting from the handler's end would make the next tick due at 280, and the digits
  // would repeat.
  std::string counts;
  for (int pass = 0; pass < 8; ++pass) {
    app.pass_time(40);
    counts += app.run(u"= n;");
  }
  EXPECT_EQ(counts, "00123456");
}

TEST_F(SensorScriptTest, HandlerErrorIsReportedAndTheSensorKeepsRunning) {
  app.run(u"var n = 0; var s = new Sensor(#tilt, 40);"
          u"s.onDataReceived = function() { n += 1; throw \"bad tick\"; }; s.start();");
  // Remembers where the log ends so that only text written during the ticks is searched.
  size_t before = app.session->text().size();
  app.pass_time(80);
  std::string log = app.session->text().substr(before);
  EXPECT_NE(log.find("bad tick"), std::string::npos) << log;
  // The second tick shows that the first throw did not stop the timer.
  EXPECT_EQ(app.run(u"= n;"), "2");
}

TEST_F(SensorScriptTest, HandlerMayDisposeOrPauseItsOwnSensor) {
  app.run(u"var n = 0; var a = new Sensor(#tilt, 40), b = new Sensor(#tilt, 40);"
          u"a.onDataReceived = function() { n += 1; this.dispose(); };"
          u"b.onDataReceived = function() { n += 1; this.pause(); }; a.start(); b.start();");
  // Five passes would allow five ticks each, but each handler ends its own sensor in the first, so
  // n is 2. That no work remains shows that both timers are gone, even though they were removed
  // while being delivered.
  app.pass_time(200);
  EXPECT_EQ(app.run(u"= n;"), "2");
  EXPECT_EQ(app.session->host->hasWork(), false);
}

TEST_F(SensorScriptTest, StartedSensorThatTheScriptDropsKeepsDelivering) {
  // Once the function returns, no script variable refers to the sensor. The forced collection
  // would remove it, and its ticks, if a started sensor were not kept alive elsewhere.
  app.run(u"var n = 0; (function() { var s = new Sensor(#tilt, 40);"
          u"  s.onDataReceived = function() { n += 1; }; s.start(); })(); gc();");
  app.pass_time(120);
  EXPECT_EQ(app.run(u"= n;"), "3");
}

TEST_F(SensorScriptTest, RunningSensorKeepsAWindowlessApplicationGoing) {
  app.run(u"var n = 0; var s = new Sensor(#tilt, 100);"
          u"s.onDataReceived = function() { n += 1; if (n == 5) s.pause(); }; s.start();");
  // The loop runs until there is no more work. A running sensor has to count as work or it would
  // end before five ticks, and a paused one must not or it would never return.
  app.session->host->runHeadless();
  EXPECT_EQ(app.run(u"= n;"), "5");
}

TEST(SensorModuleTest, ClassesExistOnlyWhereTheManifestUsesSensor) {
  script_app without("ui");
  // Each class is tried in its own block so that the first failure does not hide the second; the
  // two messages come back joined by "|".
  EXPECT_EQ(without.errors(u"try { new Sensor(#tilt, 10); } catch (e) { = e; }"
                           u"try { new GPS(); } catch (e) { = e; }"),
            "Variable not found - Sensor|Variable not found - GPS");
}

// ---- the readings ----

// The generator the readings are specified to draw from, written out again.
class reference_random {
 public:
  explicit reference_random(uint32_t seed) : state_(seed) {}
  int next() {
    // Unsigned arithmetic wraps at 32 bits by definition, which the sequence depends on; a signed
    // state would overflow.
    state_ = state_ * 214013u + 2531011u;
    // Gives 0 to 32767 from the upper bits. With seed 1 the state becomes 2745024, and shifted by
    // 16 that is 41.
    return int((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};

struct reading_case {
  const char* name;
  sensor_type type;
  int count;
  bool integers;
  // Turns one draw into one expected value. A plain function pointer accepts only lambdas that
  // capture nothing.
  double (*rule)(int r);
};

// GoogleTest finds this by argument lookup and prints the name in failures, where it would
// otherwise dump the struct's bytes.
void PrintTo(const reading_case& c, std::ostream* os) { *os << c.name; }

class SensorReadingTest : public ::testing::TestWithParam<reading_case> {};

TEST_P(SensorReadingTest, ValuesFollowTheRuleInArrayOrder) {
  const reading_case& c = GetParam();
  for (uint32_t seed : {1u, 77u, 123456u}) {
    // The generator behind the readings is shared state, so each test seeds it first and does not
    // depend on the order in which tests run.
    seed_sensor_random(seed);
    reference_random expected(seed);
    for (int tick = 0; tick < 20; ++tick) {
      sensor_reading r = sensor_values(c.type);
      // A wrong count stops the test here, since the two generators would fall out of step and the
      // later comparisons would mean nothing.
      ASSERT_EQ(r.count, c.count);
      EXPECT_EQ(r.integers, c.integers);
      // One draw belongs to each value, in array order. A reading that drew more or fewer numbers
      // than it returns would shift the values of the ticks after it.
      for (int i = 0; i < r.count; ++i) EXPECT_EQ(r.values[size_t(i)], c.rule(expected.next())) << c.name;
    }
  }
}

// For acceleration an even draw gives (0 - 981) / 100 = -9.81 and an odd one gives 0. The cast
// through float matters: -9.81 rounded to single precision differs from the double, and the
// comparison is exact.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SensorReadingTest,
    ::testing::Values(
        reading_case{"acceleration", sensor_type::acceleration, 3, false,
                     [](int r) { return double(float(((r % 2) * 981 - 981) / 100.0)); }},
        reading_case{"magnetic", sensor_type::magnetic, 3, false, [](int r) { return double(r % 360); }},
        reading_case{"proximity", sensor_type::proximity, 1, true, [](int r) { return double(r % 2); }},
        reading_case{"tilt", sensor_type::tilt, 3, false, [](int r) { return double(r % 100); }}),
    [](const ::testing::TestParamInfo<reading_case>& info) { return qvtest::case_name(info.param.name, info.index); });

TEST(SensorReadingTest, AccelerationIsRestOrFreeFallInSinglePrecision) {
  // A fixed seed makes the run repeatable, so whether both values turn up in the 50 readings does
  // not vary between runs.
  seed_sensor_random(5);
  bool saw_rest = false, saw_fall = false;
  for (int i = 0; i < 50; ++i) {
    for (double v : sensor_values(sensor_type::acceleration).values) {
      if (v == 0.0) saw_rest = true;
      else if (v == double(-9.81f)) saw_fall = true;
      else ADD_FAILURE() << v;
    }
  }
  EXPECT_TRUE(saw_rest && saw_fall);
}

TEST(SensorReadingTest, GpsPositionIsThreeFloatsBelow360) {
  seed_sensor_random(9);
  reference_random expected(9);
  sensor_reading r = gps_position();
  ASSERT_EQ(r.count, 3);
  // Positions use the same generator as the sensors, one draw per value, reduced to 0 to 359.
  for (double v : r.values) EXPECT_EQ(v, double(expected.next() % 360));
}

}  // namespace
}  // namespace services_testing
