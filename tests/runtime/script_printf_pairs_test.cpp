// The script printf into a stream that takes characters one by one: a
// surrogate pair of the format reaches it as one character past the Basic
// Multilingual Plane (also the first and the last such character, and a pair
// at the start and at the end of the format); a half without its partner
// reaches it as itself.
#include <gtest/gtest.h>

#include <vector>

#include "engine/function.h"
#include "engine/roots.h"
#include "engine/stream.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "runtime/script_printf.h"

namespace qvtest {

namespace {

using namespace nlv;

// Keeps every character it is given, whole.
class character_log : public stream {
 public:
  bool put(int ch) override {
    seen.push_back(ch);
    return true;
  }
  std::vector<int> seen;
};

character_log* log_target = nullptr;

value printf_into_log(VM& vm) { return bool_value(script_printf(vm, *log_target, 0)); }

native_method log_entry = {&native_function_dispatch, "printf", {printf_into_log}, nullptr};

TEST(ScriptPrintfPairs, EachPairReachesTheStreamAsOneCharacter) {
  struct {
    const char16_t* format;
    std::vector<int> seen;
  } cases[] = {
      {u"\xD800\xDC00%d\xDBFF\xDFFF", {0x10000, '7', 0x10FFFF}},
      {u"a\xD83D\xDE00|\xDBFF\xDC00\xD800\xDFFF", {'a', 0x1F600, '|', 0x10FC00, 0x103FF}},
      {u"\xDC00\xD800x\xDFFF%d\xD800", {0xDC00, 0xD800, 'x', 0xDFFF, '7', 0xD800}},
  };
  VM* vm = new VM(0, 1 << 20, 1 << 20, 4096);
  vm->add_ref();
  for (const auto& c : cases) {
    character_log out;
    log_target = &out;
    value args[2] = {undefined_value, int_value(7)};
    protect1 keep(*vm, &args[0]);
    args[0] = make_string_from_wcs(*vm, c.format);
    EXPECT_EQ(vm->call_with_argv(null_value, native_entry_value(&log_entry), 2, args), true_value);
    EXPECT_EQ(out.seen, c.seen);
  }
  vm->release();
}

}  // namespace

}  // namespace qvtest
