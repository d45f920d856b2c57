#include "views/view_counters.h"

#include "views/canvas_bridge.h"

constinit instance_counter view_instances{"View.instances\t%d"};
constinit instance_counter stack_layout_instances{"StackLayout.instances\t%d"};

CanvasBridge& canvasBridge() {
  static CanvasBridge bridge;
  return bridge;
}
