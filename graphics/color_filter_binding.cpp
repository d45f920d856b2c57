// The script class ColorFilter: static factories only, each object holding
// one reference on its filter.
#include "graphics/graphics_module.h"
#include "graphics/refcnt_binding.h"
#include "graphics/sk_color_filter.h"

namespace {

using namespace graphics_binding;

nolvek_value grayscale(nolvek_vm* vm) {
  nolvek::pinned cls;
  nolvek::args(vm).read_pinned(cls);
  return adopt<SkColorFilter>(vm, cls, new SkGrayScaleColorFilter);
}

nolvek_value lighting(nolvek_vm* vm) {
  nolvek::pinned cls;
  int mul = 0, add = 0;
  nolvek::args(vm).read_pinned(cls).skip().read_int(mul).read_int(add);
  return adopt(vm, cls, SkColorFilter::CreateLightingFilter(SkColor(uint32_t(mul)), SkColor(uint32_t(add))));
}

nolvek_method_def color_filter_methods[] = {
    nolvek::method("grayscale", guarded<grayscale>),
    nolvek::method("lighting", guarded<lighting>),
    nolvek::end_methods(),
};

}  // namespace

const nolvek_class_def color_filter_class = {"ColorFilter", color_filter_methods, nullptr, nullptr,
                                             nullptr,       nullptr,              unref_finalizer<SkColorFilter>,
                                             nullptr,       nullptr,              nullptr,
                                             0};
