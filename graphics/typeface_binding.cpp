// The script class Typeface over SkTypeface: objects come from fromName and
// from Paint.typeface, each holding one reference on its face. A family
// that does not exist gives a face of the default family; a style symbol
// other than bold, italic and bold+italic, or a style that is no symbol,
// means normal.
#include <string>

#include "graphics/drawing_counters.h"
#include "graphics/graphics_module.h"
#include "graphics/graphics_names.h"
#include "graphics/host_fonts.h"
#include "graphics/native_object.h"
#include "graphics/paint_names.h"
#include "graphics/sk_typeface.h"

namespace {

using namespace graphics_binding;

SkTypeface* typeface_of(nolvek_vm* vm, nolvek_value self) {
  return native_of<SkTypeface>(vm, self, GraphicsModule::typeface_slot);
}

nolvek_value from_name(nolvek_vm* vm) {
  nolvek::pinned cls;
  tool::wstring name;
  nolvek_value style = 0;
  nolvek::args(vm).read_pinned(cls).skip().read_string(name).optional().read_value(style);
  int s = 0;
  if (style && nolvek::value_is_symbol(style)) {
    tool::string n = nolvek::value_symbol_name(style);
    int found = graphics_names::lookup(paint_names::kTypefaceStyles, std::string_view(n.c_str(), size_t(n.length())));
    s = found > 0 ? found : 0;
  }
  useHostFonts();
  std::string family = utf8_of(name);
  SkTypeface* face = SkTypeface::CreateFromName(family.c_str(), SkTypeface::Style(s));
  if (!face) return nolvek::make_undefined();
  nolvek_value object = new_object_of(vm, cls, face);
  if (!object) {
    face->unref();
    return nolvek::make_undefined();
  }
  typeface_instances.up();
  return object;
}

nolvek_value get_style(nolvek_vm* vm, nolvek_value self) {
  SkTypeface* t = typeface_of(vm, self);
  return t ? symbol_of(paint_names::kTypefaceStyles, t->style()) : nolvek::make_undefined();
}
nolvek_value get_bold(nolvek_vm* vm, nolvek_value self) {
  SkTypeface* t = typeface_of(vm, self);
  return t ? nolvek::make_bool(t->isBold()) : nolvek::make_undefined();
}
nolvek_value get_italic(nolvek_vm* vm, nolvek_value self) {
  SkTypeface* t = typeface_of(vm, self);
  return t ? nolvek::make_bool(t->isItalic()) : nolvek::make_undefined();
}
nolvek_value get_unique_id(nolvek_vm* vm, nolvek_value self) {
  SkTypeface* t = typeface_of(vm, self);
  return t ? nolvek::make_int(int32_t(t->uniqueID())) : nolvek::make_undefined();
}

void finalize(nolvek_vm*, nolvek_value self) {
  auto* face = nolvek::native_data_ptr<SkTypeface>(self);
  nolvek::put_native_data(self, nullptr);
  if (face) face->unref();
  typeface_instances.down();
}

nolvek_method_def typeface_methods[] = {
    nolvek::method("fromName", guarded<from_name>),
    nolvek::end_methods(),
};

nolvek_prop_def typeface_properties[] = {
    nolvek::property("style", get_style),
    nolvek::property("bold", get_bold),
    nolvek::property("italic", get_italic),
    nolvek::property("uniqueId", get_unique_id),
    nolvek::end_properties(),
};

}  // namespace

const nolvek_class_def typeface_class = {"Typeface", typeface_methods, typeface_properties, nullptr, nullptr, nullptr,
                                         finalize,   nullptr,          nullptr,             nullptr, 0};
