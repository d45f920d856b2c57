// The script class MaskFilter: the blur factory only. Each object holds one
// reference on its filter, or none for a radius of 0 or less, which a paint
// treats as no filter.
#include "graphics/graphics_module.h"
#include "graphics/paint_names.h"
#include "graphics/refcnt_binding.h"
#include "graphics/sk_mask_filter.h"

namespace {

using namespace graphics_binding;

nolvek_value blur(nolvek_vm* vm) {
  nolvek::pinned cls;
  int radius = 0;
  nolvek_value style = nolvek::make_symbol(paint_names::kBlurStyles[0]);
  nolvek_value flags = nolvek::make_symbol(paint_names::kBlurFlags[0]);
  nolvek::args(vm).read_pinned(cls).skip().read_int(radius).optional().read_value(style).read_value(flags);
  if (!nolvek::value_is_symbol(style) || !nolvek::value_is_symbol(flags))
    return fail(vm, paint_names::kSymbolExpected);
  int s = symbol_choice(vm, style, paint_names::kBlurStyles, paint_names::kSymbolExpected,
                        paint_names::kUnknownBlurStyle);
  if (s < 0) return nolvek::make_undefined();
  int f = symbol_choice(vm, flags, paint_names::kBlurFlags, paint_names::kSymbolExpected,
                        paint_names::kUnknownBlurFlags);
  if (f < 0) return nolvek::make_undefined();
  return adopt(vm, cls,
               SkBlurMaskFilter::Create(SkScalar(radius), SkBlurMaskFilter::BlurStyle(s),
                                        paint_names::kBlurFlagValues[f]));
}

nolvek_method_def mask_filter_methods[] = {
    nolvek::method("blur", guarded<blur>),
    nolvek::end_methods(),
};

}  // namespace

const nolvek_class_def mask_filter_class = {"MaskFilter", mask_filter_methods, nullptr, nullptr,
                                            nullptr,      nullptr,             unref_finalizer<SkMaskFilter>,
                                            nullptr,      nullptr,             nullptr,
                                            0};
