#pragma once
// The process-wide counts of physics worlds and bodies, logged like the
// graphics classes' counts ("Log-M:\tb2World.instances\t3") while the
// program runs verbose.
#include "graphics/instance_counter.h"

extern constinit instance_counter b2world_instances;
extern constinit instance_counter b2body_instances;
