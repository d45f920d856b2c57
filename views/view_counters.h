#pragma once
// The instance counters of the view module ("View.instances",
// "StackLayout.instances", "TextView.instances"), logged like the graphics
// classes' counters.
#include "graphics/instance_counter.h"

extern constinit instance_counter view_instances;
extern constinit instance_counter stack_layout_instances;
extern constinit instance_counter text_view_instances;
