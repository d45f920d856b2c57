// The script class View over SkView: construction and binding, the members
// of its own (geometry, flags, stretch, focus, detach, draw), and the
// members every view class shares (views/view_members.h).
#include "host/shell_host.h"
#include "host/module_groups.h"
#include "views/sk_view.h"
#include "views/ui_classes.h"
#include "views/view_members.h"

namespace {

using view_members::get_flag;
using view_members::set_flag;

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

nolvek_method_def methods[] = {
    nolvek::method("this", construct),
    nolvek::method("subclass", subclass),
    nolvek::method("isValid", view_members::isValid),
    nolvek::method("invalidate", view_members::invalidate),
    nolvek::method("suspendLayout", view_members::suspendLayout),
    nolvek::method("resumeLayout", view_members::resumeLayout),
    nolvek::method("performLayout", view_members::performLayout),
    nolvek::method("suspendDrawing", view_members::suspendDrawing),
    nolvek::method("resumeDrawing", view_members::resumeDrawing),
    nolvek::method("draw", view_members::draw),
    nolvek::method("add", view_members::add),
    nolvek::method("removeAll", view_members::removeAll),
    nolvek::method("find", view_members::find),
    nolvek::method("getChildrenBounds", view_members::getChildrenBounds),
    nolvek::method("getChildrenSize", view_members::getChildrenSize),
    nolvek::method("setFocus", view_members::setFocus),
    nolvek::method("hasFocus", view_members::hasFocus),
    nolvek::method("detach", view_members::detach),
    nolvek::end_methods(),
};

nolvek_prop_def properties[] = {
    nolvek::property("name", view_members::getName, view_members::setName),
    nolvek::property("parent", view_members::getParent),
    nolvek::property("left", view_members::get_scalar<&SkView::getLeft>, view_members::set_scalar<&SkView::setLeft>),
    nolvek::property("top", view_members::get_scalar<&SkView::getTop>, view_members::set_scalar<&SkView::setTop>),
    nolvek::property("width", view_members::get_scalar<&SkView::getWidth>, view_members::set_scalar<&SkView::setWidth>),
    nolvek::property("height", view_members::get_scalar<&SkView::getHeight>, view_members::set_scalar<&SkView::setHeight>),
    nolvek::property("visible", get_flag<&SkView::isVisible>, set_flag<&SkView::setVisible>),
    nolvek::property("enabled", get_flag<&SkView::isEnabled>, set_flag<&SkView::setEnabled>),
    nolvek::property("focusable", get_flag<&SkView::isFocusable>, set_flag<&SkView::setFocusable>),
    nolvek::property("doubleBuffer", view_members::getDoubleBuffer, view_members::setDoubleBuffer),
    nolvek::property("opaque", view_members::getOpaque, view_members::setOpaque),
    nolvek::property("clipToBounds", view_members::getClipToBounds, view_members::setClipToBounds),
    nolvek::property("stretch", view_members::getStretch, view_members::setStretch),
    nolvek::property("layout", view_members::getLayout, view_members::setLayout),
    nolvek::property("childrenCount", view_members::getChildrenCount),
    nolvek::end_properties(),
};

nolvek_class_def view_class = {"View",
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

void ui_classes::registerViewClass(UiModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &view_class, ns);
  group.setClass(UiModule::view_slot, nlv::value{cls});
}
