// The script class MaskFilter: the blur factory only. Each object holds one
// reference on its filter, or none for a radius of 0 or less, which a paint
// treats as no filter.
#include "engine/binding_kit.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/paint_names.h"
#include "graphics/refcnt_binding.h"
#include "graphics/sk_mask_filter.h"

namespace graphics_binding {
constinit const nolvek::kit::class_key mask_filter_key{.refused = nolvek::kit::message::object_destroyed,
                                          .not_class = graphics_names::kGraphicsClassRequiredText};
}  // namespace graphics_binding

namespace {

using namespace graphics_binding;
namespace kit = nolvek::kit;

// Both settings must be symbols before either name is looked up.
nolvek_value blur(kit::call& c) {
  int radius = c.integer(0);
  int s = c.has(1) ? kit::find_choice(c.value(1), paint_names::kBlurStyles) : 0;
  int f = c.has(2) ? kit::find_choice(c.value(2), paint_names::kBlurFlags) : 0;
  if (s == -2 || f == -2) kit::refuse(kit::message::symbol_expected);
  if (s < 0) kit::refuse(paint_names::kUnknownBlurStyle);
  if (f < 0) kit::refuse(paint_names::kUnknownBlurFlags);
  return adopt(c,
               SkBlurMaskFilter::Create(SkScalar(radius), SkBlurMaskFilter::BlurStyle(s),
                                        paint_names::kBlurFlagValues[f]));
}

nolvek_method_def mask_filter_methods[] = {
    kit::class_method<mask_filter_key, blur>("blur"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def mask_filter_class{.name = "MaskFilter",
                                         .methods = mask_filter_methods,
                                         .finalizer = unref_finalizer<SkMaskFilter>,
                                         .key = &mask_filter_key};
