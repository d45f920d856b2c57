#include "host/host_bindings.h"

#include "host/facebook_binding.h"
#include "host/module_groups.h"
#include "host/system_binding.h"
#include "host/timer_binding.h"

namespace {

// The UI group's classes built so far: Timer, which lives in the global
// namespace; the view classes join the "Quorvin" namespace with their issue.
void fill_ui(UiModule& group, nlv::value) { registerTimerClass(group); }

void fill_net(NetModule& group, nlv::value) { registerFacebookClass(group); }

}  // namespace

void installHostBindings() {
  installSystemClass();
  ModuleFillers& fill = moduleFillers();
  if (!fill.ui) fill.ui = fill_ui;
  if (!fill.net) fill.net = fill_net;
}
