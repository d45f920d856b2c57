// The call-stack lines kept by every Error object.
#include "engine/error.h"
#include "engine/stream.h"

namespace nlv {

// No script code runs without frames, and frames come with the interpreter;
// until then there is nothing to list.
void write_stack_trace(VM&, stream&) {}

}  // namespace nlv
