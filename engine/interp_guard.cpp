// The interpreter's entry: every operation that allocates outside a native
// (printing, concatenation, array and object literals, closures, to_string,
// error objects) meets here, so a failed allocation of the C++ library's
// (std::bad_alloc) or of the VM's blocks becomes the script's out-of-memory
// error at the level that was running, where a script try can catch it.
#include "engine/native_guard.h"
#include "engine/vm.h"

namespace nlv {

// The operations write the instruction and stack pointers back before they
// call out, so the error is raised from the instruction that failed.
bool VM::execute() {
  return guarded(*this, [this] { return run_instructions(); });
}

}  // namespace nlv
