// Fuzzes the SVG path data parser; whatever parses must have finite bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/sk_parse_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SkPath path;
  if (!SkParsePath::FromSVGString(reinterpret_cast<const char*>(data), size, &path)) return 0;
  SkRect r = path.getBounds();
  if (!std::isfinite(r.fLeft) || !std::isfinite(r.fTop) || !std::isfinite(r.fRight) || !std::isfinite(r.fBottom)) {
    std::abort();
  }
  return 0;
}
