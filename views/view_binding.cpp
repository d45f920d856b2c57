// The script class View over SkView: construction and binding, the members
// of its own (geometry, flags, stretch, focus, detach, draw), and the
// members every view class shares (views/view_members.h).
#include "host/shell_host.h"
#include "views/sk_view.h"
#include "views/ui_classes.h"
#include "views/view_common_members.h"

namespace {

nolvek_value construct(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    tool::wstring name;
    nolvek::args(vm).read_value(self).skip().optional().read_string(name);
    auto* v = new SkView(0);
    v->setVisible(true);
    // The display surface is 32-bit, never 16-bit RGB 565: every view made
    // by a script starts double-buffered.
    v->setDoubleBuffer(true);
    v->setOpaque(false);
    v->setName(name);
    v->bindScriptObject(vm, self);
    v->scriptObjectHoldsRef = true;
    nolvek::put_native_data(self, v);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value subclass(nolvek_vm* vm) {
  try {
    nolvek_value cls = 0;
    tool::wstring text, name;
    nolvek::args(vm).read_value(cls).skip().read_string(text).optional().read_string(name);
    auto* v = new SkView(0);
    v->setVisible(true);
    v->setName(name);
    nolvek_value object = nolvek::native_api()->is_class(vm, cls) ? nolvek::new_instance(vm, cls) : 0;
    if (!object || !nolvek::native_api()->is_native_object(object)) object = nolvek::make_null();
    v->bindScriptObject(vm, object);
    v->scriptObjectHoldsRef = nolvek::native_api()->is_native_object(object);
    if (nolvek::native_api()->is_native_object(object)) nolvek::put_native_data(object, v);
    return object;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

constexpr nolvek_method_def own_methods[] = {
    nolvek::method("this", construct),
    nolvek::method("subclass", subclass),
    nolvek::method("suspendDrawing", view_members::suspendDrawing),
    nolvek::method("resumeDrawing", view_members::resumeDrawing),
    nolvek::method("find", view_members::find),
    nolvek::method("detach", view_members::detach),
};
auto methods = view_members::method_table(own_methods);

constexpr nolvek_prop_def own_properties[] = {
    nolvek::property("childrenCount", view_members::getChildrenCount),
};
auto properties = view_members::property_table(own_properties);

nolvek_class_def view_class = {"View",
                               methods.data(),
                               properties.data(),
                               nullptr,
                               view_members::getItem,
                               nullptr,
                               view_members::finalize,
                               view_members::iterate,
                               nullptr,
                               nullptr,
                               0};

}  // namespace

void ui_classes::registerViewClass(UiModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &view_class, ns);
  group.setClass(UiModule::view_slot, nlv::value{cls});
}
