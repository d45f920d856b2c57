// The script class Typeface over SkTypeface: objects come from fromName and
// from Paint.typeface, each holding one reference on its face. A family
// that does not exist gives a face of the default family; a style symbol
// other than bold, italic and bold+italic, or a style that is no symbol,
// means normal.
#include <string>

#include "engine/binding_kit.h"
#include "graphics/drawing_counters.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/host_fonts.h"
#include "graphics/native_object.h"
#include "graphics/paint_names.h"
#include "graphics/sk_typeface.h"

namespace {

using namespace graphics_binding;
namespace kit = nolvek::kit;

constinit const kit::class_key typeface_key{.refused = kit::message::object_destroyed,
                                            .not_class = graphics_names::kGraphicsClassRequiredText};

nolvek_value from_name(kit::call& c) {
  tool::wstring name = c.text(0);
  int found = c.has(1) ? kit::find_choice(c.value(1), paint_names::kTypefaceStyles) : 0;
  int s = found > 0 ? found : 0;
  useHostFonts();
  std::string family = utf8_of(name);
  SkTypeface* face = SkTypeface::CreateFromName(family.c_str(), SkTypeface::Style(s));
  if (!face) return nolvek::make_undefined();
  nolvek_value object = new_object_of(c, face);
  if (!object) {
    face->unref();
    return nolvek::make_undefined();
  }
  typeface_instances.up();
  return object;
}

nolvek_value get_style(nolvek_vm*, SkTypeface& t) { return kit::symbol(paint_names::kTypefaceStyles, t.style()); }
nolvek_value get_bold(nolvek_vm*, SkTypeface& t) { return nolvek::make_bool(t.isBold()); }
nolvek_value get_italic(nolvek_vm*, SkTypeface& t) { return nolvek::make_bool(t.isItalic()); }
nolvek_value get_unique_id(nolvek_vm*, SkTypeface& t) { return nolvek::make_int(int32_t(t.uniqueID())); }

void finalize(nolvek_vm*, nolvek_value self) {
  auto* face = nolvek::native_data_ptr<SkTypeface>(self);
  nolvek::put_native_data(self, nullptr);
  if (face) face->unref();
  typeface_instances.down();
}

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
                                      .finalizer = finalize,
                                      .key = &typeface_key};
