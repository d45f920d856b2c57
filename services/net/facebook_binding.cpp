// The script class Facebook: isAvailable answers false and every other
// method does nothing and answers the object, so calls chain.
#include "engine/binding_kit.h"
#include "engine/nolvek.h"
#include "services/net/facebook.h"
#include "services/service_groups.h"

namespace {

namespace kit = nolvek::kit;

constinit const kit::class_key facebook_key{};

nolvek_value construct(kit::call& c) {
  c.text(0);  // the application's id, unused
  nolvek::put_native_data(c.self(), new Facebook);
  return c.self();
}

nolvek_value is_available(kit::call&) { return nolvek::make_bool(Facebook::isAvailable()); }

// login, logout, request and showDialog: any arguments, no effect.
nolvek_value chain(kit::call& c, Facebook&) { return c.self(); }

// An object whose constructor failed has no native object: nothing to do
// (an error raised here would surface in some unrelated later call).
void finalize(nolvek_vm*, nolvek_value self) {
  auto* fb = nolvek::native_data_ptr<Facebook>(self);
  nolvek::put_native_data(self, nullptr);
  delete fb;
}

nolvek_method_def facebook_methods[] = {
    kit::constructor<facebook_key, construct>("this"), kit::constructor<facebook_key, is_available>("isAvailable"),
    kit::method<facebook_key, chain>("login"),         kit::method<facebook_key, chain>("logout"),
    kit::method<facebook_key, chain>("request"),       kit::method<facebook_key, chain>("showDialog"),
    kit::end_methods(),
};

nolvek_prop_def facebook_properties[] = {kit::end_properties()};

}  // namespace

const nolvek_class_def facebook_class{.name = "Facebook",
                                      .methods = facebook_methods,
                                      .properties = facebook_properties,
                                      .finalizer = finalize,
                                      .key = &facebook_key};
