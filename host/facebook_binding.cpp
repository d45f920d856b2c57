// The script class Facebook: isAvailable answers false and every other
// method does nothing and answers the object, so calls chain.
#include "host/facebook_binding.h"

#include "engine/nolvek.h"
#include "host/facebook.h"
#include "host/module_groups.h"

namespace {

nolvek_value construct(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    tool::wstring application_id;
    nolvek::args(vm).read_value(self).skip().read_string(application_id);
    nolvek::put_native_data(self, new Facebook);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value is_available(nolvek_vm*) { return nolvek::make_bool(Facebook::isAvailable()); }

// login, logout, request and showDialog: any arguments, no effect.
nolvek_value chain(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  if (!nolvek::native_data(self)) return nolvek::fail(vm, u"Object already destroyed");
  return self;
}

// An object whose constructor failed has no native object: nothing to do
// (an error raised here would surface in some unrelated later call).
void finalize(nolvek_vm*, nolvek_value self) {
  auto* fb = nolvek::native_data_ptr<Facebook>(self);
  nolvek::put_native_data(self, nullptr);
  delete fb;
}

nolvek_method_def facebook_methods[] = {
    nolvek::method("this", construct),  nolvek::method("isAvailable", is_available),
    nolvek::method("login", chain),     nolvek::method("logout", chain),
    nolvek::method("request", chain),   nolvek::method("showDialog", chain),
    nolvek::end_methods(),
};

nolvek_prop_def facebook_properties[] = {nolvek::end_properties()};

nolvek_class_def facebook_class = {"Facebook", facebook_methods, facebook_properties, nullptr, nullptr, nullptr,
                                   finalize, nullptr, nullptr, nullptr, 0};

}  // namespace

void registerFacebookClass(ModuleGroup& group, size_t slot) {
  nolvek_value cls = nolvek::register_class(group.vm(), &facebook_class, 0);
  group.setClass(slot, nlv::value{cls});
}
