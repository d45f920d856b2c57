// The script class View over SkView: construction and binding, the members
// of its own (geometry, flags, stretch, focus, detach, draw), and the
// members every view class shares (views/view_members.h).
#include "host/shell_host.h"
#include "views/sk_view.h"
#include "views/ui_classes.h"
#include "views/view_common_members.h"

namespace {

namespace kit = nolvek::kit;
using ui_classes::view_key;

nolvek_value construct(kit::call& c) {
  nolvek_value self = c.self();
  tool::wstring name = c.text(0, tool::wstring());
  auto* v = new SkView(SkView::kVisible);
  return ui_classes::adoptNewView(c.vm(), self, v, name);
}

// View.subclass(text, name): called on View or a script class derived from
// it, an object of that class over a new view.
nolvek_value subclass(kit::call& c) {
  nolvek_vm* vm = c.vm();
  nolvek_value cls = c.self();
  tool::wstring text = c.text(0), name = c.text(1, tool::wstring());
  nolvek_value object = nolvek::native_api()->is_class(vm, cls) ? nolvek::new_instance(vm, cls) : 0;
  // Without a native object nothing would own the view.
  if (!object || !nolvek::native_api()->is_native_object(object)) return nolvek::make_null();
  auto* v = new SkView(SkView::kVisible);
  v->setName(name);
  v->bindScriptObject(vm, object);
  v->scriptObjectHoldsRef = true;
  nolvek::put_native_data(object, v);
  return object;
}

constexpr nolvek_method_def own_methods[] = {
    kit::constructor<view_key, construct>("this"),
    kit::class_method<view_key, subclass>("subclass"),
    kit::method<view_key, view_members::suspendDrawing>("suspendDrawing"),
    kit::method<view_key, view_members::resumeDrawing>("resumeDrawing"),
    kit::method<view_key, view_members::find>("find"),
    kit::method<view_key, view_members::detach>("detach"),
};
auto methods = view_members::method_table<view_key>(own_methods);

constexpr nolvek_prop_def own_properties[] = {
    kit::property<view_key, view_members::getChildrenCount>("childrenCount"),
};
auto properties = view_members::property_table<view_key>(own_properties);

nolvek_class_def view_class{.name = "View",
                            .methods = methods.data(),
                            .properties = properties.data(),
                            .get_item = kit::item_getter<view_key, view_members::getItem>(),
                            .finalizer = view_members::finalize,
                            .iterator = kit::iterator<view_key, view_members::iterate>(),
                            .key = &view_key};

}  // namespace

void ui_classes::registerViewClass(UiModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &view_class, ns);
  group.setClass(UiModule::view_slot, nlv::value{cls});
}
