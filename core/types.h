#pragma once
// Short names for the fixed-width types that the core library's interfaces use.
#include <cstddef>
#include <cstdint>

namespace tool {

using byte = uint8_t;
using uint = uint32_t;
using uint64 = uint64_t;
using int64 = int64_t;
using wchar = char16_t;  // one UTF-16 code unit

}  // namespace tool
