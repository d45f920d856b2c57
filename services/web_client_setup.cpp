// Puts the net module's classes (WebClient, Facebook) into every new VM of
// an application whose manifest uses "net". Linking the services library
// pulls this file in (see CMakeLists.txt), so the filler is in place before
// the host installs its own, which would leave WebClient out.
#include "host/facebook_binding.h"
#include "host/module_groups.h"
#include "services/web_client_binding.h"

namespace {

void fill_net(NetModule& group, nlv::value) {
  registerWebClientClass(group);
  registerFacebookClass(group);
}

}  // namespace

extern "C" const bool qv_web_classes_installed = [] {
  moduleFillers().net = fill_net;
  return true;
}();
