#pragma once
// The method and property tables of View and ScrollView: the members both
// share (defined in view_members) followed or preceded by each class's own.
// TextView answers a narrower set and keeps its own table.
#include <array>
#include <cstddef>

#include "engine/nolvek.h"
#include "views/view_members.h"

namespace view_members {

// The methods View and ScrollView share.
inline constexpr size_t kSharedMethods = 12;
constexpr std::array<nolvek_method_def, kSharedMethods> shared_methods() {
  return {{
      nolvek::method("isValid", isValid),
      nolvek::method("invalidate", invalidate),
      nolvek::method("suspendLayout", suspendLayout),
      nolvek::method("resumeLayout", resumeLayout),
      nolvek::method("performLayout", performLayout),
      nolvek::method("draw", draw),
      nolvek::method("add", add),
      nolvek::method("removeAll", removeAll),
      nolvek::method("getChildrenBounds", getChildrenBounds),
      nolvek::method("getChildrenSize", getChildrenSize),
      nolvek::method("setFocus", setFocus),
      nolvek::method("hasFocus", hasFocus),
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
  table[at] = nolvek::end_methods();
  return table;
}

// The properties View and ScrollView share, in View's order.
inline constexpr size_t kSharedProperties = 14;
constexpr std::array<nolvek_prop_def, kSharedProperties> shared_properties() {
  return {{
      nolvek::property("name", getName, setName),
      nolvek::property("parent", getParent),
      nolvek::property("left", get_scalar<&SkView::getLeft>, set_scalar<&SkView::setLeft>),
      nolvek::property("top", get_scalar<&SkView::getTop>, set_scalar<&SkView::setTop>),
      nolvek::property("width", get_scalar<&SkView::getWidth>, set_scalar<&SkView::setWidth>),
      nolvek::property("height", get_scalar<&SkView::getHeight>, set_scalar<&SkView::setHeight>),
      nolvek::property("visible", get_flag<&SkView::isVisible>, set_flag<&SkView::setVisible>),
      nolvek::property("enabled", get_flag<&SkView::isEnabled>, set_flag<&SkView::setEnabled>),
      nolvek::property("focusable", get_flag<&SkView::isFocusable>, set_flag<&SkView::setFocusable>),
      nolvek::property("doubleBuffer", getDoubleBuffer, setDoubleBuffer),
      nolvek::property("opaque", getOpaque, setOpaque),
      nolvek::property("clipToBounds", getClipToBounds, setClipToBounds),
      nolvek::property("stretch", getStretch, setStretch),
      nolvek::property("layout", getLayout, setLayout),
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
  table[at] = nolvek::end_properties();
  return table;
}

}  // namespace view_members
