// Fuzz target: any bytes as an application manifest. The reader must take
// every input without a crash, and what it stores must be consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Manifest m;
  applyManifestText(m, std::string_view(reinterpret_cast<const char*>(data), size));
  if (m.orientation != 0 && m.orientation != 90 && m.orientation != 270) std::abort();
  tool::wstring lowered = m.uses;
  lowered.to_lower();
  if (lowered != m.uses) std::abort();
  usesGroup(m.uses, u"ui");
  return 0;
}
