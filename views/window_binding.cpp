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

using view_members::liveThis;
using view_members::liveView;

SkWindow* window_of(SkView* v) { return static_cast<SkWindow*>(v); }

quorvin::Application* application() {
  quorvin::Host* host = quorvin::Host::instance();
  return host ? host->app() : nullptr;
}

nolvek_value construct(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    tool::wstring name;
    nolvek::args(vm).read_value(self).skip().optional().read_string(name);
    auto* w = new SkWindow();
    w->setName(name);
    w->setVisible(true);
    if (quorvin::Host* host = quorvin::Host::instance())
      w->resizeBitmap(host->screenWidth(), host->screenHeight(), host->surfaceConfig());
    // Bound after the sizing: no "onResize" during construction.
    w->bindScriptObject(vm, self);
    w->scriptObjectHoldsRef = true;
    nolvek::put_native_data(self, static_cast<SkView*>(w));
    quorvin::Application* app = application();
    if (app && app->rootWindow()) return nolvek::fail(vm, u"Window already initialized");
    if (app) app->setRootWindow(w);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value init(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    bool stats = verbose != 0;
    nolvek::args(vm).read_value(self).skip().optional().read_bool(stats);
    SkView* v = liveView(vm, self);
    if (!v) return nolvek::make_undefined();
    sk_sp<SkView> keep = sk_ref_sp(v);
    if (quorvin::Host* host = quorvin::Host::instance()) host->statsEnabled = stats;
    if (quorvin::Application* app = application()) window_of(v)->setSupportsOrientation(app->orientation(), true);
    window_of(v)->notifyStart();
    return nolvek::args(vm).get(0);
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value run(nolvek_vm* vm) {
  if (!liveThis(vm)) return nolvek::make_undefined();
  quorvin::Host* host = quorvin::Host::instance();
  quorvin::Application* app = application();
  if (host && app && app->rootWindow()) host->run(*app->rootWindow());
  return nolvek::args(vm).get(0);
}

// ---- gestures: read and handed on; the desktop host ignores them ----

nolvek_value gesture_press(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    bool enabled = false;
    int a = 1, b = 1;
    nolvek_value c = 0, d = 0;
    nolvek::args(vm).read_value(self).skip().read_bool(enabled).optional().read_int(a).read_int(b).read_value(c).read_value(d);
    if (!liveView(vm, self)) return nolvek::make_undefined();
    float fc = c ? float(nolvek::value_to_float(c, 0)) : 0.0f, fd = d ? float(nolvek::value_to_float(d, 0)) : 10.0f;
    if (quorvin::Host* host = quorvin::Host::instance()) host->setGesturePress(enabled, a, b, fc, fd);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

template <void (quorvin::Host::*Hook)(bool, int, int), int DefaultA, int DefaultB>
nolvek_value gesture_two(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    bool enabled = false;
    int a = DefaultA, b = DefaultB;
    nolvek::args(vm).read_value(self).skip().read_bool(enabled).optional().read_int(a).read_int(b);
    if (!liveView(vm, self)) return nolvek::make_undefined();
    if (quorvin::Host* host = quorvin::Host::instance()) (host->*Hook)(enabled, a, b);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

template <void (quorvin::Host::*Hook)(bool)>
nolvek_value gesture_one(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    bool enabled = false;
    nolvek::args(vm).read_value(self).skip().read_bool(enabled);
    if (!liveView(vm, self)) return nolvek::make_undefined();
    if (quorvin::Host* host = quorvin::Host::instance()) (host->*Hook)(enabled);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

struct direction {
  const char* name;
  int bit;
};
constinit const direction directions[] = {{"left", 1}, {"right", 2}, {"up", 4}, {"down", 8}};
constexpr int kAllDirections = 15;

// The bit of a direction symbol; 0 after reporting.
int direction_bit(nolvek_vm* vm, nolvek_value v) {
  if (!nolvek::value_is_symbol(v)) {
    nolvek::raise_error(vm, u"Symbol expected");
    return 0;
  }
  tool::string name = nolvek::value_symbol_name(v);
  for (const direction& d : directions)
    if (name == d.name) return d.bit;
  nolvek::raise_error(vm, u"Unknown direction");
  return 0;
}

nolvek_value gesture_swipe(nolvek_vm* vm) {
  try {
    nolvek::args a(vm);
    nolvek_value self = 0, dirs = 0;
    bool enabled = false;
    int touches = 1;
    a.read_value(self).skip().read_bool(enabled).optional().read_int(touches).read_value(dirs);
    if (!liveView(vm, self)) return nolvek::make_undefined();
    int bits = 0;
    if (enabled) {
      if (!dirs) {
        // No directions given: every direction.
        bits = kAllDirections;
      } else if (nolvek::value_is_symbol(dirs) && nolvek::value_symbol_name(dirs) == "all") {
        bits = kAllDirections;
      } else if (nolvek::value_is_symbol(dirs)) {
        bits = direction_bit(vm, dirs);
        if (!bits) return nolvek::make_undefined();
      } else if (nolvek::value_is_array(dirs)) {
        uint32_t n = nolvek::array_length(vm, dirs);
        for (uint32_t i = 0; i < n; ++i) {
          int bit = direction_bit(vm, nolvek::fetch_elem(vm, dirs, i));
          if (!bit) return nolvek::make_undefined();
          bits |= bit;
        }
      } else {
        return nolvek::fail(vm, u"Symbol or array expected");
      }
    }
    if (quorvin::Host* host = quorvin::Host::instance()) host->setGestureSwipe(enabled, touches, bits);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

// ---- orientation ----

nolvek_value get_orientation(nolvek_vm* vm, nolvek_value self) {
  SkView* v = liveView(vm, self);
  if (!v) return nolvek::make_undefined();
  const std::vector<int> set = window_of(v)->orientations();
  nolvek_value array = nolvek::new_array(vm, uint32_t(set.size()));
  for (size_t i = 0; i < set.size(); ++i) {
    const char* name = orientationName(set[i]);
    nolvek::put_elem(vm, array, uint32_t(i), name ? nolvek::make_symbol(name) : nolvek::make_undefined());
  }
  return array;
}

// Adds the orientation a symbol names; false after reporting.
bool add_orientation(nolvek_vm* vm, SkWindow* w, nolvek_value v) {
  if (!nolvek::value_is_symbol(v)) {
    nolvek::raise_error(vm, u"Symbol expected");
    return false;
  }
  tool::string name = nolvek::value_symbol_name(v);
  for (int degrees : {kOrientationPortrait, kOrientationLandscapeLeft, kOrientationLandscapeRight})
    if (name == orientationName(degrees)) {
      w->setSupportsOrientation(degrees, true);
      return true;
    }
  nolvek::raise_error(vm, u"Unknown orientation");
  return false;
}

void set_orientation(nolvek_vm* vm, nolvek_value self, nolvek_value value) {
  SkView* v = liveView(vm, self);
  if (!v) return;
  SkWindow* w = window_of(v);
  w->clearOrientations();
  if (nolvek::value_is_symbol(value)) {
    add_orientation(vm, w, value);
  } else if (nolvek::value_is_array(value)) {
    uint32_t n = nolvek::array_length(vm, value);
    for (uint32_t i = 0; i < n; ++i)
      if (!add_orientation(vm, w, nolvek::fetch_elem(vm, value, i))) return;
  } else {
    nolvek::raise_error(vm, u"Symbol or array expected");
  }
}

nolvek_method_def methods[] = {
    nolvek::method("this", construct),
    nolvek::method("init", init),
    nolvek::method("run", run),
    nolvek::method("invalidate", view_members::invalidate),
    nolvek::method("add", view_members::add),
    nolvek::method("removeAll", view_members::removeAll),
    nolvek::method("find", view_members::find),
    nolvek::method("getChildrenBounds", view_members::getChildrenBounds),
    nolvek::method("getChildrenSize", view_members::getChildrenSize),
    nolvek::method("suspendLayout", view_members::suspendLayout),
    nolvek::method("resumeLayout", view_members::resumeLayout),
    nolvek::method("performLayout", view_members::performLayout),
    nolvek::method("suspendDrawing", view_members::suspendDrawing),
    nolvek::method("resumeDrawing", view_members::resumeDrawing),
    nolvek::method("gesturePress", gesture_press),
    nolvek::method("gestureTap", gesture_two<&quorvin::Host::setGestureTap, 1, 1>),
    nolvek::method("gesturePan", gesture_two<&quorvin::Host::setGesturePan, 1, 99>),
    nolvek::method("gestureSwipe", gesture_swipe),
    nolvek::method("gestureRotate", gesture_one<&quorvin::Host::setGestureRotate>),
    nolvek::method("gesturePinch", gesture_one<&quorvin::Host::setGesturePinch>),
    nolvek::end_methods(),
};

nolvek_prop_def properties[] = {
    nolvek::property("name", view_members::getName, view_members::setName),
    nolvek::property("layout", view_members::getLayout, view_members::setLayout),
    nolvek::property("clipToBounds", view_members::getClipToBounds, view_members::setClipToBounds),
    nolvek::property("doubleBuffer", view_members::getDoubleBuffer, view_members::setDoubleBuffer),
    nolvek::property("opaque", view_members::getOpaque, view_members::setOpaque),
    nolvek::property("childrenCount", view_members::getChildrenCount),
    nolvek::property("orientation", get_orientation, set_orientation),
    nolvek::end_properties(),
};

nolvek_class_def window_class = {"Window",
                                 methods,
                                 properties,
                                 nullptr,
                                 view_members::getItem,
                                 nullptr,
                                 view_members::finalize,
                                 view_members::iterate,
                                 nullptr,
                                 nullptr,
                                 0};

}  // namespace

void ui_classes::registerWindowClass(UiModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &window_class, ns);
  group.setClass(UiModule::window_slot, nlv::value{cls});
}
