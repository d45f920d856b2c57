// The script class TextView over SkTextView: a view of wrapped, editable
// text. It is not derived from View; it repeats a part of View's members
// (views/view_members.h) and adds the text, paint, alignment, margin and
// caret members. Symbols are read by name; each refusal leaves the view as
// it was.
#include <algorithm>

#include "graphics/host_fonts.h"
#include "graphics/paint_binding.h"
#include "graphics/graphics_module.h"
#include "views/key_names.h"
#include "views/sk_text_view.h"
#include "views/text_units.h"
#include "views/ui_classes.h"
#include "views/view_counters.h"
#include "views/view_members.h"

namespace {

namespace kit = nolvek::kit;
using ui_classes::text_view_key;
using view_members::get_flag;
using view_members::get_scalar;
using view_members::set_flag;
using view_members::set_scalar;

constexpr char16_t kSymbolReguired[] = u"Symbol reguired";
constexpr char16_t kUnknownAlign[] = u"Unknown align type";

// The key names a script may pass: the device keys without "backspace".
constexpr int kLastCursorKey = key_codes::camera;

// A name's position is the mode handed to setAutoSize, and get_auto_size indexes the table with
// the stored mode, so reordering the names would change what scripts set and read.
constinit const char* const auto_size_names[] = {"fixed", "width", "height"};
constinit const char* const horz_align_names[] = {"left", "center", "right"};
// "center" is a second name of the middle.
constinit const char* const vert_align_names[] = {"top", "middle", "bottom", "center"};

// The text view of a TextView object (held as its SkView); the fonts are
// made ready for its text work first.
SkTextView& text_of(SkView& v) {
  useHostFonts();
  // The cast is not checked at run time. It relies on the tables below registering the functions
  // that call text_of under text_view_key.
  return static_cast<SkTextView&>(v);
}

// The name is read before the view is created, so a refusal at that point leaves nothing to
// release. adoptNewView then passes the view's first reference to the script object; no other
// owner exists yet.
nolvek_value construct(kit::call& c) {
  nolvek_value self = c.self();
  tool::wstring name = c.text(0, tool::wstring());
  auto* v = new SkTextView();
  v->setVisible(true);
  v->setAutoSize(SkTextView::kWidth_AutoSize);
  text_view_instances.up();
  return ui_classes::adoptNewView(c.vm(), self, v, name);
}

nolvek_value do_cursor_key(kit::call& c, SkView& view) {
  nolvek_value key = c.value(0);
  if (!key || !nolvek::value_is_symbol(key)) kit::refuse(kit::message::symbol_expected);
  tool::string name = nolvek::value_symbol_name(key);
  int code = 0;
  // The search ends at the first match because code is then no longer 0. Zero stands for "not
  // found", so a usable key code must not be 0.
  for (int k = key_codes::first; k <= kLastCursorKey && !code; ++k)
    if (name == keySymbolName(k)) code = k;
  if (!code) kit::refuse(u"Unknown key");
  SkTextView& v = text_of(view);
  // This extra reference keeps the view alive until the function returns, even if something set
  // off by moveCursor makes the script object give up its own. The other members that declare a
  // keep do so for the same reason.
  sk_sp<SkView> keep = sk_ref_sp<SkView>(&v);
  v.moveCursor(code);
  return c.self();
}

nolvek_value get(kit::call&, SkView& v) {
  text_of(v);
  return nolvek::make_int(0);
}

// insert and replace: a character code above 31 goes to the edit.
template <bool (SkTextView::*Edit)(int)>
nolvek_value edit_with_code(kit::call& c, SkView& view) {
  int code = c.integer(0);
  SkTextView& v = text_of(view);
  sk_sp<SkView> keep = sk_ref_sp<SkView>(&v);
  // Codes up to 31, negative ones included, are ignored without a refusal and the script still
  // gets its object back: insert(10) adds no line break, while insert(65) passes on "A".
  if (code > 31) (v.*Edit)(code);
  return c.self();
}

nolvek_value backspace(kit::call& c, SkView& view) {
  bool flag = c.boolean(0, true);
  SkTextView& v = text_of(view);
  sk_sp<SkView> keep = sk_ref_sp<SkView>(&v);
  v.backspace(flag);
  return c.self();
}

// ---- properties ----

nolvek_value get_read_only(nolvek_vm*, SkView& v) { return nolvek::make_bool(text_of(v).isReadOnly()); }

void set_read_only(nolvek_vm*, SkView& v, nolvek_value value) { text_of(v).setReadOnly(nolvek::value_is_true(value)); }

nolvek_value get_multi_line(nolvek_vm*, SkView& v) { return nolvek::make_bool(text_of(v).isMultiLine()); }

void set_multi_line(nolvek_vm*, SkView& view, nolvek_value value) {
  SkTextView& v = text_of(view);
  sk_sp<SkView> keep = sk_ref_sp<SkView>(&v);
  v.setMultiLine(nolvek::value_is_true(value));
}

nolvek_value get_auto_size(nolvek_vm*, SkView& v) { return kit::symbol(auto_size_names, text_of(v).getAutoSize()); }

void set_auto_size(nolvek_vm*, SkView& view, nolvek_value value) {
  SkTextView& v = text_of(view);
  // The name is resolved before the view is changed, so an unknown one leaves the old mode in
  // force. applyAutoSize takes no argument and has to come after setAutoSize to work with the new
  // mode.
  int mode = kit::choice(value, auto_size_names, u"Symbol required", u"Unknown autoSize");
  sk_sp<SkView> keep = sk_ref_sp<SkView>(&v);
  v.setAutoSize(mode);
  v.applyAutoSize();
}

nolvek_value get_text(nolvek_vm* vm, SkView& view) {
  const std::string& text = text_of(view).getText();
  // The length given to the script string counts UTF-16 units, not bytes or characters: a stored
  // four-byte character arrives as a pair and counts as 2.
  std::u16string units = text_units::fromUtf8(text.data(), text.size());
  return nolvek::make_string(vm, units.c_str(), uint32_t(units.size()));
}

// A null or non-string value is not refused: units stays empty and the text is cleared. A lone
// surrogate is stored as U+FFFD, so reading the property can give back something other than what
// was written.
void set_text(nolvek_vm*, SkView& view, nolvek_value value) {
  SkTextView& v = text_of(view);
  std::u16string units;
  if (value && nolvek::value_is_string(value)) {
    tool::wstring text = nolvek::value_to_wstring(value);
    // Without a NUL, find answers npos, the largest size_t, and min keeps the full length. For
    // "ab", a NUL and "c", find answers 2 and the text is cut to "ab".
    units.assign(text.c_str(), size_t(text.length()));
    // The stored text ends at the first NUL character.
    units.resize(std::min(units.size(), units.find(u'\0')));
  }
  sk_sp<SkView> keep = sk_ref_sp<SkView>(&v);
  v.setTextString(text_units::toUtf8(units));
}

nolvek_value get_paint(nolvek_vm* vm, SkView& view) {
  SkTextView& v = text_of(view);
  // The script object is made by the graphics group, so in a VM without that group the property
  // reads as null.
  GraphicsModule* group = GraphicsModule::of(vm);
  return group ? newPaintObject(*group, v.getPaint()) : nolvek::make_null();
}

// The alignment is written into the script's own Paint object before the view gets it. Giving a
// right-aligned paint to a centred view therefore leaves that Paint centred for the script as
// well.
void set_paint(nolvek_vm* vm, SkView& view, nolvek_value value) {
  SkTextView& v = text_of(view);
  GraphicsModule* group = GraphicsModule::of(vm);
  // The class is tested before the native pointer is read, since the cast to SkPaint is unchecked.
  // A Paint object with no native paint behind it ends in the same refusal as a value of another
  // type.
  auto* paint = group && group->isPaint(value) ? nolvek::native_data_ptr<SkPaint>(value) : nullptr;
  // The refusal must not return, because the next statement dereferences paint.
  if (!paint) kit::refuse(u"Instance of Paint required!");
  // The view keeps its alignment; the script's paint takes it on.
  paint->setTextAlign(v.getPaint()->getTextAlign());
  sk_sp<SkView> keep = sk_ref_sp<SkView>(&v);
  v.setPaint(paint);
}

// Gives the script two results: the column is the main return value and the line is the second,
// the reverse of the order in which getCursor fills them.
nolvek_value get_cursor(nolvek_vm* vm, SkView& v) {
  int line, column;
  text_of(v).getCursor(&line, &column);
  nolvek::set_nth_retval(vm, 1, nolvek::make_int(line));
  return nolvek::make_int(column);
}

nolvek_value get_cursor_pos(nolvek_vm*, SkView& v) { return nolvek::make_int(text_of(v).getCursorPosition()); }

nolvek_value get_cursor_rect(nolvek_vm* vm, SkView& v) {
  SkRect r;
  // A negative answer from cursorRect means there is no rectangle to report, and r is then not
  // read.
  return text_of(v).cursorRect(&r, false) < 0 ? view_members::noRectResult(vm) : view_members::rectResult(vm, r);
}

// The horizontal alignment is kept in the view's paint and not in a field of its own, which is why
// set_paint has to carry it over. The Align value serves directly as the index: left 0, center 1,
// right 2.
nolvek_value get_horz_align(nolvek_vm*, SkView& v) {
  return kit::symbol(horz_align_names, text_of(v).getPaint()->getTextAlign());
}

void set_horz_align(nolvek_vm*, SkView& v, nolvek_value value) {
  int align = kit::choice(value, horz_align_names, kSymbolReguired, kUnknownAlign);
  text_of(v).getPaint()->setTextAlign(SkPaint::Align(align));
}

nolvek_value get_vert_align(nolvek_vm*, SkView& v) {
  return kit::symbol(vert_align_names, text_of(v).getVerticalAlign());
}

void set_vert_align(nolvek_vm*, SkView& v, nolvek_value value) {
  int align = kit::choice(value, vert_align_names, kSymbolReguired, kUnknownAlign);
  // Index 3, "center", has no enum value of its own and is mapped to kCenter_Align; the other
  // three are cast as they are. A view set to "center" reads back as "middle".
  text_of(v).setVerticalAlign(SkWrappedText::VerticalAlign(align == 3 ? SkWrappedText::kCenter_Align : align));
}

template <bool Horizontal>
nolvek_value get_margin(nolvek_vm*, SkView& v) {
  // A fractional margin is rounded for the script, so 2.5 reads as 3.
  SkPoint m = text_of(v).getMargin();
  return nolvek::make_int(SkScalarRoundToInt(Horizontal ? m.fX : m.fY));
}

template <bool Horizontal>
void set_margin(nolvek_vm*, SkView& view, nolvek_value value) {
  SkTextView& v = text_of(view);
  // The view takes both margins in one call, so the one not being set is read first and passed
  // back unrounded. With margins (2.5, 3), setting marginX to 5 gives (5, 3).
  SkPoint m = v.getMargin();
  auto n = SkScalar(nolvek::value_to_int(value, 0));
  sk_sp<SkView> keep = sk_ref_sp<SkView>(&v);
  v.setMargin(Horizontal ? n : m.fX, Horizontal ? m.fY : n);
}

// The teardown shared with the other view classes handles the view itself; what is left here is
// the count that construct raised.
void finalize(nolvek_vm* vm, nolvek_value self) {
  view_members::finalize(vm, self);
  text_view_instances.down();
}

// "isValid" uses the same wrapper as "this", which hands its function the call alone and no view.
// It can therefore answer for an object whose view is gone, where the entries made with
// kit::method need a live one.
nolvek_method_def methods[] = {
    kit::constructor<text_view_key, construct>("this"),
    kit::constructor<text_view_key, view_members::isValid>("isValid"),
    kit::method<text_view_key, view_members::draw>("draw"),
    kit::method<text_view_key, view_members::setFocus>("setFocus"),
    kit::method<text_view_key, view_members::hasFocus>("hasFocus"),
    kit::method<text_view_key, view_members::detach>("detach"),
    kit::method<text_view_key, view_members::invalidate>("invalidate"),
    kit::method<text_view_key, do_cursor_key>("doCursorKey"),
    kit::method<text_view_key, get>("get"),
    kit::method<text_view_key, edit_with_code<&SkTextView::insertChar>>("insert"),
    kit::method<text_view_key, backspace>("backspace"),
    kit::method<text_view_key, edit_with_code<&SkTextView::replaceChar>>("replace"),
    kit::end_methods(),
};

// Entries with a single function have no setter: parent, cursor, cursorPos and cursorRect can be
// read but not assigned. marginX and marginY share one pair of templates, where true selects the
// horizontal value.
nolvek_prop_def properties[] = {
    kit::property<text_view_key, view_members::getName, view_members::setName>("name"),
    kit::property<text_view_key, view_members::getParent>("parent"),
    kit::property<text_view_key, get_scalar<&SkView::getLeft>, set_scalar<&SkView::setLeft>>("left"),
    kit::property<text_view_key, get_scalar<&SkView::getTop>, set_scalar<&SkView::setTop>>("top"),
    kit::property<text_view_key, get_scalar<&SkView::getWidth>, set_scalar<&SkView::setWidth>>("width"),
    kit::property<text_view_key, get_scalar<&SkView::getHeight>, set_scalar<&SkView::setHeight>>("height"),
    kit::property<text_view_key, get_flag<&SkView::isVisible>, set_flag<&SkView::setVisible>>("visible"),
    kit::property<text_view_key, get_flag<&SkView::isFocusable>, set_flag<&SkView::setFocusable>>("focusable"),
    kit::property<text_view_key, get_flag<&SkView::isDoubleBuffer>, set_flag<&SkView::setDoubleBuffer>>("doubleBuffer"),
    kit::property<text_view_key, get_flag<&SkView::isOpaque>, set_flag<&SkView::setOpaque>>("opaque"),
    kit::property<text_view_key, view_members::getStretch, view_members::setStretch>("stretch"),
    kit::property<text_view_key, get_read_only, set_read_only>("readOnly"),
    kit::property<text_view_key, get_multi_line, set_multi_line>("multiLine"),
    kit::property<text_view_key, get_auto_size, set_auto_size>("autoSize"),
    kit::property<text_view_key, get_text, set_text>("text"),
    kit::property<text_view_key, get_paint, set_paint>("paint"),
    kit::property<text_view_key, get_cursor>("cursor"),
    kit::property<text_view_key, get_cursor_pos>("cursorPos"),
    kit::property<text_view_key, get_cursor_rect>("cursorRect"),
    kit::property<text_view_key, get_horz_align, set_horz_align>("horzAlign"),
    kit::property<text_view_key, get_vert_align, set_vert_align>("vertAlign"),
    kit::property<text_view_key, get_margin<true>, set_margin<true>>("marginX"),
    kit::property<text_view_key, get_margin<false>, set_margin<false>>("marginY"),
    kit::end_properties(),
};

nolvek_class_def text_view_class{
    .name = "TextView", .methods = methods, .properties = properties, .finalizer = finalize, .key = &text_view_key};

}  // namespace

// TextView is not a script subclass of View, so isViewInstance recognises its objects through this
// slot and not through the View class.
void ui_classes::registerTextViewClass(UiModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &text_view_class, ns);
  group.setClass(UiModule::text_view_slot, nlv::value{cls});
}
