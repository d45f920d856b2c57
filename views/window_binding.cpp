// The script class Window over the root window SkWindow: construction as
// the application's root, init and run, the view members it shares, the
// gesture hooks (no-ops on the desktop) and the accepted orientations.
#include "host/application.h"
#include "host/base/flags.h"
#include "host/shell_host.h"
#include "views/orientation_names.h"
#include "views/sk_window.h"
#include "views/ui_classes.h"
#include "views/view_members.h"

namespace {

namespace kit = nolvek::kit;
using ui_classes::window_key;

// The window's native object is held as its SkView.
SkWindow& window_of(SkView& v) { return static_cast<SkWindow&>(v); }

// Gives null when there is no host, and passes on whatever the host holds otherwise, so the
// callers here test the result before using it.
quorvin::Application* application() {
  quorvin::Host* host = quorvin::Host::instance();
  return host ? host->app() : nullptr;
}

// Builds the native window, names it from the first argument (empty if omitted) and makes it the
// application's root. Without a host the bitmap is left unsized, and without an application the
// window is still built but registered nowhere.
nolvek_value construct(kit::call& c) {
  nolvek_value self = c.self();
  tool::wstring name = c.text(0, tool::wstring());
  auto* w = new SkWindow();
  w->setName(name);
  if (quorvin::Host* host = quorvin::Host::instance())
    w->resizeBitmap(host->screenWidth(), host->screenHeight(), host->surfaceConfig());
  // Bound after the sizing: no "onResize" during construction.
  w->bindScriptObject(c.vm(), self);
  w->scriptObjectHoldsRef = true;
  // Stored through the SkView base, since the shared view members take an SkView and window_of
  // casts down from that same type.
  nolvek::put_native_data(self, static_cast<SkView*>(w));
  quorvin::Application* app = application();
  // An application takes one root window, so the test has to come before setRootWindow, which
  // would otherwise be called a second time.
  if (app && app->rootWindow()) kit::refuse(u"Window already initialized");
  if (app) app->setRootWindow(w);
  return self;
}

// Starts the window: the statistics flag goes to the host and the application's current
// orientation joins the accepted set, both before notifyStart, so whatever runs on start finds
// them in place.
nolvek_value init(kit::call& c, SkView& v) {
  // An omitted argument falls back to the verbose flag, so a verbose run turns statistics on by
  // itself.
  bool stats = c.boolean(0, verbose != 0);
  // Holds a reference for the whole call, so the view outlives notifyStart even if other
  // references to it are dropped meanwhile.
  sk_sp<SkView> keep = sk_ref_sp(&v);
  if (quorvin::Host* host = quorvin::Host::instance()) host->statsEnabled = stats;
  if (quorvin::Application* app = application()) window_of(v).setSupportsOrientation(app->orientation(), true);
  window_of(v).notifyStart();
  return c.self();
}

// Runs the application's registered root window rather than the receiver, which is why the view
// parameter is unnamed. With no host, application or root window it does nothing and returns the
// receiver.
nolvek_value run(kit::call& c, SkView&) {
  quorvin::Host* host = quorvin::Host::instance();
  quorvin::Application* app = application();
  if (host && app && app->rootWindow()) host->run(*app->rootWindow());
  return c.self();
}

// ---- gestures: read and handed on; the desktop host ignores them ----

nolvek_value gesture_press(kit::call& c, SkView&) {
  bool enabled = c.boolean(0);
  int a = c.integer(1, 1), b = c.integer(2, 1);
  // Fetched as raw values so that an omitted argument can be told from a given one: the defaults 0
  // and 10 apply only when the argument is absent.
  nolvek_value third = c.value(3), fourth = c.value(4);
  float fc = third ? float(nolvek::value_to_float(third, 0)) : 0.0f;
  float fd = fourth ? float(nolvek::value_to_float(fourth, 0)) : 10.0f;
  if (quorvin::Host* host = quorvin::Host::instance()) host->setGesturePress(enabled, a, b, fc, fd);
  return c.self();
}

// The host method and both integer defaults are template arguments, so each table entry gets its
// own plain function. A gesturePan call with only the flag passes 1 and 99, while gestureTap
// passes 1 and 1.
template <void (quorvin::Host::*Hook)(bool, int, int), int DefaultA, int DefaultB>
nolvek_value gesture_two(kit::call& c, SkView&) {
  bool enabled = c.boolean(0);
  int a = c.integer(1, DefaultA), b = c.integer(2, DefaultB);
  if (quorvin::Host* host = quorvin::Host::instance()) (host->*Hook)(enabled, a, b);
  return c.self();
}

template <void (quorvin::Host::*Hook)(bool)>
nolvek_value gesture_one(kit::call& c, SkView&) {
  bool enabled = c.boolean(0);
  if (quorvin::Host* host = quorvin::Host::instance()) (host->*Hook)(enabled);
  return c.self();
}

// Direction bits 1, 2, 4 and 8, in order.
constinit const char* const direction_names[] = {"left", "right", "up", "down"};
// The sum 1 + 2 + 4 + 8; it must change together with direction_names.
constexpr int kAllDirections = 15;

// The symbol's position in direction_names becomes the shift, so "up" at index 2 gives 1 << 2 = 4.
// Reordering the names would change the bits the host receives.
int direction_bit(nolvek_value v) {
  return 1 << kit::choice(v, direction_names, kit::message::symbol_expected, u"Unknown direction");
}

// Reduces the directions argument to a bit mask. It is examined only when the gesture is being
// enabled; disabling passes a mask of 0 whatever was given.
nolvek_value gesture_swipe(kit::call& c, SkView&) {
  nolvek_vm* vm = c.vm();
  bool enabled = c.boolean(0);
  int touches = c.integer(1, 1);
  nolvek_value dirs = c.value(2);
  int bits = 0;
  if (enabled) {
    if (!dirs) {
      // No directions given: every direction.
      bits = kAllDirections;
    } else if (nolvek::value_is_symbol(dirs) && nolvek::value_symbol_name(dirs) == "all") {
      // "all" is recognised only as a lone symbol. Inside an array it reaches direction_bit, whose
      // table has no such name.
      bits = kAllDirections;
    } else if (nolvek::value_is_symbol(dirs)) {
      bits = direction_bit(dirs);
    } else if (nolvek::value_is_array(dirs)) {
      uint32_t n = nolvek::array_length(vm, dirs);
      // Bits are combined with OR, so left and down give 1 | 8 = 9, repeats change nothing and an
      // empty array leaves 0.
      for (uint32_t i = 0; i < n; ++i) bits |= direction_bit(nolvek::fetch_elem(vm, dirs, i));
    } else {
      kit::refuse(kit::message::symbol_or_array_expected);
    }
  }
  if (quorvin::Host* host = quorvin::Host::instance()) host->setGestureSwipe(enabled, touches, bits);
  return c.self();
}

// ---- orientation ----

nolvek_value get_orientation(nolvek_vm* vm, SkView& v) {
  // Works on a local copy of the list, so the loop does not depend on the window's own set while
  // script values are being created.
  const std::vector<int> set = window_of(v).orientations();
  nolvek_value array = nolvek::new_array(vm, uint32_t(set.size()));
  for (size_t i = 0; i < set.size(); ++i) {
    const char* name = orientationName(set[i]);
    // An orientation without a name becomes undefined instead of being skipped, which keeps the
    // array as long as the set.
    nolvek::put_elem(vm, array, uint32_t(i), name ? nolvek::make_symbol(name) : nolvek::make_undefined());
  }
  return array;
}

// Adds the orientation a symbol names.
void add_orientation(SkWindow& w, nolvek_value v) {
  static constexpr int accepted[] = {kOrientationPortrait, kOrientationLandscapeLeft, kOrientationLandscapeRight};
  // Runs parallel to accepted: the index found among the names selects the constant, so both lists
  // need the same order and length.
  const char* const names[] = {orientationName(accepted[0]), orientationName(accepted[1]),
                               orientationName(accepted[2])};
  int found = kit::choice(v, names, kit::message::symbol_expected, kit::message::unknown_orientation);
  w.setSupportsOrientation(accepted[found], true);
}

// Assignment replaces the accepted set rather than extending it. A symbol gives one orientation,
// an array gives one per element, and an empty array leaves none.
void set_orientation(nolvek_vm* vm, SkView& v, nolvek_value value) {
  SkWindow& w = window_of(v);
  w.clearOrientations();
  if (nolvek::value_is_symbol(value)) {
    add_orientation(w, value);
  } else if (nolvek::value_is_array(value)) {
    uint32_t n = nolvek::array_length(vm, value);
    for (uint32_t i = 0; i < n; ++i) add_orientation(w, nolvek::fetch_elem(vm, value, i));
  } else {
    kit::refuse(kit::message::symbol_or_array_expected);
  }
}

// Each entry pairs a script name with a handler under window_key. The view_members handlers are
// used unchanged, and the closing end_methods entry has to stay last.
nolvek_method_def methods[] = {
    kit::constructor<window_key, construct>("this"),
    kit::method<window_key, init>("init"),
    kit::method<window_key, run>("run"),
    kit::method<window_key, view_members::invalidate>("invalidate"),
    kit::method<window_key, view_members::add>("add"),
    kit::method<window_key, view_members::removeAll>("removeAll"),
    kit::method<window_key, view_members::find>("find"),
    kit::method<window_key, view_members::getChildrenBounds>("getChildrenBounds"),
    kit::method<window_key, view_members::getChildrenSize>("getChildrenSize"),
    kit::method<window_key, view_members::suspendLayout>("suspendLayout"),
    kit::method<window_key, view_members::resumeLayout>("resumeLayout"),
    kit::method<window_key, view_members::performLayout>("performLayout"),
    kit::method<window_key, view_members::suspendDrawing>("suspendDrawing"),
    kit::method<window_key, view_members::resumeDrawing>("resumeDrawing"),
    kit::method<window_key, gesture_press>("gesturePress"),
    kit::method<window_key, gesture_two<&quorvin::Host::setGestureTap, 1, 1>>("gestureTap"),
    kit::method<window_key, gesture_two<&quorvin::Host::setGesturePan, 1, 99>>("gesturePan"),
    kit::method<window_key, gesture_swipe>("gestureSwipe"),
    kit::method<window_key, gesture_one<&quorvin::Host::setGestureRotate>>("gestureRotate"),
    kit::method<window_key, gesture_one<&quorvin::Host::setGesturePinch>>("gesturePinch"),
    kit::end_methods(),
};

// An entry with a getter alone, such as childrenCount, supplies no setter. The flag entries build
// both accessors from SkView member pointers, so a new flag needs no handler of its own.
nolvek_prop_def properties[] = {
    kit::property<window_key, view_members::getName, view_members::setName>("name"),
    kit::property<window_key, view_members::getLayout, view_members::setLayout>("layout"),
    kit::property<window_key, view_members::get_flag<&SkView::clipToBounds>,
                  view_members::set_flag<&SkView::setClipToBounds>>("clipToBounds"),
    kit::property<window_key, view_members::get_flag<&SkView::isDoubleBuffer>,
                  view_members::set_flag<&SkView::setDoubleBuffer>>("doubleBuffer"),
    kit::property<window_key, view_members::get_flag<&SkView::isOpaque>, view_members::set_flag<&SkView::setOpaque>>(
        "opaque"),
    kit::property<window_key, view_members::getChildrenCount>("childrenCount"),
    kit::property<window_key, get_orientation, set_orientation>("orientation"),
    kit::end_properties(),
};

// The key is the same window_key that the table templates are instantiated with, tying the
// handlers to this class; the two must be changed together.
nolvek_class_def window_class{.name = "Window",
                              .methods = methods,
                              .properties = properties,
                              .get_item = kit::item_getter<window_key, view_members::getItem>(),
                              .finalizer = view_members::finalize,
                              .iterator = kit::iterator<window_key, view_members::iterate>(),
                              .key = &window_key};

}  // namespace

// Registers the class in the given namespace and keeps the resulting class value in the module's
// window slot.
void ui_classes::registerWindowClass(UiModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &window_class, ns);
  group.setClass(UiModule::window_slot, nlv::value{cls});
}
