#pragma once
// The method and property tables of View and ScrollView: the members both
// share (defined in view_members) followed or preceded by each class's own.
// TextView answers a narrower set and keeps its own table.
#include <array>
#include <cstddef>

#include "engine/binding_kit.h"
#include "engine/nolvek.h"
#include "views/view_members.h"

namespace view_members {

// The methods View and ScrollView share, for the class of key K (each class
// takes only its own objects in them, View's taking those of every view class).
inline constexpr size_t kSharedMethods = 12;
template <const kit::class_key& K>
constexpr std::array<nolvek_method_def, kSharedMethods> shared_methods() {
  return {{
      kit::constructor<K, isValid>("isValid"),
      kit::method<K, invalidate>("invalidate"),
      kit::method<K, suspendLayout>("suspendLayout"),
      kit::method<K, resumeLayout>("resumeLayout"),
      kit::method<K, performLayout>("performLayout"),
      kit::method<K, draw>("draw"),
      kit::method<K, add>("add"),
      kit::method<K, removeAll>("removeAll"),
      kit::method<K, getChildrenBounds>("getChildrenBounds"),
      kit::method<K, getChildrenSize>("getChildrenSize"),
      kit::method<K, setFocus>("setFocus"),
      kit::method<K, hasFocus>("hasFocus"),
  }};
}

// A class's method table (written by the engine like the properties): the
// class's own methods (its constructor first), the shared ones, the end.
template <const kit::class_key& K, size_t N>
constexpr std::array<nolvek_method_def, kSharedMethods + N + 1> method_table(const nolvek_method_def (&own)[N]) {
  std::array<nolvek_method_def, kSharedMethods + N + 1> table{};
  size_t at = 0;
  for (const nolvek_method_def& m : own) table[at++] = m;
  for (const nolvek_method_def& m : shared_methods<K>()) table[at++] = m;
  table[at] = kit::end_methods();
  return table;
}

// The properties View and ScrollView share, in View's order.
inline constexpr size_t kSharedProperties = 14;
template <const kit::class_key& K>
constexpr std::array<nolvek_prop_def, kSharedProperties> shared_properties() {
  return {{
      kit::property<K, getName, setName>("name"),
      kit::property<K, getParent>("parent"),
      kit::property<K, get_scalar<&SkView::getLeft>, set_scalar<&SkView::setLeft>>("left"),
      kit::property<K, get_scalar<&SkView::getTop>, set_scalar<&SkView::setTop>>("top"),
      kit::property<K, get_scalar<&SkView::getWidth>, set_scalar<&SkView::setWidth>>("width"),
      kit::property<K, get_scalar<&SkView::getHeight>, set_scalar<&SkView::setHeight>>("height"),
      kit::property<K, get_flag<&SkView::isVisible>, set_flag<&SkView::setVisible>>("visible"),
      kit::property<K, get_flag<&SkView::isEnabled>, set_flag<&SkView::setEnabled>>("enabled"),
      kit::property<K, get_flag<&SkView::isFocusable>, set_flag<&SkView::setFocusable>>("focusable"),
      kit::property<K, get_flag<&SkView::isDoubleBuffer>, set_flag<&SkView::setDoubleBuffer>>("doubleBuffer"),
      kit::property<K, get_flag<&SkView::isOpaque>, set_flag<&SkView::setOpaque>>("opaque"),
      kit::property<K, get_flag<&SkView::clipToBounds>, set_flag<&SkView::setClipToBounds>>("clipToBounds"),
      kit::property<K, getStretch, setStretch>("stretch"),
      kit::property<K, getLayout, setLayout>("layout"),
  }};
}

// A class's property table (the engine writes into it, so each class has
// its own): the shared properties, then the class's own, then the end.
template <const kit::class_key& K, size_t N>
constexpr std::array<nolvek_prop_def, kSharedProperties + N + 1> property_table(const nolvek_prop_def (&own)[N]) {
  std::array<nolvek_prop_def, kSharedProperties + N + 1> table{};
  auto shared = shared_properties<K>();
  size_t at = 0;
  for (const nolvek_prop_def& p : shared) table[at++] = p;
  for (const nolvek_prop_def& p : own) table[at++] = p;
  table[at] = kit::end_properties();
  return table;
}

}  // namespace view_members
