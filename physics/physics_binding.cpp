/*
 * Holds the class keys that bind script objects to native physics records, and the helpers the
 * bindings share for refusals, number checks, point results, console text and display size. A
 * derived key points at its base, so a circle also passes where any shape is taken. All keys are
 * constant-initialised, so they are ready before any dynamic initialiser runs.
 */
#include "physics/physics_binding.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/stream.h"
#include "engine/vm.h"
#include "host/settings.h"
#include "host/shell_host.h"
#include "physics/physics_names.h"

namespace physics_binding {

constinit const kit::class_key world_key{.refused = kit::message::disposed};
constinit const kit::class_key body_key{.refused = kit::message::disposed};
constinit const kit::class_key contact_key{.refused = kit::message::disposed};
constinit const kit::class_key shape_key{.refused = kit::message::disposed};
constinit const kit::class_key circle_shape_key{.refused = kit::message::disposed, .base = &shape_key};
constinit const kit::class_key polygon_shape_key{.refused = kit::message::disposed, .base = &shape_key};
namespace {
// A record can outlive its joint, so a non-null record alone does not prove there is a joint to
// use.
bool has_joint(void* record) { return static_cast<b2JointEx*>(record)->joint() != nullptr; }
}  // namespace

// Has no alive test, unlike the joint keys below: destroyJoint takes any joint object and itself
// returns quietly when the joint has gone.
constinit const kit::class_key joint_key{.refused = kit::message::disposed};
constinit const kit::class_key revolute_joint_key{.refused = kit::message::disposed, .base = &joint_key, .alive = has_joint};
constinit const kit::class_key distance_joint_key{.refused = kit::message::disposed, .base = &joint_key, .alive = has_joint};
constinit const kit::class_key friction_joint_key{.refused = kit::message::disposed, .base = &joint_key, .alive = has_joint};
constinit const kit::class_key gear_joint_key{.refused = kit::message::disposed, .base = &joint_key, .alive = has_joint};
constinit const kit::class_key prismatic_joint_key{.refused = kit::message::disposed, .base = &joint_key, .alive = has_joint};
constinit const kit::class_key line_joint_key{.refused = kit::message::disposed, .base = &joint_key, .alive = has_joint};
constinit const kit::class_key mouse_joint_key{.refused = kit::message::disposed, .base = &joint_key, .alive = has_joint};
constinit const kit::class_key pulley_joint_key{.refused = kit::message::disposed, .base = &joint_key, .alive = has_joint};
constinit const kit::class_key weld_joint_key{.refused = kit::message::disposed, .base = &joint_key, .alive = has_joint};

void report(joint_refusal refusal) {
  const char* text = joint_refusal_text(refusal);
  if (!text) return;
  // The texts are ASCII.
  char16_t wide[128] = {};
  // Copies at most 127 characters; the zero-filled buffer keeps its last element as the
  // terminator, so a longer text is cut short.
  for (size_t i = 0; text[i] && i + 1 < std::size(wide); ++i) wide[i] = char16_t(text[i]);
  kit::refuse(wide);
}

// The test follows narrowing: 1e39 is finite as a double but becomes infinity as a float, so it is
// refused.
void require_finite(std::initializer_list<double> values) {
  // What the library stores is the narrowed value, which may overflow.
  for (double v : values)
    if (!std::isfinite(narrow(v))) kit::refuse(physics_names::kNotFinite);
}

nolvek_value two_results(nolvek_vm* vm, b2Vec2 v) {
  nolvek::set_nth_retval(vm, 1, float_result(v.x));
  return float_result(v.y);
}

// The host takes precedence; with neither a host nor a VM output stream, the text is dropped.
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
