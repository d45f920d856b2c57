#pragma once
// The one VM a harness keeps for its whole run: made on first use with a
// small heap and never freed, so each input starts from the same classes
// and only its own garbage is left behind. The runtime library is installed
// first, as every program does before it makes a VM.
#include "engine/vm.h"
#include "runtime/runtime_library.h"

namespace qv_fuzz {

inline nlv::VM& shared_vm() {
  static nlv::VM* vm = [] {
    nlv::install_runtime_library();
    auto* v = new nlv::VM(nlv::vm_allow_all, 1 << 20, 1 << 20, 32768);
    v->add_ref();
    return v;
  }();
  return *vm;
}

}  // namespace qv_fuzz
