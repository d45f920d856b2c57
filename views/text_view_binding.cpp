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

using view_members::get_flag;
using view_members::get_scalar;
using view_members::set_flag;
using view_members::set_scalar;

constexpr char16_t kSymbolReguired[] = u"Symbol reguired";
constexpr char16_t kUnknownAlign[] = u"Unknown align type";

// The key names a script may pass: the device keys without "backspace".
constexpr int kLastCursorKey = key_codes::camera;

constinit const char* const auto_size_names[] = {"fixed", "width", "height"};
constinit const char* const horz_align_names[] = {"left", "center", "right"};
// "center" is a second name of the middle.
constinit const char* const vert_align_names[] = {"top", "middle", "bottom", "center"};

// The live text view of an object; the fonts are made ready for its text
// work first.
SkTextView* liveText(nolvek_vm* vm, nolvek_value self) {
  auto* v = static_cast<SkTextView*>(view_members::liveView(vm, self));
  if (v) useHostFonts();
  return v;
}

nolvek_value self_of(nolvek_vm* vm) { return nolvek::args(vm).get(0); }

// The index of the symbol's name in names; -1 after the refusal with the
// class's message for a value that is no symbol or for another name.
template <size_t N>
int read_symbol(nolvek_vm* vm, nolvek_value value, const char* const (&names)[N], const char16_t* notSymbol,
                const char16_t* unknown) {
  if (!nolvek::value_is_symbol(value)) {
    nolvek::raise_error(vm, notSymbol);
    return -1;
  }
  tool::string name = nolvek::value_symbol_name(value);
  for (size_t i = 0; i < N; ++i)
    if (name == names[i]) return int(i);
  nolvek::raise_error(vm, unknown);
  return -1;
}

nolvek_value construct(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    tool::wstring name;
    nolvek::args(vm).read_value(self).skip().optional().read_string(name);
    auto* v = new SkTextView();
    v->setVisible(true);
    v->setDoubleBuffer(true);
    v->setOpaque(false);
    v->setAutoSize(SkTextView::kWidth_AutoSize);
    v->setName(name);
    v->bindScriptObject(vm, self);
    v->scriptObjectHoldsRef = true;
    nolvek::put_native_data(self, v);
    text_view_instances.up();
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value do_cursor_key(nolvek_vm* vm) {
  nolvek_value key = nolvek::args(vm).get(2);
  if (!key || !nolvek::value_is_symbol(key)) return nolvek::fail(vm, u"Symbol expected");
  tool::string name = nolvek::value_symbol_name(key);
  int code = 0;
  for (int c = key_codes::first; c <= kLastCursorKey && !code; ++c)
    if (name == keySymbolName(c)) code = c;
  if (!code) return nolvek::fail(vm, u"Unknown key");
  SkTextView* v = liveText(vm, self_of(vm));
  if (!v) return nolvek::make_undefined();
  sk_sp<SkView> keep = sk_ref_sp<SkView>(v);
  v->moveCursor(code);
  return self_of(vm);
}

nolvek_value get(nolvek_vm* vm) {
  return liveText(vm, self_of(vm)) ? nolvek::make_int(0) : nolvek::make_undefined();
}

// insert and replace: a character code above 31 goes to the edit.
template <bool (SkTextView::*Edit)(int)>
nolvek_value edit_with_code(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    int code = 0;
    nolvek::args(vm).read_value(self).skip().read_int(code);
    SkTextView* v = liveText(vm, self);
    if (!v) return nolvek::make_undefined();
    sk_sp<SkView> keep = sk_ref_sp<SkView>(v);
    if (code > 31) (v->*Edit)(code);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value backspace(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    bool flag = true;
    nolvek::args(vm).read_value(self).skip().optional().read_bool(flag);
    SkTextView* v = liveText(vm, self);
    if (!v) return nolvek::make_undefined();
    sk_sp<SkView> keep = sk_ref_sp<SkView>(v);
    v->backspace(flag);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

// ---- properties ----

nolvek_value get_read_only(nolvek_vm* vm, nolvek_value self) {
  SkTextView* v = liveText(vm, self);
  return v ? nolvek::make_bool(v->isReadOnly()) : nolvek::make_undefined();
}

void set_read_only(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  if (SkTextView* v = liveText(vm, self)) v->setReadOnly(nolvek::value_is_true(value));
}

nolvek_value get_multi_line(nolvek_vm* vm, nolvek_value self) {
  SkTextView* v = liveText(vm, self);
  return v ? nolvek::make_bool(v->isMultiLine()) : nolvek::make_undefined();
}

void set_multi_line(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkTextView* v = liveText(vm, self);
  if (!v) return;
  sk_sp<SkView> keep = sk_ref_sp<SkView>(v);
  v->setMultiLine(nolvek::value_is_true(value));
}

nolvek_value get_auto_size(nolvek_vm* vm, nolvek_value self) {
  SkTextView* v = liveText(vm, self);
  return v ? nolvek::make_symbol(auto_size_names[v->getAutoSize()]) : nolvek::make_undefined();
}

void set_auto_size(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkTextView* v = liveText(vm, self);
  if (!v) return;
  int mode = read_symbol(vm, value, auto_size_names, u"Symbol required", u"Unknown autoSize");
  if (mode < 0) return;
  sk_sp<SkView> keep = sk_ref_sp<SkView>(v);
  v->setAutoSize(mode);
  v->applyAutoSize();
}

nolvek_value get_text(nolvek_vm* vm, nolvek_value self) {
  SkTextView* v = liveText(vm, self);
  if (!v) return nolvek::make_undefined();
  const std::string& text = v->getText();
  std::u16string units = text_units::fromUtf8(text.data(), text.size());
  return nolvek::make_string(vm, units.c_str(), uint32_t(units.size()));
}

void set_text(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkTextView* v = liveText(vm, self);
  if (!v) return;
  std::u16string units;
  if (value && nolvek::value_is_string(value)) {
    tool::wstring text = nolvek::value_to_wstring(value);
    units.assign(text.c_str(), size_t(text.length()));
    // The stored text ends at the first NUL character.
    units.resize(std::min(units.size(), units.find(u'\0')));
  }
  sk_sp<SkView> keep = sk_ref_sp<SkView>(v);
  v->setTextString(text_units::toUtf8(units));
}

nolvek_value get_paint(nolvek_vm* vm, nolvek_value self) {
  SkTextView* v = liveText(vm, self);
  if (!v) return nolvek::make_undefined();
  GraphicsModule* group = GraphicsModule::of(vm);
  return group ? newPaintObject(*group, v->getPaint()) : nolvek::make_null();
}

void set_paint(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkTextView* v = liveText(vm, self);
  if (!v) return;
  GraphicsModule* group = GraphicsModule::of(vm);
  auto* paint = group && group->isPaint(value) ? nolvek::native_data_ptr<SkPaint>(value) : nullptr;
  if (!paint) return nolvek::raise_error(vm, u"Instance of Paint required!");
  // The view keeps its alignment; the script's paint takes it on.
  paint->setTextAlign(v->getPaint()->getTextAlign());
  sk_sp<SkView> keep = sk_ref_sp<SkView>(v);
  v->setPaint(paint);
}

nolvek_value get_cursor(nolvek_vm* vm, nolvek_value self) {
  SkTextView* v = liveText(vm, self);
  if (!v) return nolvek::make_undefined();
  int line, column;
  v->getCursor(&line, &column);
  nolvek::set_nth_retval(vm, 1, nolvek::make_int(line));
  return nolvek::make_int(column);
}

nolvek_value get_cursor_pos(nolvek_vm* vm, nolvek_value self) {
  SkTextView* v = liveText(vm, self);
  return v ? nolvek::make_int(v->getCursorPosition()) : nolvek::make_undefined();
}

nolvek_value get_cursor_rect(nolvek_vm* vm, nolvek_value self) {
  SkTextView* v = liveText(vm, self);
  if (!v) return nolvek::make_undefined();
  SkRect r;
  return v->cursorRect(&r, false) < 0 ? view_members::noRectResult(vm) : view_members::rectResult(vm, r);
}

nolvek_value get_horz_align(nolvek_vm* vm, nolvek_value self) {
  SkTextView* v = liveText(vm, self);
  return v ? nolvek::make_symbol(horz_align_names[v->getPaint()->getTextAlign()]) : nolvek::make_undefined();
}

void set_horz_align(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkTextView* v = liveText(vm, self);
  if (!v) return;
  int align = read_symbol(vm, value, horz_align_names, kSymbolReguired, kUnknownAlign);
  if (align >= 0) v->getPaint()->setTextAlign(SkPaint::Align(align));
}

nolvek_value get_vert_align(nolvek_vm* vm, nolvek_value self) {
  SkTextView* v = liveText(vm, self);
  return v ? nolvek::make_symbol(vert_align_names[v->getVerticalAlign()]) : nolvek::make_undefined();
}

void set_vert_align(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkTextView* v = liveText(vm, self);
  if (!v) return;
  int align = read_symbol(vm, value, vert_align_names, kSymbolReguired, kUnknownAlign);
  if (align >= 0) v->setVerticalAlign(SkWrappedText::VerticalAlign(align == 3 ? SkWrappedText::kCenter_Align : align));
}

template <bool Horizontal>
nolvek_value get_margin(nolvek_vm* vm, nolvek_value self) {
  SkTextView* v = liveText(vm, self);
  if (!v) return nolvek::make_undefined();
  SkPoint m = v->getMargin();
  return nolvek::make_int(SkScalarRoundToInt(Horizontal ? m.fX : m.fY));
}

template <bool Horizontal>
void set_margin(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkTextView* v = liveText(vm, self);
  if (!v) return;
  SkPoint m = v->getMargin();
  auto n = SkScalar(nolvek::value_is_int(value) ? nolvek::value_to_int(value, 0) : 0);
  sk_sp<SkView> keep = sk_ref_sp<SkView>(v);
  v->setMargin(Horizontal ? n : m.fX, Horizontal ? m.fY : n);
}

void finalize(nolvek_vm* vm, nolvek_value self) {
  view_members::finalize(vm, self);
  text_view_instances.down();
}

nolvek_method_def methods[] = {
    nolvek::method("this", construct),
    nolvek::method("isValid", view_members::isValid),
    nolvek::method("draw", view_members::draw),
    nolvek::method("setFocus", view_members::setFocus),
    nolvek::method("hasFocus", view_members::hasFocus),
    nolvek::method("detach", view_members::detach),
    nolvek::method("invalidate", view_members::invalidate),
    nolvek::method("doCursorKey", do_cursor_key),
    nolvek::method("get", get),
    nolvek::method("insert", edit_with_code<&SkTextView::insertChar>),
    nolvek::method("backspace", backspace),
    nolvek::method("replace", edit_with_code<&SkTextView::replaceChar>),
    nolvek::end_methods(),
};

nolvek_prop_def properties[] = {
    nolvek::property("name", view_members::getName, view_members::setName),
    nolvek::property("parent", view_members::getParent),
    nolvek::property("left", get_scalar<&SkView::getLeft>, set_scalar<&SkView::setLeft>),
    nolvek::property("top", get_scalar<&SkView::getTop>, set_scalar<&SkView::setTop>),
    nolvek::property("width", get_scalar<&SkView::getWidth>, set_scalar<&SkView::setWidth>),
    nolvek::property("height", get_scalar<&SkView::getHeight>, set_scalar<&SkView::setHeight>),
    nolvek::property("visible", get_flag<&SkView::isVisible>, set_flag<&SkView::setVisible>),
    nolvek::property("focusable", get_flag<&SkView::isFocusable>, set_flag<&SkView::setFocusable>),
    nolvek::property("doubleBuffer", view_members::getDoubleBuffer, view_members::setDoubleBuffer),
    nolvek::property("opaque", view_members::getOpaque, view_members::setOpaque),
    nolvek::property("stretch", view_members::getStretch, view_members::setStretch),
    nolvek::property("readOnly", get_read_only, set_read_only),
    nolvek::property("multiLine", get_multi_line, set_multi_line),
    nolvek::property("autoSize", get_auto_size, set_auto_size),
    nolvek::property("text", get_text, set_text),
    nolvek::property("paint", get_paint, set_paint),
    nolvek::property("cursor", get_cursor),
    nolvek::property("cursorPos", get_cursor_pos),
    nolvek::property("cursorRect", get_cursor_rect),
    nolvek::property("horzAlign", get_horz_align, set_horz_align),
    nolvek::property("vertAlign", get_vert_align, set_vert_align),
    nolvek::property("marginX", get_margin<true>, set_margin<true>),
    nolvek::property("marginY", get_margin<false>, set_margin<false>),
    nolvek::end_properties(),
};

nolvek_class_def text_view_class = {"TextView", methods, properties, nullptr, nullptr, nullptr, finalize,
                                    nullptr,    nullptr, nullptr,    0};

}  // namespace

void ui_classes::registerTextViewClass(UiModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &text_view_class, ns);
  group.setClass(UiModule::text_view_slot, nlv::value{cls});
}
