// String.UID: a random id from the operating system's random source (never
// the script `rand`), optionally led by a time stamp that strictly increases
// within the process, also across threads and within one clock tick.
#include <cstring>
#include <mutex>

#include "core/date_time.h"
#include "core/printf.h"
#include "core/unique_id.h"
#include "engine/native_args.h"
#include "engine/string_obj.h"
#include "engine/vm.h"
#include "runtime/string_class.h"

namespace nlv {

namespace {

// Never destroyed, so a thread still making ids at exit finds it intact.
std::mutex& stamp_lock() {
  static auto* lock = new std::mutex;
  return *lock;
}

int64_t next_stamp() {
  static int64_t last = 0;
  int64_t now = tool::date_time::now(true).value;
  std::lock_guard<std::mutex> hold(stamp_lock());
  if (now <= last) now = last + 1;
  last = now;
  return now;
}

}  // namespace

value string_uid(VM& vm) {
  bool stamped = native_args(vm).boolean(0, false);
  tool::string id = tool::unique_id();
  if (!stamped) return make_string_from_utf8(vm, id.c_str(), id.length());
  uint64_t stamp = uint64_t(next_stamp());
  char text[64];
  tool::snprintf(text, sizeof text, "%08X%08X.%s", unsigned(stamp >> 32), unsigned(stamp), id.c_str());
  return make_string_from_utf8(vm, text, int32_t(std::strlen(text)));
}

}  // namespace nlv
