// The script class ColorFilter: static factories only, each object holding
// one reference on its filter.
#include "engine/binding_kit.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/refcnt_binding.h"
#include "graphics/sk_color_filter.h"

namespace graphics_binding {
// Both factories below and the class definition name this one key, so its two texts, for a
// destroyed object and for an object of another class, are set in one place.
constinit const nolvek::kit::class_key color_filter_key{.refused = nolvek::kit::message::object_destroyed,
                                          .not_class = graphics_names::kGraphicsClassRequiredText};
}  // namespace graphics_binding

namespace {

using namespace graphics_binding;
namespace kit = nolvek::kit;

// The fresh filter goes straight to adopt, so no reference to it is held or released here.
nolvek_value grayscale(kit::call& c) {
  return adopt<SkColorFilter>(c, new SkGrayScaleColorFilter);
}

nolvek_value lighting(kit::call& c) {
  // Script integers are signed while colours use all 32 bits. The casts through uint32_t keep the
  // bit pattern, so -1 becomes 0xFFFFFFFF.
  int mul = c.integer(0), add = c.integer(1);
  return adopt(c, SkColorFilter::CreateLightingFilter(SkColor(uint32_t(mul)), SkColor(uint32_t(add))));
}

nolvek_method_def color_filter_methods[] = {
    kit::class_method<color_filter_key, grayscale>("grayscale"),
    kit::class_method<color_filter_key, lighting>("lighting"),
    kit::end_methods(),
};

}  // namespace

// The finalizer is the counterpart of adopt in the factories: it gives back the object's one
// reference.
const nolvek_class_def color_filter_class{.name = "ColorFilter",
                                          .methods = color_filter_methods,
                                          .finalizer = unref_finalizer<SkColorFilter>,
                                          .key = &color_filter_key};
