#pragma once
// Module groups of the host tests' own: the host's Timer in a group that
// "uses: ui" gives and its Facebook in one that "uses: net" gives, as the
// view and net modules would hold them, for tests that make applications
// without linking those modules. Installing is idempotent.
#include <memory>

#include "host/facebook_binding.h"
#include "host/module_groups.h"
#include "host/timer_binding.h"

namespace qv_host_test {

struct TimerGroup : ModuleGroupOf<TimerGroup> {
  using ModuleGroupOf::ModuleGroupOf;
};
struct FacebookGroup : ModuleGroupOf<FacebookGroup> {
  using ModuleGroupOf::ModuleGroupOf;
};

inline void installHostClassGroups() {
  installGroup<TimerGroup>(u"ui", [](nlv::VM& vm, nlv::value) -> std::unique_ptr<ModuleGroup> {
    auto group = std::make_unique<TimerGroup>(&vm);
    registerTimerClass(*group, 0);
    return group;
  });
  installGroup<FacebookGroup>(u"net", [](nlv::VM& vm, nlv::value) -> std::unique_ptr<ModuleGroup> {
    auto group = std::make_unique<FacebookGroup>(&vm);
    registerFacebookClass(*group, 0);
    return group;
  });
}

}  // namespace qv_host_test
