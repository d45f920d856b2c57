// The compiled-file reader and the code check over any bytes: a stream is
// either refused (false or a header error) or gives a function whose code
// passed the check and was fused; it is not run, since valid code may loop.
#include <cstdint>
#include <string_view>

#include "engine/compiled_file.h"
#include "engine/error.h"
#include "engine/stream_memory.h"
#include "engine/vm.h"
#include "tests/fuzz/fuzz_vm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  nlv::VM& vm = qv_fuzz::shared_vm();
  nlv::memory_i_stream in(std::string_view(reinterpret_cast<const char*>(data), size), u"fuzz.qvc");
  try {
    nlv::value fn;
    nlv::read_compiled_stream(vm.global_scope(), in, &fn);
  } catch (const nlv::error_event&) {
  }
  return 0;
}
