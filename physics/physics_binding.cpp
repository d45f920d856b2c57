#include "physics/physics_binding.h"

#include <cmath>
#include <cstring>

#include "engine/stream.h"
#include "engine/vm.h"
#include "host/settings.h"
#include "host/shell_host.h"
#include "physics/physics_names.h"

namespace physics_binding {

void* native_in(nolvek_vm* vm, nolvek_value self, Box2dModule::slot slot) {
  Box2dModule* group = group_of(vm);
  void* native = group && group->isInstance(self, slot) ? nolvek::native_data(self) : nullptr;
  if (!native) fail(vm, physics_names::kDisposed);
  return native;
}

bool finite_or_fail(nolvek_vm* vm, std::initializer_list<double> values) {
  for (double v : values) {
    // What the library stores is the narrowed value, which may overflow.
    if (!std::isfinite(narrow(v))) {
      fail(vm, physics_names::kNotFinite);
      return false;
    }
  }
  return true;
}

nolvek_value two_results(nolvek_vm* vm, b2Vec2 v) {
  nolvek::set_nth_retval(vm, 1, float_result(v.x));
  return float_result(v.y);
}

void write_console(nolvek_vm* vm, const char* text) {
  if (::Host* host = ::Host::instance()) {
    host->logMessage(text);
    return;
  }
  if (nlv::stream* out = static_cast<nlv::VM*>(vm)->output) {
    tool::wstring wide = tool::wstring::from_utf8(text, int(std::strlen(text)));
    out->put_chars(wide.c_str(), wide.c_str() + wide.length());
  }
}

int display_width() {
  if (quorvin::Host* host = quorvin::Host::instance()) return host->screenWidth();
  return SkinSettings{}.width;
}

int display_height() {
  if (quorvin::Host* host = quorvin::Host::instance()) return host->screenHeight();
  return SkinSettings{}.height;
}

}  // namespace physics_binding
