// The script class StackLayout over SkStackViewLayout: orientation, packing,
// alignment and spacer as symbol and integer properties, and the margins.
#include "views/sk_stack_layout.h"
#include "views/ui_classes.h"
#include "views/view_counters.h"

namespace {

namespace kit = nolvek::kit;
using ui_classes::stack_layout_key;
using Pack = SkStackViewLayout::Pack;

// Symbol names of the pack and align rules, by value; packing takes the
// first three.
constinit const char* const pack_names[] = {"start", "center", "end", "stretch"};
constinit const char* const orientation_names[] = {"horz", "vert"};

// The layout's initial reference passes to the script object and no extra one is taken, so the
// unref in finalize is its counterpart. The count raised here goes down in finalize too.
nolvek_value construct(kit::call& c) {
  nolvek_value self = c.self();
  nolvek::put_native_data(self, new SkStackViewLayout());
  stack_layout_instances.up();
  return self;
}

nolvek_value set_margin(kit::call& c, SkStackViewLayout& l) {
  // A braced list is evaluated from left to right, so the arguments are converted in script order:
  // left, top, right, bottom. setMargin(4, 2, 6, 3) gives a rect with left 4, top 2, right 6 and
  // bottom 3; these are four edge values, not a position and a size.
  int m[4] = {c.integer(0), c.integer(1), c.integer(2), c.integer(3)};
  l.setMargin(SkRect::MakeLTRB(SkScalar(m[0]), SkScalar(m[1]), SkScalar(m[2]), SkScalar(m[3])));
  return c.self();
}

// Whatever is not kHorizontal reads as "vert". The indexes 0 and 1 follow the order of
// orientation_names, which set_orientation also relies on.
nolvek_value get_orientation(nolvek_vm*, SkStackViewLayout& l) {
  return kit::symbol(orientation_names, l.getOrient() == SkStackViewLayout::kHorizontal ? 0 : 1);
}

void set_orientation(nolvek_vm*, SkStackViewLayout& l, nolvek_value v) {
  int o = kit::choice(v, orientation_names, kit::message::symbol_expected, kit::message::unknown_orientation);
  l.setOrient(o == 0 ? SkStackViewLayout::kHorizontal : SkStackViewLayout::kVertical);
}

nolvek_value get_pack(nolvek_vm*, SkStackViewLayout& l) { return kit::symbol(pack_names, l.getPack()); }

// The chosen index is cast straight to Pack, and get_pack uses the stored value as an index again,
// so the order of pack_names must match the enum's values. "stretch" is index 3, outside the span
// offered here, and is therefore refused; set_align passes the whole table and takes it.
void set_pack(nolvek_vm*, SkStackViewLayout& l, nolvek_value v) {
  l.setPack(Pack(kit::choice(v, std::span(pack_names).first(3), kit::message::symbol_expected, u"Unknown pack")));
}

nolvek_value get_align(nolvek_vm*, SkStackViewLayout& l) { return kit::symbol(pack_names, l.getAlign()); }

void set_align(nolvek_vm*, SkStackViewLayout& l, nolvek_value v) {
  l.setAlign(Pack(kit::choice(v, pack_names, kit::message::symbol_required, kit::message::unknown_style)));
}

// Scripts see whole units: a spacer of 2.5 set by native code reads as 3, and writing that back
// stores 3.
nolvek_value get_spacer(nolvek_vm*, SkStackViewLayout& l) {
  return nolvek::make_int(SkScalarRoundToInt(l.getSpacer()));
}

void set_spacer(nolvek_vm*, SkStackViewLayout& l, nolvek_value v) {
  l.setSpacer(SkScalar(nolvek::value_to_int(v, 0)));
}

// Never reports: an object without a layout simply has nothing to release.
void finalize(nolvek_vm*, nolvek_value self) {
  auto* l = nolvek::native_data_ptr<SkStackViewLayout>(self);
  if (!l) return;
  // The object lets go of the pointer before the reference is dropped, so nothing that runs during
  // the unref can reach the layout through it.
  nolvek::put_native_data(self, nullptr);
  l->unref();
  stack_layout_instances.down();
}

nolvek_method_def methods[] = {
    kit::constructor<stack_layout_key, construct>("this"),
    kit::method<stack_layout_key, set_margin>("setMargin"),
    kit::end_methods(),
};

nolvek_prop_def properties[] = {
    kit::property<stack_layout_key, get_orientation, set_orientation>("orientation"),
    kit::property<stack_layout_key, get_pack, set_pack>("pack"),
    kit::property<stack_layout_key, get_align, set_align>("align"),
    kit::property<stack_layout_key, get_spacer, set_spacer>("spacer"),
    kit::end_properties(),
};

nolvek_class_def stack_layout_class{.name = "StackLayout",
                                    .methods = methods,
                                    .properties = properties,
                                    .finalizer = finalize,
                                    .key = &stack_layout_key};

}  // namespace

// The class goes into its slot once it is registered; newStackLayout looks it up there and answers
// null while the slot is empty.
void ui_classes::registerStackLayoutClass(UiModule& group, nolvek_value ns) {
  nolvek_value cls = nolvek::register_class(group.vm(), &stack_layout_class, ns);
  group.setClass(UiModule::stack_layout_slot, nlv::value{cls});
}
