// The script class Paint over SkPaint. Each object holds one reference on
// its paint: a constructed paint is freed once neither its Paint objects nor
// the text views drawing with it hold it, so paints made in draw handlers do
// not pile up and a paint taken from a text view cannot outlive its memory.
// Alpha is clamped to 0..255 whatever the debug flag; an out-of-range value
// is reported as a warning while the flag is on. Integer settings read
// anything but an integer as 0, flags anything but true or false as their
// default; sizes and metrics come back rounded.
#include <cstdio>
#include <string>

#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "graphics/drawing_counters.h"
#include "graphics/graphics_module.h"
#include "graphics/host_fonts.h"
#include "graphics/native_object.h"
#include "graphics/paint_binding.h"
#include "graphics/paint_names.h"
#include "graphics/refcnt_binding.h"
#include "graphics/sk_paint.h"
#include "host/base/flags.h"
#include "host/base/host.h"

namespace graphics_binding {
// The refused text is also what construct raises when the receiver cannot hold a paint.
constinit const nolvek::kit::class_key paint_key{.refused = nolvek::kit::message::object_destroyed};
}  // namespace graphics_binding

namespace {

using namespace graphics_binding;
namespace kit = nolvek::kit;

// Counts only a newly made paint. A second call keeps the same native object, so references held
// elsewhere stay valid and the counter still matches the single count-down in the finalizer.
nolvek_value construct(kit::call& c) {
  bool made;
  SkPaint& paint = constructed<SkPaint>(c.self(), paint_key.refused, &made);
  // Calling the constructor again gives the paint its first settings.
  paint.reset();
  // Must follow reset, which would overwrite it. The script's own reset method does not repeat
  // this step and leaves the flag as SkPaint::reset sets it.
  paint.setAntiAlias(true);
  if (made) paint_instances.up();
  return c.self();
}

nolvek_value reset(kit::call& c, SkPaint& paint) {
  paint.reset();
  return c.self();
}

// Gives two results: the width in register 1 and the height as the returned value. Both come from
// the bounding box that measureText fills in; the advance it returns is not used.
nolvek_value measure_text(kit::call& c, SkPaint& paint) {
  tool::wstring text = c.text(0);
  // Comes before the measurement, as it does before the metrics, spacing and typeface calls below.
  useHostFonts();
  std::string bytes = tool::utf8_of(text);
  SkRect bounds;
  paint.measureText(bytes.data(), bytes.size(), &bounds);
  nolvek::set_nth_retval(c.vm(), 1, nolvek::make_int(SkScalarRoundToInt(bounds.width())));
  return nolvek::make_int(SkScalarRoundToInt(bounds.height()));
}

// ---- properties ----

nolvek_value get_color(nolvek_vm*, SkPaint& p) { return nolvek::make_int(int32_t(p.getColor())); }
// The integer's bits are the colour, so opaque colours read back as negative numbers: 0xFF000000
// comes out of the getter as -16777216. Anything but an integer gives 0, transparent black.
void set_color(nolvek_vm*, SkPaint& p, nolvek_value v) { p.setColor(SkColor(uint32_t(nolvek::value_to_int(v, 0)))); }

nolvek_value get_alpha(nolvek_vm*, SkPaint& p) { return nolvek::make_int(int(p.getAlpha())); }
void set_alpha(nolvek_vm*, SkPaint& p, nolvek_value v) {
  int a = nolvek::value_to_int(v, 0);
  // 300 becomes 255 and -5 becomes 0; the warning reports the value as it was before clamping.
  if (a < 0 || a > 255) {
    // The shared warn does not fit here: it obeys noWarnings instead of verbose, and it replaces
    // only %s while this format takes %d.
    if (verbose) {
      if (::Host* host = ::Host::instance()) {
        // The fixed text is 28 characters and an int needs at most 11, so 64 bytes hold the line
        // with its terminator.
        char text[64];
        std::snprintf(text, sizeof text, paint_names::kAlphaOutOfRange, a);
        host->logMessage(("Log-W:\t0\t" + std::string(text) + "\n").c_str());
      }
    }
    a = a < 0 ? 0 : 255;
  }
  p.setAlpha(unsigned(a));
}

template <uint32_t Flag, bool Default>
nolvek_value get_flag(nolvek_vm*, SkPaint& p) {
  return nolvek::make_bool((p.getFlags() & Flag) != 0);
}
template <uint32_t Flag, bool Default>
void set_flag(nolvek_vm*, SkPaint& p, nolvek_value v) {
  // Default stands in for a value that is not a boolean: assigning null to antiAlias turns it on,
  // while assigning null to underlineText turns it off.
  bool on = nolvek::value_to_bool(v, Default);
  // Changes the bits of Flag alone and keeps the other settings that share the flags word.
  p.setFlags(on ? p.getFlags() | Flag : p.getFlags() & ~Flag);
}

template <uint32_t Flag, bool Default>
constexpr nolvek_prop_def flag_property(const char* name) {
  return kit::property<paint_key, get_flag<Flag, Default>, set_flag<Flag, Default>>(name);
}

// Looks the name up by native value, so it needs kStyleNames with its three entries and not
// kStyles, which has four.
nolvek_value get_style(nolvek_vm*, SkPaint& p) { return kit::symbol(paint_names::kStyleNames, p.getStyle()); }
void set_style(nolvek_vm*, SkPaint& p, nolvek_value v) {
  // The choice is a position in kStyles, not yet a style: "stroke+fill" is position 3, and
  // kStyleValues[3] is 2, the same value "fill+stroke" gets from position 2.
  int i = kit::choice(v, paint_names::kStyles, paint_names::kSymbolRequired, paint_names::kUnknownStyle);
  p.setStyle(SkPaint::Style(paint_names::kStyleValues[i]));
}

nolvek_value get_cap(nolvek_vm*, SkPaint& p) { return kit::symbol(paint_names::kCaps, p.getStrokeCap()); }
// The position is cast straight to the enum, so kCaps has to keep the order of SkPaint::Cap: butt
// 0, round 1, square 2.
void set_cap(nolvek_vm*, SkPaint& p, nolvek_value v) {
  p.setStrokeCap(SkPaint::Cap(
      kit::choice(v, paint_names::kCaps, kit::message::symbol_required, kit::message::unknown_style)));
}

nolvek_value get_join(nolvek_vm*, SkPaint& p) { return kit::symbol(paint_names::kJoins, p.getStrokeJoin()); }
// As with the caps, the order of kJoins is the order of SkPaint::Join, and reordering the names
// would change what scripts draw.
void set_join(nolvek_vm*, SkPaint& p, nolvek_value v) {
  p.setStrokeJoin(SkPaint::Join(
      kit::choice(v, paint_names::kJoins, kit::message::symbol_required, kit::message::unknown_style)));
}

nolvek_value get_align(nolvek_vm*, SkPaint& p) { return kit::symbol(paint_names::kAlignNames, p.getTextAlign()); }
void set_align(nolvek_vm*, SkPaint& p, nolvek_value v) {
  // Position and value differ here: "right" is position 1 in kAligns and kAlignValues[1] is 2,
  // which get_align finds again as "right" in kAlignNames.
  int i = kit::choice(v, paint_names::kAligns, kit::message::symbol_required, kit::message::unknown_style);
  p.setTextAlign(SkPaint::Align(paint_names::kAlignValues[i]));
}

nolvek_value get_stroke_width(nolvek_vm*, SkPaint& p) { return nolvek::make_int(SkScalarRoundToInt(p.getStrokeWidth())); }
// Anything but an integer gives width 0, which Skia strokes as a hairline and not as nothing.
void set_stroke_width(nolvek_vm*, SkPaint& p, nolvek_value v) { p.setStrokeWidth(SkScalar(nolvek::value_to_int(v, 0))); }

nolvek_value get_text_size(nolvek_vm*, SkPaint& p) { return nolvek::make_int(SkScalarRoundToInt(p.getTextSize())); }
void set_text_size(nolvek_vm*, SkPaint& p, nolvek_value v) { p.setTextSize(SkScalar(nolvek::value_to_int(v, 0))); }

// Each metric property is its own instance of this getter: it fetches the full set of metrics and
// rounds the one field. Skia measures downwards from the baseline, so top and ascent are normally
// negative; an ascent of -11.6 reads as -12.
template <SkScalar SkFontMetrics::*Field>
nolvek_value get_metric(nolvek_vm*, SkPaint& p) {
  useHostFonts();
  SkFontMetrics m;
  p.getFontMetrics(&m);
  return nolvek::make_int(SkScalarRoundToInt(m.*Field));
}

template <SkScalar SkFontMetrics::*Field>
constexpr nolvek_prop_def metric_property(const char* name) {
  // Without a setter the property is read-only.
  return kit::property<paint_key, get_metric<Field>>(name);
}

nolvek_value get_spacing(nolvek_vm*, SkPaint& p) {
  useHostFonts();
  // Rounded once from the exact spacing, so it can differ from a sum of the rounded metrics:
  // ascent -10.4, descent 2.4 and leading 0.4 give 13, while their rounded values add up to 12.
  return nolvek::make_int(SkScalarRoundToInt(p.getFontSpacing()));
}

// A paint without a typeface answers the default face it draws with.
nolvek_value get_typeface(nolvek_vm* vm, SkPaint& p) {
  GraphicsModule* group = module_of(vm);
  useHostFonts();
  // getTypeface only lends its pointer, whereas RefDefault hands over a reference. Adding one to
  // the lent face leaves exactly one reference to pass on in either case.
  SkTypeface* face = p.getTypeface();
  if (face)
    face->ref();
  else
    face = SkTypeface::RefDefault();
  if (!face || !group) {
    if (face) face->unref();
    return nolvek::make_null();
  }
  // The new object takes over the reference held here. If it does not hold the face, no finalizer
  // will release it, so it is dropped at once and the script gets null.
  nolvek_value object = group->newTypeface(face);
  if (nolvek::native_data(object) != face) {
    face->unref();
    return nolvek::make_null();
  }
  // Counted like every Typeface object its finalizer counts down.
  typeface_instances.up();
  return object;
}

void set_typeface(nolvek_vm*, SkPaint& p, nolvek_value v) {
  // The argument is read as a reference, so there is no null form as the effects below have.
  p.setTypeface(&kit::argument<SkTypeface>(v, typeface_key, paint_names::kTypefaceRequired));
}

// The effect of a Shader, MaskFilter or ColorFilter value: none for null,
// or for an object that holds none; any value but one of the key's class
// is refused with the class's message.
template <class T>
T* effect_of(nolvek_value v, const kit::class_key& key, const char16_t* message) {
  // Null is settled before the class check and clears the setting.
  if (nolvek::value_is_null(v)) return nullptr;
  return kit::argument_or_null<T>(v, key, message);
}

// The effect setters have no matching getters, so a script can replace or clear an effect but not
// read it back.
void set_shader(nolvek_vm*, SkPaint& p, nolvek_value v) {
  p.setShader(effect_of<SkShader>(v, shader_key, paint_names::kShaderRequired));
}
void set_mask_filter(nolvek_vm*, SkPaint& p, nolvek_value v) {
  p.setMaskFilter(effect_of<SkMaskFilter>(v, mask_filter_key, paint_names::kMaskFilterRequired));
}
void set_color_filter(nolvek_vm*, SkPaint& p, nolvek_value v) {
  p.setColorFilter(effect_of<SkColorFilter>(v, color_filter_key, paint_names::kColorFilterRequired));
}

// The end entry closes the list, so new methods go before it.
nolvek_method_def paint_methods[] = {
    kit::constructor<paint_key, construct>("this"),
    kit::method<paint_key, reset>("reset"),
    kit::method<paint_key, measure_text>("measureText"),
    kit::end_methods(),
};

// A nullptr in the getter's place makes a property write-only; leaving out the setter makes it
// read-only.
nolvek_prop_def paint_properties[] = {
    kit::property<paint_key, get_color, set_color>("color"),
    kit::property<paint_key, get_alpha, set_alpha>("alpha"),
    flag_property<SkPaint::kAntiAlias_Flag, true>("antiAlias"),
    kit::property<paint_key, get_style, set_style>("style"),
    kit::property<paint_key, get_stroke_width, set_stroke_width>("strokeWidth"),
    kit::property<paint_key, get_cap, set_cap>("strokeCap"),
    kit::property<paint_key, get_join, set_join>("strokeJoin"),
    flag_property<SkPaint::kFilterBitmap_Flag, false>("filterBitmap"),
    kit::property<paint_key, get_text_size, set_text_size>("textSize"),
    flag_property<SkPaint::kLinearText_Flag, false>("linearText"),
    flag_property<SkPaint::kSubpixelText_Flag, false>("subpixelText"),
    flag_property<SkPaint::kUnderlineText_Flag, false>("underlineText"),
    flag_property<SkPaint::kStrikeThruText_Flag, false>("strikeThruText"),
    flag_property<SkPaint::kFakeBoldText_Flag, false>("fakeBoldText"),
    kit::property<paint_key, get_align, set_align>("textAlign"),
    metric_property<&SkFontMetrics::fTop>("fontTop"),
    metric_property<&SkFontMetrics::fAscent>("fontAscent"),
    metric_property<&SkFontMetrics::fDescent>("fontDescent"),
    metric_property<&SkFontMetrics::fBottom>("fontBottom"),
    metric_property<&SkFontMetrics::fLeading>("fontLeading"),
    metric_property<&SkFontMetrics::fAvgCharWidth>("fontAvgCharWidth"),
    metric_property<&SkFontMetrics::fXMin>("fontXMin"),
    metric_property<&SkFontMetrics::fXMax>("fontXMax"),
    metric_property<&SkFontMetrics::fXHeight>("fontXHeight"),
    kit::property<paint_key, get_spacing>("fontSpacing"),
    kit::property<paint_key, get_typeface, set_typeface>("typeface"),
    kit::property<paint_key, nullptr, set_shader>("shader"),
    kit::property<paint_key, nullptr, set_mask_filter>("maskFilter"),
    kit::property<paint_key, nullptr, set_color_filter>("colorFilter"),
    kit::end_properties(),
};

}  // namespace

nolvek_value newPaintObject(GraphicsModule& group, SkPaint* paint) {
  nolvek_value object = group.newPaint(paint);
  // The reference and the count are taken only once the object is seen to hold the paint, because
  // its finalizer gives both back. A null paint or an object that cannot hold it changes neither.
  if (paint && nolvek::native_data(object) == paint) {
    paint->ref();
    paint_instances.up();
  }
  return object;
}

// The finalizer drops one reference and counts down once, so whatever puts a paint into an object
// has to supply both: construct does so for a new paint, newPaintObject for a shared one.
const nolvek_class_def paint_class{.name = "Paint",
                                   .methods = paint_methods,
                                   .properties = paint_properties,
                                   .finalizer = counted_unref_finalizer<SkPaint, paint_instances>,
                                   .key = &paint_key};
