#pragma once
// Module groups of the host tests' own: the host's Timer in a group that
// "uses: ui" gives, as the view module would hold it, and an empty group
// that "uses: net" gives, for tests that make applications without linking
// those modules. Installing is idempotent.
#include <memory>

#include "host/module_groups.h"
#include "host/timer_binding.h"

namespace qv_host_test {

struct TimerGroup : ModuleGroupOf<TimerGroup> {
  using ModuleGroupOf::ModuleGroupOf;
};
struct NetGroup : ModuleGroupOf<NetGroup> {
  using ModuleGroupOf::ModuleGroupOf;
};

inline void installHostClassGroups() {
  installGroup<TimerGroup>(u"ui", [](nlv::VM& vm, nlv::value) -> std::unique_ptr<ModuleGroup> {
    auto group = std::make_unique<TimerGroup>(&vm);
    registerTimerClass(*group, 0);
    return group;
  });
  installGroup<NetGroup>(u"net", [](nlv::VM& vm, nlv::value) -> std::unique_ptr<ModuleGroup> {
    return std::make_unique<NetGroup>(&vm);
  });
}

}  // namespace qv_host_test
