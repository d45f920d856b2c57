// The script class ScrollView over SkScrollView: View's members on the
// scroll view, plus the requested scrolls (scrollTo, scrollBy), the scroll
// mode, the offset, docking and isScrolling. Objects are counted.
#include "host/shell_host.h"
#include "views/sk_scroll_view.h"
#include "views/ui_classes.h"
#include "views/view_common_members.h"
#include "views/view_counters.h"

namespace {

namespace kit = nolvek::kit;
using ui_classes::scroll_view_key;

constexpr char16_t kUnknownStyle[] = u"Unknown style!";

// The position of a name is the mode's number, for reading and setting alike: "vert" is mode 2.
// Reordering the names would change what scripts select.
constinit const char* const scroll_mode_names[] = {"none", "horz", "vert", "both"};

// The scroll view of a ScrollView object (its native object is held as its SkView).
SkScrollView& scroll_of(SkView& v) { return static_cast<SkScrollView&>(v); }

// The name is read before the view is allocated, so a read that ends the call leaves no view
// behind and the count unchanged.
nolvek_value construct(kit::call& c) {
  nolvek_value self = c.self();
  tool::wstring name = c.text(0, tool::wstring());
  // The host's clock times the fling, so a host run under a test clock
  // flings exactly.
  quorvin::Host* host = quorvin::Host::instance();
  // Without a host the system clock serves instead, so a scroll view can be made before or without
  // one.
  auto* v = new SkScrollView(0, host ? host->clock() : systemClock());
  scroll_view_instances.up();
  return ui_classes::adoptNewView(c.vm(), self, v, name);
}

// The finalizer shared by the view classes runs first; the count lowered here is the one construct
// raises.
void finalize(nolvek_vm* vm, nolvek_value self) {
  view_members::finalize(vm, self);
  scroll_view_instances.down();
}

// Answers what the view reports, whether it moved, instead of returning the object as scrollBy
// does.
nolvek_value scroll_to(kit::call& c, SkView& v) {
  int x = c.integer(0), y = c.integer(1), right = c.integer(2, 0), bottom = c.integer(3, 0);
  SkScrollView& s = scroll_of(v);
  // The number of arguments decides, not their values: (10, 20) scrolls to a point, while (10, 20,
  // 30) scrolls to a rectangle with right 30 and bottom 0. Passing two explicit zeros therefore
  // still takes the rectangle path.
  bool moved = c.count() == 2 ? s.scrollTo(SkScalar(x), SkScalar(y))
                              : s.scrollToRect(SkScalar(x), SkScalar(y), SkScalar(right), SkScalar(bottom));
  return nolvek::make_bool(moved);
}

// Only hands the distance to the view as a pending scroll, so the script gets the object back and
// no word on whether anything moved.
nolvek_value scroll_by(kit::call& c, SkView& v) {
  int dx = c.integer(0), dy = c.integer(1);
  scroll_of(v).setPendingScroll(SkScalar(dx), SkScalar(dy));
  return c.self();
}

nolvek_value get_scroll_mode(nolvek_vm*, SkView& v) {
  return kit::symbol(scroll_mode_names, scroll_of(v).getScrollMode());
}

// The chosen position is the mode itself, with no shift as for docking; positions 0 to 3 fit the
// byte.
void set_scroll_mode(nolvek_vm*, SkView& v, nolvek_value value) {
  scroll_of(v).setScrollMode(uint8_t(kit::choice(value, scroll_mode_names, kit::message::symbol_required, kUnknownStyle)));
}

// Docking values 1 to 8, in order.
constinit const char* const dock_symbols[] = {"left-top", "top", "right-top", "right",
                                              "right-bottom", "bottom", "left-bottom", "left"};

nolvek_value get_dock_content(nolvek_vm*, SkView& v) {
  uint8_t dock = scroll_of(v).getDockContent();
  // No docking is tested first because it has no symbol. The others are shifted by one, as the
  // values start at 1: docking 4 reads entry 3, "right".
  return dock == SkScrollView::kDockNone ? nolvek::make_undefined() : kit::symbol(dock_symbols, dock - 1);
}

void set_dock_content(nolvek_vm*, SkView& v, nolvek_value value) {
  // Undefined must be caught before kit::choice, which looks for a symbol; it is how a script
  // removes the docking, and what the getter answers afterwards.
  if (nolvek::value_is_undefined(value)) return scroll_of(v).setDockContent(SkScrollView::kDockNone);
  int dock = kit::choice(value, dock_symbols, u"Symbol or undefined required!", kUnknownStyle);
  // Undoes the getter's shift: "right-top" is entry 2 and is stored as 3.
  scroll_of(v).setDockContent(uint8_t(dock + 1));
}

// The view's getter is a template argument, so one body serves scrollX and scrollY and each still
// gets a plain function of its own for the property table.
template <int32_t (SkScrollView::*Get)() const>
nolvek_value get_offset(nolvek_vm*, SkView& v) {
  return nolvek::make_int((scroll_of(v).*Get)());
}

template <void (SkScrollView::*Set)(int32_t)>
void set_offset(nolvek_vm*, SkView& v, nolvek_value value) {
  (scroll_of(v).*Set)(nolvek::value_to_int(value, 0));
}

// Registered without a setter, as the state follows from the view's own scrolling.
nolvek_value get_is_scrolling(nolvek_vm*, SkView& v) { return nolvek::make_bool(scroll_of(v).isScrolling()); }

// Holds no end marker, because the class does not use this list directly: method_table builds the
// full table from it.
constexpr nolvek_method_def own_methods[] = {
    kit::constructor<scroll_view_key, construct>("this"),
    kit::method<scroll_view_key, scroll_to>("scrollTo"),
    kit::method<scroll_view_key, scroll_by>("scrollBy"),
};
// Must stay at namespace scope, since scroll_view_class keeps a pointer into it.
auto methods = view_members::method_table<scroll_view_key>(own_methods);

constexpr nolvek_prop_def own_properties[] = {
    kit::property<scroll_view_key, get_scroll_mode, set_scroll_mode>("scrollMode"),
    kit::property<scroll_view_key, get_offset<&SkScrollView::getScrollX>, set_offset<&SkScrollView::setScrollX>>(
        "scrollX"),
    kit::property<scroll_view_key, get_offset<&SkScrollView::getScrollY>, set_offset<&SkScrollView::setScrollY>>(
        "scrollY"),
    kit::property<scroll_view_key, get_is_scrolling>("isScrolling"),
    kit::property<scroll_view_key, get_dock_content, set_dock_content>("dockContent"),
};
auto properties = view_members::property_table<scroll_view_key>(own_properties);

// Item access and iteration are the common view ones, bound to this class's key.
nolvek_class_def scroll_view_class{.name = "ScrollView",
                                   .methods = methods.data(),
                                   .properties = properties.data(),
                                   .get_item = kit::item_getter<scroll_view_key, view_members::getItem>(),
                                   .finalizer = finalize,
                                   .iterator = kit::iterator<scroll_view_key, view_members::iterate>(),
                                   .key = &scroll_view_key};

}  // namespace

void ui_classes::registerScrollViewClass(UiModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &scroll_view_class, ns);
  group.setClass(UiModule::scroll_view_slot, nlv::value{cls});
}
