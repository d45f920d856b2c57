// Runs test code inside a native call: the body sees the VM's argument area
// as a native method does, with the receiver and arguments the test gives.
#pragma once

#include <functional>
#include <vector>

#include "engine/function.h"
#include "engine/vm.h"

namespace nlv::test {

inline std::function<value(VM&)>& native_body() {
  static std::function<value(VM&)> body;
  return body;
}

inline value run_native_body(VM& vm) { return native_body()(vm); }

inline const native_method native_probe_entry{
    &native_function_dispatch, "probe", {.plain = run_native_body}, nullptr};

// Calls `body` as a native method of `self` with the arguments.
inline value call_as_native(VM& vm, value self, const std::vector<value>& args,
                            std::function<value(VM&)> body) {
  native_body() = std::move(body);
  value fn = native_entry_value(&native_probe_entry);
  return vm.call_with_argv(self, fn, int(args.size()), args.data());
}

}  // namespace nlv::test
