// The script class ScrollView over SkScrollView: View's members on the
// scroll view, plus the requested scrolls (scrollTo, scrollBy), the scroll
// mode, the offset, docking and isScrolling. Objects are counted.
#include "host/shell_host.h"
#include "views/sk_scroll_view.h"
#include "views/ui_classes.h"
#include "views/view_common_members.h"
#include "views/view_counters.h"

namespace {

using view_members::liveView;

constexpr char16_t kUnknownStyle[] = u"Unknown style!";

constinit const char* const scroll_mode_names[] = {"none", "horz", "vert", "both"};

// The scroll view of a ScrollView object; null after the report of
// "Object already destroyed" for any other object (a method taken from
// the class and called on a plain view, say).
SkScrollView* live_scroll(nolvek_vm* vm, nolvek_value self) {
  if (!ui_classes::isInstance(vm, self, UiModule::scroll_view_slot)) {
    nolvek::raise_error(vm, u"Object already destroyed");
    return nullptr;
  }
  return static_cast<SkScrollView*>(liveView(vm, self));
}

nolvek_value construct(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    tool::wstring name;
    nolvek::args(vm).read_value(self).skip().optional().read_string(name);
    // The host's clock times the fling, so a host run under a test clock
    // flings exactly.
    quorvin::Host* host = quorvin::Host::instance();
    auto* v = new SkScrollView(0, host ? host->clock() : systemClock());
    v->setDoubleBuffer(true);
    v->setOpaque(false);
    v->setName(name);
    v->bindScriptObject(vm, self);
    v->scriptObjectHoldsRef = true;
    nolvek::put_native_data(self, v);
    scroll_view_instances.up();
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

void finalize(nolvek_vm* vm, nolvek_value self) {
  view_members::finalize(vm, self);
  scroll_view_instances.down();
}

nolvek_value scroll_to(nolvek_vm* vm) {
  try {
    nolvek::args a(vm);
    nolvek_value self = 0;
    int x = 0, y = 0, right = 0, bottom = 0;
    a.read_value(self).skip().read_int(x).read_int(y).optional().read_int(right).read_int(bottom);
    SkScrollView* s = live_scroll(vm, self);
    if (!s) return nolvek::make_undefined();
    bool moved = a.count() == 4 ? s->scrollTo(SkScalar(x), SkScalar(y))
                                : s->scrollToRect(SkScalar(x), SkScalar(y), SkScalar(right), SkScalar(bottom));
    return nolvek::make_bool(moved);
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value scroll_by(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    int dx = 0, dy = 0;
    nolvek::args(vm).read_value(self).skip().read_int(dx).read_int(dy);
    SkScrollView* v = live_scroll(vm, self);
    if (!v) return nolvek::make_undefined();
    v->setPendingScroll(SkScalar(dx), SkScalar(dy));
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

// The position of the symbol's name among names, or -1.
int choice(nolvek_value value, const char* const* names, int count) {
  tool::string name = nolvek::value_symbol_name(value);
  for (int i = 0; i < count; ++i)
    if (name == names[i]) return i;
  return -1;
}

nolvek_value get_scroll_mode(nolvek_vm* vm, nolvek_value self) {
  SkScrollView* v = live_scroll(vm, self);
  return v ? nolvek::make_symbol(scroll_mode_names[v->getScrollMode()]) : nolvek::make_undefined();
}

void set_scroll_mode(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkScrollView* v = live_scroll(vm, self);
  if (!v) return;
  if (!nolvek::value_is_symbol(value)) return nolvek::raise_error(vm, u"Symbol required!");
  int mode = choice(value, scroll_mode_names, 4);
  if (mode < 0) return nolvek::raise_error(vm, kUnknownStyle);
  v->setScrollMode(uint8_t(mode));
}

// Docking values 1 to 8, in order.
constinit const char* const dock_symbols[] = {"left-top", "top", "right-top", "right",
                                              "right-bottom", "bottom", "left-bottom", "left"};

nolvek_value get_dock_content(nolvek_vm* vm, nolvek_value self) {
  SkScrollView* v = live_scroll(vm, self);
  if (!v) return nolvek::make_undefined();
  uint8_t dock = v->getDockContent();
  return dock == SkScrollView::kDockNone ? nolvek::make_undefined() : nolvek::make_symbol(dock_symbols[dock - 1]);
}

void set_dock_content(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkScrollView* v = live_scroll(vm, self);
  if (!v) return;
  if (nolvek::value_is_undefined(value)) return v->setDockContent(SkScrollView::kDockNone);
  if (!nolvek::value_is_symbol(value)) return nolvek::raise_error(vm, u"Symbol or undefined required!");
  int dock = choice(value, dock_symbols, 8);
  if (dock < 0) return nolvek::raise_error(vm, kUnknownStyle);
  v->setDockContent(uint8_t(dock + 1));
}

template <int32_t (SkScrollView::*Get)() const>
nolvek_value get_offset(nolvek_vm* vm, nolvek_value self) {
  SkScrollView* v = live_scroll(vm, self);
  return v ? nolvek::make_int((v->*Get)()) : nolvek::make_undefined();
}

template <void (SkScrollView::*Set)(int32_t)>
void set_offset(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  if (SkScrollView* v = live_scroll(vm, self)) (v->*Set)(nolvek::value_to_int(value, 0));
}

nolvek_value get_is_scrolling(nolvek_vm* vm, nolvek_value self) {
  SkScrollView* v = live_scroll(vm, self);
  return v ? nolvek::make_bool(v->isScrolling()) : nolvek::make_undefined();
}

constexpr nolvek_method_def own_methods[] = {
    nolvek::method("this", construct),
    nolvek::method("scrollTo", scroll_to),
    nolvek::method("scrollBy", scroll_by),
};
auto methods = view_members::method_table(own_methods);

constexpr nolvek_prop_def own_properties[] = {
    nolvek::property("scrollMode", get_scroll_mode, set_scroll_mode),
    nolvek::property("scrollX", get_offset<&SkScrollView::getScrollX>, set_offset<&SkScrollView::setScrollX>),
    nolvek::property("scrollY", get_offset<&SkScrollView::getScrollY>, set_offset<&SkScrollView::setScrollY>),
    nolvek::property("isScrolling", get_is_scrolling),
    nolvek::property("dockContent", get_dock_content, set_dock_content),
};
auto properties = view_members::property_table(own_properties);

nolvek_class_def scroll_view_class = {"ScrollView",
                                      methods.data(),
                                      properties.data(),
                                      nullptr,
                                      view_members::getItem,
                                      nullptr,
                                      finalize,
                                      view_members::iterate,
                                      nullptr,
                                      nullptr,
                                      0};

}  // namespace

void ui_classes::registerScrollViewClass(UiModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &scroll_view_class, ns);
  group.setClass(UiModule::scroll_view_slot, nlv::value{cls});
}
