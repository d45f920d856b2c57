// Calls: the set-up that checks and completes a call's arguments and enters
// the callee's frame, method resolution, leaving frames, block frames and
// the move of stack environments to the heap that closures need.
//
// Argument layout, pushed in this order: the callee, `this`, `!next` (the
// class where a method lookup continues), then the script arguments. The
// argument count of a call is the number of cells after the callee.
#pragma once

#include <cstdint>

#include "engine/frame.h"
#include "engine/value.h"

namespace nlv {

// The call set-up for the callee lying argc cells below the top. A native
// callee and a Function without compiled code complete at once (the callee
// and its cells dropped, the result in register 0) and answer true; a
// bytecode callee gets a frame of the given kind and answers false, with the
// VM's code and instruction pointer at its first instruction.
bool call_setup(VM& vm, int argc, const frame_kind* kind);

// Method resolution (SEND): the receiver lies argc cells below the top, then
// the method (a name or a callable), the lookup object and the arguments.
// Answers as call_setup.
bool send_setup(VM& vm, int argc, const frame_kind* kind);

// Leaves the innermost frame (RETURN, UNFRAME); answers true when it was a
// native-entry frame, whose native caller gets control back.
bool leave_frame(VM& vm);

// FRAME: n undefined variables in a new block frame.
void enter_block_frame(VM& vm, int n);

// Moves the current environment chain to the heap (every StackEnvironment
// becomes a MovedEnvironment forwarding to its copy) and makes the copy
// current; answers it.
value close_environment(VM& vm);

// A MovedEnvironment is replaced by its heap copy.
inline value live_environment(value env) {
  while (value_is_type(env, &moved_environment_dispatch)) env = tuple_items(object_at<tuple_object>(env))[0];
  return env;
}

// The first byte of the code's bytecode, or null when the value is not a
// CompiledCode.
inline const uint8_t* bytecode_start(value code) {
  if (!is_compiled_code(code)) return nullptr;
  value bytes = tuple_items(object_at<tuple_object>(code))[0];
  return is_bytes(bytes) ? bytes_payload(object_at<bytes_object>(bytes)) : nullptr;
}
inline int32_t bytecode_length(value code) {
  if (!is_compiled_code(code)) return 0;
  value bytes = tuple_items(object_at<tuple_object>(code))[0];
  return is_bytes(bytes) ? object_at<bytes_object>(bytes)->length : 0;
}

}  // namespace nlv
