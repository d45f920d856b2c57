// The stored-data reader over any bytes: a stream either reads as a value,
// which then stores again (everything the reader makes can be written), or
// is refused with false or a header error; never a crash, a hang or an
// allocation the bytes do not back.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/error.h"
#include "engine/roots.h"
#include "engine/stored_format.h"
#include "engine/stream_memory.h"
#include "engine/vm.h"
#include "tests/fuzz/fuzz_vm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  nlv::VM& vm = qv_fuzz::shared_vm();
  nlv::memory_i_stream in(std::string_view(reinterpret_cast<const char*>(data), size), u"fuzz");
  try {
    nlv::value v;
    if (!nlv::read_stored_value(vm, &v, in)) return 0;
    nlv::pinned keep(&vm, v);
    std::string again;
    nlv::memory_o_stream out(again);
    if (!nlv::store_value(vm, keep.get(), out)) __builtin_trap();
  } catch (const nlv::error_event&) {
  }
  return 0;
}
