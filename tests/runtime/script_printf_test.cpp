// Writers that fail are not reported as success: the script printf and the
// value emitter stop at the first character a stream refuses and answer
// false; a stream that takes everything answers true. Also the clock of
// Date.now(true), whose answers strictly increase across threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <string>
#include <thread>
#include <vector>

#include "core/printf.h"
#include "engine/function.h"
#include "engine/roots.h"
#include "engine/stream.h"
#include "engine/string_obj.h"
#include "engine/vector.h"
#include "engine/vm.h"
#include "runtime/date_class.h"
#include "runtime/script_printf.h"
#include "runtime/value_emitter.h"

namespace qvtest {

namespace {

using namespace nlv;

// Takes `room` characters, then refuses every one.
class limited_stream : public stream {
 public:
  explicit limited_stream(int room) : room_(room) {}
  bool put(int ch) override {
    if (room_ <= 0) return false;
    --room_;
    text.push_back(char16_t(ch));
    return true;
  }
  std::u16string text;

 private:
  int room_;
};

limited_stream* printf_target = nullptr;

value printf_into_target(VM& vm) { return bool_value(script_printf(vm, *printf_target, 0)); }

native_method printf_entry = {&native_function_dispatch, "printf", {printf_into_target}, nullptr};

class ScriptPrintf : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = new VM(0, 1 << 20, 1 << 20, 4096);
    vm->add_ref();
  }
  void TearDown() override { vm->release(); }

  // printf(format, 42, "text", [1, 2]) into a stream with the room given.
  bool run(const char16_t* format, int room, std::u16string* written) {
    limited_stream out(room);
    printf_target = &out;
    value args[4] = {undefined_value, int_value(42), undefined_value, undefined_value};
    protect4 keep(*vm, &args[0], &args[1], &args[2], &args[3]);
    args[0] = make_string_from_wcs(*vm, format);
    args[2] = make_string_from_wcs(*vm, u"text");
    args[3] = make_array(*vm, 2);
    value answer = vm->call_with_argv(null_value, native_entry_value(&printf_entry), 4, args);
    *written = out.text;
    return answer == true_value;
  }

  VM* vm = nullptr;
};

TEST_F(ScriptPrintf, AnswersTrueWhenEveryCharacterWasTaken) {
  std::u16string written;
  EXPECT_TRUE(run(u"n=%d s=%s v=%v", 1000, &written));
  EXPECT_EQ(written, u"n=42 s=text v=[undefined,undefined]");
}

TEST_F(ScriptPrintf, StopsAndAnswersFalseAtTheFirstRefusal) {
  // The refusal falls in the plain text, in a conversion, in %s and in %v.
  struct {
    const char16_t* format;
    int room;
    const char16_t* written;
  } cases[] = {
      {u"abc%d", 2, u"ab"},
      {u"%5d!", 3, u"   "},
      {u"%d%s", 3, u"42t"},
      {u"%d%s%v", 7, u"42text["},
  };
  for (const auto& c : cases) {
    std::u16string written;
    EXPECT_FALSE(run(c.format, c.room, &written)) << c.room;
    EXPECT_EQ(written, c.written) << c.room;
  }
}

TEST_F(ScriptPrintf, TheEmitterAnswersFalseWhenTheStreamRefuses) {
  value inner = make_array(*vm, 1);
  for (int room : {0, 1, 5, 10}) {
    limited_stream out(room);
    EXPECT_FALSE(emit_value(*vm, inner, out, true)) << room;
  }
  limited_stream roomy(100);
  EXPECT_TRUE(emit_value(*vm, inner, roomy, false));
  EXPECT_EQ(roomy.text, u"[undefined]");
}

// The walk writes plain conversions itself and leaves the rest to the engine:
// both ways must give the engine's own text.
std::u16string engine_text(const char16_t* format, ...) {
  char16_t buffer[256];
  va_list args;
  va_start(args, format);
  tool::vswprintf(buffer, 256, format, args);
  va_end(args);
  return buffer;
}

TEST_F(ScriptPrintf, PlainConversionsWriteWhatTheEngineWrites) {
  struct {
    const char16_t* format;
    value arg;
    std::u16string expected;
  } cases[] = {
      {u"%d|%5d|%05d|%.3d|%0.0d", int_value(-42), engine_text(u"%d|%5d|%05d|%.3d|%0.0d", -42, -42, -42, -42, -42)},
      {u"%u|%x|%8X|%o|%c", int_value(-1), engine_text(u"%u|%x|%8X|%o|%c", -1, -1, -1, -1, -1)},
      {u"%f|%9.2f|%.0e|%G|%010.3g", float_value(-1.5), engine_text(u"%f|%9.2f|%.0e|%G|%010.3g", -1.5, -1.5, -1.5, -1.5, -1.5)},
      {u"%1.2.3d|", int_value(7), engine_text(u"%1.2.3d|", 7)},
  };
  for (const auto& c : cases) {
    limited_stream out(1000);
    printf_target = &out;
    value args[6] = {undefined_value, c.arg, c.arg, c.arg, c.arg, c.arg};
    protect1 keep(*vm, &args[0]);
    args[0] = make_string_from_wcs(*vm, c.format);
    vm->call_with_argv(null_value, native_entry_value(&printf_entry), 6, args);
    EXPECT_EQ(out.text, c.expected);
  }
  // Text with width and precision, and a negative width from '*'.
  limited_stream out(1000);
  printf_target = &out;
  value args[4] = {undefined_value, int_value(-6), undefined_value, undefined_value};
  protect3 keep(*vm, &args[0], &args[2], &args[3]);
  args[0] = make_string_from_wcs(*vm, u"[%*s][%8.2s]");
  args[2] = make_string_from_wcs(*vm, u"ab");
  args[3] = make_string_from_wcs(*vm, u"xyz");
  vm->call_with_argv(null_value, native_entry_value(&printf_entry), 4, args);
  EXPECT_EQ(out.text, engine_text(u"[%-6s][%8.2s]", u"ab", u"xyz"));
}

TEST(DateClock, StrictlyIncreasingAnswersNeverRepeatAcrossThreads) {
  constexpr int per_thread = 2000;
  std::vector<std::vector<int64_t>> seen(4);
  std::vector<std::thread> threads;
  for (auto& list : seen)
    threads.emplace_back([&list] {
      for (int i = 0; i < per_thread; ++i) list.push_back(strictly_increasing_now());
    });
  for (auto& t : threads) t.join();
  std::vector<int64_t> all;
  for (const auto& list : seen) {
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1], list[i]);
    all.insert(all.end(), list.begin(), list.end());
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace

}  // namespace qvtest
