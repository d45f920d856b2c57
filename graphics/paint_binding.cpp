// The script class Paint over SkPaint. Each object holds one reference on
// its paint: a constructed paint is freed once neither its Paint objects nor
// the text views drawing with it hold it, so paints made in draw handlers do
// not pile up and a paint taken from a text view cannot outlive its memory.
// Alpha is clamped to 0..255 whatever the debug flag; an out-of-range value
// is reported as a warning while the flag is on. Integer settings read
// anything but an integer as 0, flags anything but true or false as their
// default; sizes and metrics come back rounded.
#include <cmath>
#include <cstdio>

#include "graphics/drawing_counters.h"
#include "graphics/graphics_module.h"
#include "graphics/host_fonts.h"
#include "graphics/native_object.h"
#include "graphics/paint_binding.h"
#include "graphics/paint_names.h"
#include "graphics/sk_paint.h"
#include "host/base/flags.h"
#include "host/base/host.h"

namespace {

using namespace graphics_binding;

SkPaint* paint_of(nolvek_vm* vm, nolvek_value self) {
  return native_of<SkPaint>(vm, self, GraphicsModule::paint_slot);
}

nolvek_value construct(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  bool made;
  SkPaint* paint = constructed<SkPaint>(vm, self, GraphicsModule::paint_slot, &made);
  if (!paint) return nolvek::make_undefined();
  // Calling the constructor again gives the paint its first settings.
  paint->reset();
  paint->setAntiAlias(true);
  if (made) paint_instances.up();
  return self;
}

nolvek_value reset(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  SkPaint* paint = paint_of(vm, self);
  if (!paint) return nolvek::make_undefined();
  paint->reset();
  return self;
}

nolvek_value measure_text(nolvek_vm* vm) {
  nolvek_value self = 0;
  tool::wstring text;
  nolvek::args(vm).read_value(self).skip().read_string(text);
  SkPaint* paint = paint_of(vm, self);
  if (!paint) return nolvek::make_undefined();
  useHostFonts();
  std::string bytes = utf8_of(text);
  SkRect bounds;
  paint->measureText(bytes.data(), bytes.size(), &bounds);
  nolvek::set_nth_retval(vm, 1, nolvek::make_int(SkScalarRoundToInt(bounds.width())));
  return nolvek::make_int(SkScalarRoundToInt(bounds.height()));
}

void finalize(nolvek_vm*, nolvek_value self) {
  auto* paint = nolvek::native_data_ptr<SkPaint>(self);
  nolvek::put_native_data(self, nullptr);
  if (paint) paint->unref();
  paint_instances.down();
}

// ---- properties ----

nolvek_value get_color(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  return p ? nolvek::make_int(int32_t(p->getColor())) : nolvek::make_undefined();
}
void set_color(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  if (SkPaint* p = paint_of(vm, self)) p->setColor(SkColor(uint32_t(nolvek::value_to_int(v, 0))));
}

nolvek_value get_alpha(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  return p ? nolvek::make_int(int(p->getAlpha())) : nolvek::make_undefined();
}
void set_alpha(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkPaint* p = paint_of(vm, self);
  if (!p) return;
  int a = nolvek::value_to_int(v, 0);
  if (a < 0 || a > 255) {
    if (verbose) {
      if (::Host* host = ::Host::instance()) {
        char line[96];
        std::snprintf(line, sizeof line, "Log-W:\t0\tAlpha out of range! Value = %d\n", a);
        host->logMessage(line);
      }
    }
    a = a < 0 ? 0 : 255;
  }
  p->setAlpha(unsigned(a));
}

template <uint32_t Flag, bool Default>
nolvek_value get_flag(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  return p ? nolvek::make_bool((p->getFlags() & Flag) != 0) : nolvek::make_undefined();
}
template <uint32_t Flag, bool Default>
void set_flag(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkPaint* p = paint_of(vm, self);
  if (!p) return;
  bool on = nolvek::value_to_bool(v, Default);
  p->setFlags(on ? p->getFlags() | Flag : p->getFlags() & ~Flag);
}

template <uint32_t Flag, bool Default>
constexpr nolvek_prop_def flag_property(const char* name) {
  return nolvek::property(name, get_flag<Flag, Default>, set_flag<Flag, Default>);
}

nolvek_value get_style(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  return p ? symbol_of(paint_names::kStyleNames, p->getStyle()) : nolvek::make_undefined();
}
void set_style(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkPaint* p = paint_of(vm, self);
  if (!p) return;
  int i = symbol_choice(vm, v, paint_names::kStyles, paint_names::kSymbolRequired, paint_names::kUnknownStyle);
  if (i >= 0) p->setStyle(SkPaint::Style(paint_names::kStyleValues[i]));
}

nolvek_value get_cap(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  return p ? symbol_of(paint_names::kCaps, p->getStrokeCap()) : nolvek::make_undefined();
}
void set_cap(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkPaint* p = paint_of(vm, self);
  if (!p) return;
  int i = symbol_choice(vm, v, paint_names::kCaps, paint_names::kSymbolRequiredBang, paint_names::kUnknownStyleBang);
  if (i >= 0) p->setStrokeCap(SkPaint::Cap(i));
}

nolvek_value get_join(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  return p ? symbol_of(paint_names::kJoins, p->getStrokeJoin()) : nolvek::make_undefined();
}
void set_join(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkPaint* p = paint_of(vm, self);
  if (!p) return;
  int i = symbol_choice(vm, v, paint_names::kJoins, paint_names::kSymbolRequiredBang, paint_names::kUnknownStyleBang);
  if (i >= 0) p->setStrokeJoin(SkPaint::Join(i));
}

nolvek_value get_align(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  return p ? symbol_of(paint_names::kAlignNames, p->getTextAlign()) : nolvek::make_undefined();
}
void set_align(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkPaint* p = paint_of(vm, self);
  if (!p) return;
  int i = symbol_choice(vm, v, paint_names::kAligns, paint_names::kSymbolRequiredBang, paint_names::kUnknownStyleBang);
  if (i >= 0) p->setTextAlign(SkPaint::Align(paint_names::kAlignValues[i]));
}

nolvek_value get_stroke_width(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  return p ? nolvek::make_int(SkScalarRoundToInt(p->getStrokeWidth())) : nolvek::make_undefined();
}
void set_stroke_width(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  if (SkPaint* p = paint_of(vm, self)) p->setStrokeWidth(SkScalar(nolvek::value_to_int(v, 0)));
}

nolvek_value get_text_size(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  return p ? nolvek::make_int(SkScalarRoundToInt(p->getTextSize())) : nolvek::make_undefined();
}
void set_text_size(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  if (SkPaint* p = paint_of(vm, self)) p->setTextSize(SkScalar(nolvek::value_to_int(v, 0)));
}

template <SkScalar SkFontMetrics::*Field>
nolvek_value get_metric(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  if (!p) return nolvek::make_undefined();
  useHostFonts();
  SkFontMetrics m;
  p->getFontMetrics(&m);
  return nolvek::make_int(SkScalarRoundToInt(m.*Field));
}

nolvek_value get_spacing(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  if (!p) return nolvek::make_undefined();
  useHostFonts();
  return nolvek::make_int(SkScalarRoundToInt(p->getFontSpacing()));
}

// A paint without a typeface answers the default face it draws with.
nolvek_value get_typeface(nolvek_vm* vm, nolvek_value self) {
  SkPaint* p = paint_of(vm, self);
  if (!p) return nolvek::make_undefined();
  GraphicsModule* group = module_of(vm);
  useHostFonts();
  SkTypeface* face = p->getTypeface();
  if (face)
    face->ref();
  else
    face = SkTypeface::RefDefault();
  if (!face || !group) {
    if (face) face->unref();
    return nolvek::make_null();
  }
  nolvek_value object = group->newTypeface(face);
  if (nolvek::native_data(object) != face) {
    face->unref();
    return nolvek::make_null();
  }
  // Counted like every Typeface object its finalizer counts down.
  typeface_instances.up();
  return object;
}

void set_typeface(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkPaint* p = paint_of(vm, self);
  if (!p) return;
  if (auto* face = argument_of<SkTypeface>(vm, v, GraphicsModule::typeface_slot, paint_names::kTypefaceRequired))
    p->setTypeface(face);
}

// The effect of a Shader, MaskFilter or ColorFilter value: true with the
// native effect (none for null, or for an object that holds none), false
// after raising the class's message.
template <class T>
bool effect_of(nolvek_vm* vm, nolvek_value v, GraphicsModule::slot slot, const char* message, T** out) {
  *out = nullptr;
  if (nolvek::value_is_null(v)) return true;
  GraphicsModule* group = module_of(vm);
  if (!group || !group->isInstance(v, slot)) {
    fail(vm, message);
    return false;
  }
  *out = nolvek::native_data_ptr<T>(v);
  return true;
}

void set_shader(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkPaint* p = paint_of(vm, self);
  SkShader* s;
  if (p && effect_of(vm, v, GraphicsModule::shader_slot, paint_names::kShaderRequired, &s)) p->setShader(s);
}
void set_mask_filter(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkPaint* p = paint_of(vm, self);
  SkMaskFilter* f;
  if (p && effect_of(vm, v, GraphicsModule::mask_filter_slot, paint_names::kMaskFilterRequired, &f))
    p->setMaskFilter(f);
}
void set_color_filter(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkPaint* p = paint_of(vm, self);
  SkColorFilter* f;
  if (p && effect_of(vm, v, GraphicsModule::color_filter_slot, paint_names::kColorFilterRequired, &f))
    p->setColorFilter(f);
}

nolvek_method_def paint_methods[] = {
    nolvek::method("this", construct),
    nolvek::method("reset", reset),
    nolvek::method("measureText", guarded<measure_text>),
    nolvek::end_methods(),
};

nolvek_prop_def paint_properties[] = {
    nolvek::property("color", get_color, set_color),
    nolvek::property("alpha", get_alpha, set_alpha),
    flag_property<SkPaint::kAntiAlias_Flag, true>("antiAlias"),
    nolvek::property("style", get_style, set_style),
    nolvek::property("strokeWidth", get_stroke_width, set_stroke_width),
    nolvek::property("strokeCap", get_cap, set_cap),
    nolvek::property("strokeJoin", get_join, set_join),
    flag_property<SkPaint::kFilterBitmap_Flag, false>("filterBitmap"),
    nolvek::property("textSize", get_text_size, set_text_size),
    flag_property<SkPaint::kLinearText_Flag, false>("linearText"),
    flag_property<SkPaint::kSubpixelText_Flag, false>("subpixelText"),
    flag_property<SkPaint::kUnderlineText_Flag, false>("underlineText"),
    flag_property<SkPaint::kStrikeThruText_Flag, false>("strikeThruText"),
    flag_property<SkPaint::kFakeBoldText_Flag, false>("fakeBoldText"),
    nolvek::property("textAlign", get_align, set_align),
    nolvek::property("fontTop", get_metric<&SkFontMetrics::fTop>),
    nolvek::property("fontAscent", get_metric<&SkFontMetrics::fAscent>),
    nolvek::property("fontDescent", get_metric<&SkFontMetrics::fDescent>),
    nolvek::property("fontBottom", get_metric<&SkFontMetrics::fBottom>),
    nolvek::property("fontLeading", get_metric<&SkFontMetrics::fLeading>),
    nolvek::property("fontAvgCharWidth", get_metric<&SkFontMetrics::fAvgCharWidth>),
    nolvek::property("fontXMin", get_metric<&SkFontMetrics::fXMin>),
    nolvek::property("fontXMax", get_metric<&SkFontMetrics::fXMax>),
    nolvek::property("fontXHeight", get_metric<&SkFontMetrics::fXHeight>),
    nolvek::property("fontSpacing", get_spacing),
    nolvek::property("typeface", get_typeface, set_typeface),
    nolvek::property("shader", nullptr, set_shader),
    nolvek::property("maskFilter", nullptr, set_mask_filter),
    nolvek::property("colorFilter", nullptr, set_color_filter),
    nolvek::end_properties(),
};

}  // namespace

nolvek_value newPaintObject(GraphicsModule& group, SkPaint* paint) {
  nolvek_value object = group.newPaint(paint);
  if (paint && nolvek::native_data(object) == paint) {
    paint->ref();
    paint_instances.up();
  }
  return object;
}


const nolvek_class_def paint_class = {"Paint",  paint_methods, paint_properties, nullptr, nullptr, nullptr,
                                      finalize, nullptr,       nullptr,          nullptr, 0};
