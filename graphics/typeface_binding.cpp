// The script class Typeface over SkTypeface: objects come from fromName and
// from Paint.typeface, each holding one reference on its face. A family
// that does not exist gives a face of the default family; a style symbol
// other than bold, italic and bold+italic, or a style that is no symbol,
// means normal.
#include <string>

#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "graphics/drawing_counters.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/host_fonts.h"
#include "graphics/refcnt_binding.h"
#include "graphics/paint_names.h"
#include "graphics/sk_typeface.h"

namespace graphics_binding {
constinit const nolvek::kit::class_key typeface_key{.refused = nolvek::kit::message::object_destroyed,
                                                    .not_class = graphics_names::kGraphicsClassRequiredText};
}  // namespace graphics_binding

namespace {

using namespace graphics_binding;
namespace kit = nolvek::kit;

nolvek_value from_name(kit::call& c) {
  tool::wstring name = c.text(0);
  int found = c.has(1) ? kit::find_choice(c.value(1), paint_names::kTypefaceStyles) : 0;
  int s = found > 0 ? found : 0;
  useHostFonts();
  std::string family = tool::utf8_of(name);
  SkTypeface* face = SkTypeface::CreateFromName(family.c_str(), SkTypeface::Style(s));
  if (!face) return nolvek::make_undefined();
  return counted_adopt<SkTypeface, typeface_instances>(c, face);
}

nolvek_value get_style(nolvek_vm*, SkTypeface& t) { return kit::symbol(paint_names::kTypefaceStyles, t.style()); }
nolvek_value get_bold(nolvek_vm*, SkTypeface& t) { return nolvek::make_bool(t.isBold()); }
nolvek_value get_italic(nolvek_vm*, SkTypeface& t) { return nolvek::make_bool(t.isItalic()); }
nolvek_value get_unique_id(nolvek_vm*, SkTypeface& t) { return nolvek::make_int(int32_t(t.uniqueID())); }

nolvek_method_def typeface_methods[] = {
    kit::class_method<typeface_key, from_name>("fromName"),
    kit::end_methods(),
};

nolvek_prop_def typeface_properties[] = {
    kit::property<typeface_key, get_style>("style"),
    kit::property<typeface_key, get_bold>("bold"),
    kit::property<typeface_key, get_italic>("italic"),
    kit::property<typeface_key, get_unique_id>("uniqueId"),
    kit::end_properties(),
};

}  // namespace

const nolvek_class_def typeface_class{.name = "Typeface",
                                      .methods = typeface_methods,
                                      .properties = typeface_properties,
                                      .finalizer = counted_unref_finalizer<SkTypeface, typeface_instances>,
                                      .key = &typeface_key};
