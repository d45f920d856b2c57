// Where running code stands: the source line of a code offset, and the call
// stack as text (kept by every Error object) and as an Array (TRACE).
#pragma once

#include <cstdint>

#include "engine/value.h"

namespace nlv {

class stream;

// The line of the instruction at `offset` in the CompiledCode; 0 when the
// code has no line table or no record covers the offset. The last record
// covers the rest of the code.
int32_t line_of_offset(value code, int64_t offset);

// An Array of at most 256 entries [line, function name, file name]: the
// running code first, then the code of every script frame, innermost first.
// May collect.
value stack_trace_array(VM& vm);

}  // namespace nlv
