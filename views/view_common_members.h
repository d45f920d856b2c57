#pragma once
// The method and property tables of View and ScrollView: the members both
// share (defined in view_members) followed or preceded by each class's own.
// TextView answers a narrower set and keeps its own table.
#include <array>
#include <cstddef>

#include "engine/binding_kit.h"
#include "engine/nolvek.h"
#include "views/ui_classes.h"
#include "views/view_members.h"

namespace view_members {

// The methods View and ScrollView share.
inline constexpr size_t kSharedMethods = 12;
constexpr std::array<nolvek_method_def, kSharedMethods> shared_methods() {
  return {{
      kit::constructor<ui_classes::view_key, isValid>("isValid"),
      kit::method<ui_classes::view_key, invalidate>("invalidate"),
      kit::method<ui_classes::view_key, suspendLayout>("suspendLayout"),
      kit::method<ui_classes::view_key, resumeLayout>("resumeLayout"),
      kit::method<ui_classes::view_key, performLayout>("performLayout"),
      kit::method<ui_classes::view_key, draw>("draw"),
      kit::method<ui_classes::view_key, add>("add"),
      kit::method<ui_classes::view_key, removeAll>("removeAll"),
      kit::method<ui_classes::view_key, getChildrenBounds>("getChildrenBounds"),
      kit::method<ui_classes::view_key, getChildrenSize>("getChildrenSize"),
      kit::method<ui_classes::view_key, setFocus>("setFocus"),
      kit::method<ui_classes::view_key, hasFocus>("hasFocus"),
  }};
}

// A class's method table (written by the engine like the properties): the
// class's own methods (its constructor first), the shared ones, the end.
template <size_t N>
constexpr std::array<nolvek_method_def, kSharedMethods + N + 1> method_table(const nolvek_method_def (&own)[N]) {
  std::array<nolvek_method_def, kSharedMethods + N + 1> table{};
  size_t at = 0;
  for (const nolvek_method_def& m : own) table[at++] = m;
  for (const nolvek_method_def& m : shared_methods()) table[at++] = m;
  table[at] = kit::end_methods();
  return table;
}

// The properties View and ScrollView share, in View's order.
inline constexpr size_t kSharedProperties = 14;
constexpr std::array<nolvek_prop_def, kSharedProperties> shared_properties() {
  return {{
      kit::property<ui_classes::view_key, getName, setName>("name"),
      kit::property<ui_classes::view_key, getParent>("parent"),
      kit::property<ui_classes::view_key, get_scalar<&SkView::getLeft>, set_scalar<&SkView::setLeft>>("left"),
      kit::property<ui_classes::view_key, get_scalar<&SkView::getTop>, set_scalar<&SkView::setTop>>("top"),
      kit::property<ui_classes::view_key, get_scalar<&SkView::getWidth>, set_scalar<&SkView::setWidth>>("width"),
      kit::property<ui_classes::view_key, get_scalar<&SkView::getHeight>, set_scalar<&SkView::setHeight>>("height"),
      kit::property<ui_classes::view_key, get_flag<&SkView::isVisible>, set_flag<&SkView::setVisible>>("visible"),
      kit::property<ui_classes::view_key, get_flag<&SkView::isEnabled>, set_flag<&SkView::setEnabled>>("enabled"),
      kit::property<ui_classes::view_key, get_flag<&SkView::isFocusable>, set_flag<&SkView::setFocusable>>("focusable"),
      kit::property<ui_classes::view_key, get_flag<&SkView::isDoubleBuffer>, set_flag<&SkView::setDoubleBuffer>>("doubleBuffer"),
      kit::property<ui_classes::view_key, get_flag<&SkView::isOpaque>, set_flag<&SkView::setOpaque>>("opaque"),
      kit::property<ui_classes::view_key, get_flag<&SkView::clipToBounds>, set_flag<&SkView::setClipToBounds>>("clipToBounds"),
      kit::property<ui_classes::view_key, getStretch, setStretch>("stretch"),
      kit::property<ui_classes::view_key, getLayout, setLayout>("layout"),
  }};
}

// A class's property table (the engine writes into it, so each class has
// its own): the shared properties, then the class's own, then the end.
template <size_t N>
constexpr std::array<nolvek_prop_def, kSharedProperties + N + 1> property_table(const nolvek_prop_def (&own)[N]) {
  std::array<nolvek_prop_def, kSharedProperties + N + 1> table{};
  auto shared = shared_properties();
  size_t at = 0;
  for (const nolvek_prop_def& p : shared) table[at++] = p;
  for (const nolvek_prop_def& p : own) table[at++] = p;
  table[at] = kit::end_properties();
  return table;
}

}  // namespace view_members
