// The script class StackLayout over SkStackViewLayout: orientation, packing,
// alignment and spacer as symbol and integer properties, and the margins.
#include "views/sk_stack_layout.h"
#include "views/ui_classes.h"
#include "views/view_counters.h"

namespace {

using Pack = SkStackViewLayout::Pack;

constexpr char16_t kDestroyed[] = u"Object already destroyed";

SkStackViewLayout* live_layout(nolvek_vm* vm, nolvek_value self) {
  bool layout = ui_classes::isInstance(vm, self, UiModule::stack_layout_slot);
  auto* l = layout ? nolvek::native_data_ptr<SkStackViewLayout>(self) : nullptr;
  if (!l) nolvek::raise_error(vm, kDestroyed);
  return l;
}

// Symbol names of the pack and align rules, by value.
constinit const char* const pack_names[] = {"start", "center", "end", "stretch"};

// The rule a symbol names, or -1; `limit` rules are accepted.
int rule_of(nolvek_value v, int limit) {
  tool::string name = nolvek::value_symbol_name(v);
  for (int i = 0; i < limit; ++i)
    if (name == pack_names[i]) return i;
  return -1;
}

nolvek_value construct(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  nolvek::put_native_data(self, new SkStackViewLayout());
  stack_layout_instances.up();
  return self;
}

nolvek_value set_margin(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    int m[4] = {0, 0, 0, 0};
    nolvek::args(vm).read_value(self).skip().read_int(m[0]).read_int(m[1]).read_int(m[2]).read_int(m[3]);
    SkStackViewLayout* l = live_layout(vm, self);
    if (!l) return nolvek::make_undefined();
    l->setMargin(SkRect::MakeLTRB(SkScalar(m[0]), SkScalar(m[1]), SkScalar(m[2]), SkScalar(m[3])));
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value get_orientation(nolvek_vm* vm, nolvek_value self) {
  SkStackViewLayout* l = live_layout(vm, self);
  if (!l) return nolvek::make_undefined();
  return nolvek::make_symbol(l->getOrient() == SkStackViewLayout::kHorizontal ? "horz" : "vert");
}

void set_orientation(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkStackViewLayout* l = live_layout(vm, self);
  if (!l) return;
  if (!nolvek::value_is_symbol(v)) return nolvek::raise_error(vm, u"Symbol expected");
  tool::string name = nolvek::value_symbol_name(v);
  if (name == "horz")
    l->setOrient(SkStackViewLayout::kHorizontal);
  else if (name == "vert")
    l->setOrient(SkStackViewLayout::kVertical);
  else
    nolvek::raise_error(vm, u"Unknown orientation");
}

nolvek_value get_pack(nolvek_vm* vm, nolvek_value self) {
  SkStackViewLayout* l = live_layout(vm, self);
  return l ? nolvek::make_symbol(pack_names[l->getPack()]) : nolvek::make_undefined();
}

void set_pack(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkStackViewLayout* l = live_layout(vm, self);
  if (!l) return;
  if (!nolvek::value_is_symbol(v)) return nolvek::raise_error(vm, u"Symbol expected");
  int rule = rule_of(v, 3);
  if (rule < 0) return nolvek::raise_error(vm, u"Unknown pack");
  l->setPack(Pack(rule));
}

nolvek_value get_align(nolvek_vm* vm, nolvek_value self) {
  SkStackViewLayout* l = live_layout(vm, self);
  return l ? nolvek::make_symbol(pack_names[l->getAlign()]) : nolvek::make_undefined();
}

void set_align(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  SkStackViewLayout* l = live_layout(vm, self);
  if (!l) return;
  if (!nolvek::value_is_symbol(v)) return nolvek::raise_error(vm, u"Symbol required!");
  int rule = rule_of(v, 4);
  if (rule < 0) return nolvek::raise_error(vm, u"Unknown style!");
  l->setAlign(Pack(rule));
}

nolvek_value get_spacer(nolvek_vm* vm, nolvek_value self) {
  SkStackViewLayout* l = live_layout(vm, self);
  return l ? nolvek::make_int(SkScalarRoundToInt(l->getSpacer())) : nolvek::make_undefined();
}

void set_spacer(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  if (SkStackViewLayout* l = live_layout(vm, self)) l->setSpacer(SkScalar(nolvek::value_to_int(v, 0)));
}

// Never reports: an object without a layout simply has nothing to release.
void finalize(nolvek_vm*, nolvek_value self) {
  auto* l = nolvek::native_data_ptr<SkStackViewLayout>(self);
  if (!l) return;
  nolvek::put_native_data(self, nullptr);
  l->unref();
  stack_layout_instances.down();
}

nolvek_method_def methods[] = {
    nolvek::method("this", construct),
    nolvek::method("setMargin", set_margin),
    nolvek::end_methods(),
};

nolvek_prop_def properties[] = {
    nolvek::property("orientation", get_orientation, set_orientation),
    nolvek::property("pack", get_pack, set_pack),
    nolvek::property("align", get_align, set_align),
    nolvek::property("spacer", get_spacer, set_spacer),
    nolvek::end_properties(),
};

nolvek_class_def stack_layout_class = {"StackLayout", methods, properties, nullptr, nullptr, nullptr,
                                       finalize,      nullptr, nullptr,    nullptr, 0};

}  // namespace

void ui_classes::registerStackLayoutClass(UiModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &stack_layout_class, ns);
  group.setClass(UiModule::stack_layout_slot, nlv::value{cls});
}
