/*
 * Defines the three counters; constinit makes them ready before any dynamic initialiser runs.
 */
#include "graphics/drawing_counters.h"

#include "graphics/paint_names.h"

constinit instance_counter paint_instances{paint_names::kPaintInstances};
constinit instance_counter typeface_instances{paint_names::kTypefaceInstances};
constinit instance_counter shader_instances{paint_names::kShaderInstances};
