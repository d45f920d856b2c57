// The net module's installer: it makes and fills the "net" group (WebClient
// and the host's Facebook) of every new application VM whose manifest uses
// it.
#include <memory>

#include "host/facebook_binding.h"
#include "services/service_groups.h"
#include "services/web_client_binding.h"

namespace {

std::unique_ptr<ModuleGroup> make_net(nlv::VM& vm, nlv::value) {
  auto group = std::make_unique<NetModule>(&vm);
#define QV_NET_FILL(slot, fn) fn(*group, NetModule::slot##_slot);
  QV_NET_CLASSES(QV_NET_FILL)
#undef QV_NET_FILL
  return group;
}

}  // namespace

void installNetModule() { installGroup<NetModule>(u"net", make_net); }
