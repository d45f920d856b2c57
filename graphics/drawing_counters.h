#pragma once
// The instance counters of the drawing classes that keep one.
#include "graphics/instance_counter.h"

extern constinit instance_counter paint_instances;
extern constinit instance_counter typeface_instances;
extern constinit instance_counter shader_instances;
